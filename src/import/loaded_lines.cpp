#include "import/loaded_lines.h"

#include <algorithm>
#include <utility>

#include "import/rewritten_text.h"
#include "table/quiet_thread.h"

namespace wosnet {

namespace {

constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";

// A download whose header lines were removed has the mark right before its
// first tag, and the mark is no part of that tag. Joined after a download
// that ends in "EF" without a line end, the mark follows the "EF", and the
// line then reads EFPT like any such joint.
void drop_byte_order_mark(std::string& line) {
  if (line.starts_with(kByteOrderMark)) {
    line.erase(0, kByteOrderMark.size());
  } else if (line.starts_with("EF") && std::string_view(line).substr(2).starts_with(kByteOrderMark)) {
    line.erase(2, kByteOrderMark.size());
  }
}

}  // namespace

LoadedLine split_loaded_line(std::string& line) {
  drop_byte_order_mark(line);
  const std::string_view text(line);
  const std::size_t tag_length = std::min(kTagWidth, text.size());
  const std::string_view tag = text.substr(0, tag_length);
  return {tag == "EFP" ? kDocumentTag : tag, text.substr(tag_length)};
}

LoadedRowLayout LoadedRowLayout::of_current_table() {
  LoadedRowLayout layout;
  layout.layout_ = RowLayout::of_current_table();
  layout.tag_ = field_ref("fieldn");
  layout.data_ = field_ref("data");
  return layout;
}

void LoadedRowLayout::add(std::string& rows, const LoadedLine& line) const {
  char* row = layout_.add_blank_row(rows);
  layout_.put_text(row, tag_, line.tag);
  layout_.put_text(row, data_, line.data);
}

LoadedLines::LoadedLines(RewrittenText& text, const LoadedRowLayout& layout, bool own_threads)
    : text_(text), lines_(text, kLoadedLineWidth), layout_(layout), current_(std::make_unique<LoadedBatch>()) {
  if (!own_threads) return;
  for (std::size_t batch = 0; batch < kBatchesAhead; ++batch) spare_.push(std::make_unique<LoadedBatch>());
  rows_thread_ = start_quiet_thread([this] { pass_on_batches(spare_, &LoadedLines::fill_rows, rows_made_); });
  try {
    documents_thread_ =
        start_quiet_thread([this] { pass_on_batches(rows_made_, &LoadedLines::gather_documents, ready_); });
  } catch (...) {
    // No destructor runs for this object: the first thread stops here.
    stop_threads();
    throw;
  }
}

LoadedLines::~LoadedLines() { stop_threads(); }

void LoadedLines::stop_threads() {
  spare_.stop();
  rows_made_.stop();
  if (rows_thread_.joinable()) rows_thread_.join();
  if (documents_thread_.joinable()) documents_thread_.join();
}

LoadedBatch& LoadedLines::next() {
  if (!rows_thread_.joinable()) {
    fill_rows(*current_);
    gather_documents(*current_);
    return *current_;
  }
  spare_.push(std::move(current_));
  current_ = ready_.take();
  // The documents stopped before the rows: the rows' thread stops too, so
  // that nothing reads the text any more once the import reports.
  if (current_->last && documents_failure_) stop_threads();
  return *current_;
}

void LoadedLines::report_failure() const {
  // A failure of the documents ended the batches first; the rows' thread may
  // have failed after it, in batches the import never took.
  if (documents_failure_) std::rethrow_exception(documents_failure_);
  if (rows_failure_) std::rethrow_exception(rows_failure_);
  text_.report_failure();
}

void LoadedLines::fill_rows(LoadedBatch& batch) {
  batch.rows.clear();
  batch.last = false;
  batch.text_ended = false;
  try {
    while (batch.rows.size() < kBatchBytes) {
      if (!lines_.next(line_)) {
        batch.last = true;
        batch.text_ended = !lines_.failed();
        break;
      }
      layout_.add(batch.rows, split_loaded_line(line_));
    }
  } catch (...) {
    // Reported after the rows before it have gone in.
    rows_failure_ = std::current_exception();
    batch.last = true;
  }
  batch.input_behind = text_.input_behind();
}

// The documents the batch's rows complete, gathered from the rows as stored
// (as the import of data.dbf on its own would read them).
void LoadedLines::gather_documents(LoadedBatch& batch) {
  batch.completed = 0;
  batch.final_document = false;
  batch.abstract_blocks.clear();
  try {
    const std::size_t row_length = layout_.row_length();
    for (std::size_t at = 0; at + row_length <= batch.rows.size(); at += row_length) {
      const LoadedLine row = layout_.stored(batch.rows.data() + at);
      if (documents_.add_row(row.tag, row.data)) take_document(batch);
    }
    // A document open at a failure is left out, as the import stops there.
    if (batch.text_ended && documents_.finish()) take_final_document(batch);
  } catch (...) {
    // The documents completed before it go in, then it is reported.
    documents_failure_ = std::current_exception();
    batch.final_document = false;
    batch.last = true;
  }
}

// The gatherer's completed document goes to the batch, which gives it a
// cleared buffer in exchange, and its AB texts are laid out.
void LoadedLines::take_document(LoadedBatch& batch) {
  move_gathered_document(batch);
  if (batch.completed == batch.abstracts.size()) batch.abstracts.emplace_back();
  abstract_layout_.lay_out(batch.documents[batch.completed], batch.abstract_blocks, batch.abstracts[batch.completed]);
  ++batch.completed;
}

void LoadedLines::take_final_document(LoadedBatch& batch) {
  move_gathered_document(batch);
  batch.final_document = true;
}

void LoadedLines::move_gathered_document(LoadedBatch& batch) {
  if (batch.completed == batch.documents.size()) batch.documents.emplace_back();
  std::swap(documents_.lines(), batch.documents[batch.completed]);
}

// One thread's part of the batches: each taken from `from`, made by `make`
// and handed on to `to`, up to the last batch or a stop of `from`.
void LoadedLines::pass_on_batches(BatchQueue<LoadedBatch>& from, void (LoadedLines::*make)(LoadedBatch&),
                                  BatchQueue<LoadedBatch>& to) {
  for (bool last = false; !last;) {
    std::unique_ptr<LoadedBatch> batch = from.take();
    if (!batch) return;  // the import stopped
    (this->*make)(*batch);
    last = batch->last;
    to.push(std::move(batch));
  }
}

}  // namespace wosnet
