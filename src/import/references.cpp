// The cited references of a document into cr.dbf.
#include <exception>
#include <memory>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "import/batch_queue.h"
#include "import/document_parts.h"
#include "import/import_files.h"
#include "import/references_text.h"
#include "import/tagged_rows.h"
#include "table/failure.h"
#include "table/layer_failures.h"
#include "table/quiet_thread.h"
#include "table/row_layout.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace wosnet {

namespace {

// Enough documents that handing a batch over costs little beside its rows:
// each hand-over wakes the thread, and then the writer, and on a virtual
// machine a wake-up costs tens of microseconds (eight documents a batch
// spent a tenth of the import's thread there). About a megabyte of rows a
// batch, a few batches in flight.
constexpr std::size_t kDocumentsPerBatch = 64;
constexpr std::size_t kBatchesInFlight = 4;

// The text of one reference from the current row: all its cut pieces and a
// DOI number on the next line are joined. Leaves the current row on the last
// row it used, or on a row that begins the next document.
std::string read_reference_text(TaggedRows& rows) {
  std::string text = read_cut_line(rows);
  if (text.ends_with(", DOI") && !rows.starts_document()) {
    rows.next();
    if (!rows.starts_document()) {
      text += ' ';
      text += trim_both_view(rows.data());
    }
  }
  return text;
}

struct ReferenceFields {
  RowLayout layout;
  FieldRef record, reference, author, year, source, doi;
};

// Every reference becomes a cr.dbf row with every field final, so the table
// is written once; an empty reference gets no row at all. Returns how many
// years did not fit their field.
std::size_t lay_out_references(const DocumentLines& lines, std::string_view record_number,
                               const ReferenceFields& fields, std::string& rows) {
  std::size_t years_too_wide = 0;
  auto lay_out_reference = [&](TaggedRows& walk) {
    const std::string text = read_reference_text(walk);
    const CitedReference reference = parse_reference(text);
    if (sorts_after_blank(trim_right_view(reference.reference))) {
      char* row = fields.layout.add_blank_row(rows);
      fields.layout.put_text(row, fields.record, record_number);
      fields.layout.put_text(row, fields.reference, reference.reference);
      fields.layout.put_text(row, fields.source, reference.source);
      fields.layout.put_text(row, fields.doi, reference.doi);
      fields.layout.put_text(row, fields.author, reference.author);
      if (reference.has_year && !fields.layout.put_number(row, fields.year, text_to_number(reference.year))) {
        ++years_too_wide;
      }
    }
    if (!walk.starts_document()) walk.next();
  };
  TaggedRows walk(lines);
  while (!walk.at_end() && !walk.starts_document()) {
    if (walk.tagged("CR ")) {
      lay_out_reference(walk);
      while (walk.is_continuation() && !walk.at_end()) lay_out_reference(walk);
    } else {
      walk.next();
    }
  }
  return years_too_wide;
}

struct ReferenceBatch {
  std::vector<DocumentLines> documents;  // the first `taken` hold documents
  std::vector<std::string> records;
  std::size_t taken = 0;
  std::string rows;  // laid out by the thread
  std::size_t years_too_wide = 0;
  std::exception_ptr failure;  // what stopped the thread laying out this batch

  void lay_out(const ReferenceFields& fields) {
    rows.clear();
    years_too_wide = 0;
    try {
      for (std::size_t i = 0; i < taken; ++i) {
        years_too_wide += lay_out_references(documents[i], records[i], fields, rows);
      }
    } catch (...) {
      failure = std::current_exception();
    }
  }
};

}  // namespace

// Batches go to the thread in order and come back in the same order; the
// thread touches a batch only between the two, and no table at all.
class ReferenceRows::Maker {
 public:
  Maker(TableHandle& references, ReferenceFields fields) : references_(references), fields_(std::move(fields)) {
    thread_ = start_quiet_thread([this] { run(); });
  }
  ~Maker() {
    to_lay_out_.stop();
    thread_.join();
  }
  Maker(const Maker&) = delete;
  Maker& operator=(const Maker&) = delete;

  void take(DocumentLines& lines, const std::string& record_number) {
    if (!filling_) filling_ = spare_batch();
    ReferenceBatch& batch = *filling_;
    if (batch.taken == batch.documents.size()) {
      batch.documents.emplace_back();
      batch.records.emplace_back();
    }
    std::swap(lines, batch.documents[batch.taken]);
    lines.clear();
    batch.records[batch.taken] = record_number;
    ++batch.taken;
    if (batch.taken == kDocumentsPerBatch) hand_over_filled_batch();
  }

  void finish() {
    if (filling_ && filling_->taken > 0) hand_over_filled_batch();
    while (in_flight_ > 0) append_next_batch();
  }

 private:
  void run() {
    while (std::unique_ptr<ReferenceBatch> batch = to_lay_out_.take()) {
      batch->lay_out(fields_);
      laid_out_.push(std::move(batch));
    }
  }

  std::unique_ptr<ReferenceBatch> spare_batch() {
    if (spares_.empty()) return std::make_unique<ReferenceBatch>();
    std::unique_ptr<ReferenceBatch> batch = std::move(spares_.back());
    spares_.pop_back();
    batch->taken = 0;
    return batch;
  }

  void hand_over_filled_batch() {
    to_lay_out_.push(std::move(filling_));
    ++in_flight_;
    // Rows that are ready go in at once; the import never gets more than
    // kBatchesInFlight batches ahead of the thread.
    while (in_flight_ >= kBatchesInFlight || !laid_out_.empty()) append_next_batch();
  }

  // Waits for the oldest batch in flight and appends its rows to cr.dbf.
  void append_next_batch() {
    std::unique_ptr<ReferenceBatch> batch = laid_out_.take();
    --in_flight_;
    if (batch->failure) std::rethrow_exception(batch->failure);
    references_.append_stored_rows(batch->rows);
    for (std::size_t i = 0; i < batch->years_too_wide; ++i) report_and_go_on(FailureKind::data_width, "RPY");
    spares_.push_back(std::move(batch));
  }

  TableHandle& references_;
  const ReferenceFields fields_;
  std::unique_ptr<ReferenceBatch> filling_;
  std::vector<std::unique_ptr<ReferenceBatch>> spares_;
  std::size_t in_flight_ = 0;  // handed over and not yet appended

  BatchQueue<ReferenceBatch> to_lay_out_{kBatchesInFlight};
  BatchQueue<ReferenceBatch> laid_out_{kBatchesInFlight};
  std::thread thread_;
};

namespace {

ReferenceFields reference_fields(const TableHandle& references) {
  return {RowLayout::of(references),        references.field_ref("NR"),  references.field_ref("CR"),
          references.field_ref("RAU"),      references.field_ref("RPY"), references.field_ref("JOURNALCR"),
          references.field_ref("DOI")};
}

}  // namespace

ReferenceRows::ReferenceRows(FileSystem& files) : references_(TableHandle::open(files, kReferenceTable)) {
  references_.empty_table();
  maker_ = std::make_unique<Maker>(references_, reference_fields(references_));
}

ReferenceRows::~ReferenceRows() = default;

void ReferenceRows::import(DocumentLines& lines, const std::string& record_number) {
  maker_->take(lines, record_number);
}

void ReferenceRows::finish() { maker_->finish(); }

void ReferenceRows::close() { references_.close(); }

}  // namespace wosnet
