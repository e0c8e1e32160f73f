#include "import/document_import.h"

#include <optional>

#include "console/console.h"
#include "console/progress.h"
#include "console/run_remarks.h"
#include "import/abstracts_text.h"
#include "import/document_parts.h"
#include "import/import_files.h"
#include "import/import_schemas.h"
#include "import/import_steps.h"
#include "import/rewrite.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace wosnet {

namespace {

constexpr std::string_view kRecordEndTag = "ER ";
// How much of a title names a record in a remark.
constexpr std::size_t kTitleInRemark = 60;

// The document's first row with the tag, if it has one.
std::optional<std::size_t> first_row_tagged(const DocumentLines& lines, std::string_view tag) {
  for (std::size_t row = 0; row < lines.size(); ++row) {
    if (tag_key(lines.tag(row)) == tag_key(tag)) return row;
  }
  return std::nullopt;
}

// The first line's text of the tag, without the blanks and the cut marker
// after it; empty when the document has no such line.
std::string_view first_line_of(const DocumentLines& lines, std::string_view tag) {
  const std::optional<std::size_t> row = first_row_tagged(lines, tag);
  if (!row) return {};
  std::string_view text = trim_both_view(lines.data(*row));
  if (text.ends_with(kCutMarker)) text = trim_right_view(text.substr(0, text.size() - kCutMarker.size()));
  return text;
}

// The start of a text, cut before a UTF-8 character that would not fit.
std::string start_of(std::string_view text, std::size_t most) {
  if (text.size() <= most) return std::string(text);
  std::size_t end = most;
  while (end > 0 && (static_cast<unsigned char>(text[end]) & 0xC0) == 0x80) --end;
  return std::string(text.substr(0, end)) + "...";
}

// The remark on a last record without its ER line: its record number with its
// accession number, or else its title.
std::string cut_off_record_remark(const DocumentLines& lines, std::int64_t sequence) {
  std::string name = "n" + std::to_string(sequence);
  if (const std::string_view accession = first_line_of(lines, "UT "); !accession.empty()) {
    name += " (" + std::string(accession) + ")";
  } else if (const std::string_view title = first_line_of(lines, "TI "); !title.empty()) {
    name += " (\"" + start_of(title, kTitleInRemark) + "\")";
  }
  return "wosnet: warning: the last record of data.txt, " + name +
         ", ends without its ER line: the download may be cut off; the record is kept as it stands";
}

}  // namespace

struct DocumentImport::Parts {
  explicit Parts(FileSystem& files)
      : keywords(files), core(files, link_names), addresses(files, link_names), references(files), abstracts(files) {}

  KeywordLists keywords;  // first: it reads au.dbf's structure before the lists hold it
  LinkNames link_names{kAuthorNameWidth};
  CoreRows core;
  AddressRows addresses;
  ReferenceRows references;
  AbstractLines abstracts;
};

DocumentImport::DocumentImport(FileSystem& files) : parts_(std::make_unique<Parts>(files)) {}

// Defined here because unique_ptr needs the complete Parts to destroy it.
DocumentImport::~DocumentImport() = default;

void DocumentImport::import_document(DocumentLines& lines) {
  import_other_parts(lines, parts_->core.import(lines, ++sequence_));
}

void DocumentImport::import_document(DocumentLines& lines, const LaidOutAbstract& abstract,
                                     std::optional<std::uint32_t> first_block) {
  import_other_parts(lines, parts_->core.import(lines, ++sequence_, abstract, first_block));
}

void DocumentImport::import_last_document(DocumentLines& lines) {
  // Before the import, which gives the lines away.
  if (!first_row_tagged(lines, kRecordEndTag)) add_run_remark(cut_off_record_remark(lines, sequence_ + 1));
  import_document(lines);
}

std::optional<std::uint32_t> DocumentImport::store_abstracts(MemoBlocks& blocks) {
  return parts_->core.store_abstracts(blocks);
}

void DocumentImport::import_other_parts(DocumentLines& lines, const std::string& record) {
  parts_->addresses.import(lines, record);
  parts_->keywords.add_document(record, parts_->core.keyword_lists());
  parts_->abstracts.write(record, parts_->core.abstract());
  // Last: the references take the lines.
  parts_->references.import(lines, record);
}

void DocumentImport::finish_documents(TableHandle& source) {
  parts_->references.finish();
  // The tables the documents filled, in the order they were opened, then
  // their source: when the disk is full, the first of them that cannot be
  // closed is the one the run names.
  parts_->core.close();
  parts_->addresses.close();
  parts_->references.close();
  parts_->keywords.close();
  source.close();
  parts_->abstracts.finish();
}

void DocumentImport::write_links() { parts_->addresses.write_links(); }

void DocumentImport::write_category_table() { parts_->keywords.write_category_table(); }

void import_loaded_documents(FileSystem& files) {
  TableHandle loaded = TableHandle::open(files, kLoadedTable);
  const FieldRef tag = loaded.field_ref("fieldn");
  const FieldRef data = loaded.field_ref("data");
  DocumentImport import(files);
  DocumentGatherer documents;
  progress_total(loaded.row_count());
  for (loaded.go_top(); !loaded.at_end(); loaded.skip_rows(1)) {
    if (documents.add_row(loaded.read_text(tag), loaded.read_text(data))) {
      progress_step(documents.lines().first_row);
      import.import_document(documents.lines());
    }
  }
  if (documents.finish()) {
    progress_step(documents.lines().first_row);
    import.import_last_document(documents.lines());
  }
  import.finish_documents(loaded);
  import.write_links();
  import.write_category_table();
  release_all();
}

}  // namespace wosnet
