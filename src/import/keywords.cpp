// The keyword and category tables: DE into de.dbf, ID into id.dbf and WC
// into wc.dbf, one row per item of each document's list, split from the
// list fields as core.dbf stores them. de.dbf and id.dbf are written as the
// documents are imported; WC is kept until wc.dbf can be made.
#include <string>

#include "console/progress.h"
#include "import/document_parts.h"
#include "import/import_files.h"
#include "import/import_schemas.h"
#include "import/keywords_text.h"
#include "import/record_number.h"
#include "table/plain_file.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

// DE, ID and WC are equally wide in core.dbf.
constexpr int kListFieldWidth = field_width(kCoreFields, "de");
static_assert(kListFieldWidth == field_width(kCoreFields, "id") && kListFieldWidth == field_width(kCoreFields, "wc"));
constexpr auto kListWidth = static_cast<std::size_t>(kListFieldWidth);
constexpr std::size_t kStreamedLists = 2;  // DE and ID
constexpr std::size_t kCategoryList = 2;   // WC
constexpr std::array<std::string_view, kStreamedLists> kKeywordTables = {kKeywordTable, kIndexTermTable};

// Whether wc.dbf's fields differ from au.dbf's in names and widths only.
constexpr bool renames_author_fields() {
  if (kCategoryListFields.size() != kAuthorListFields.size()) return false;
  for (std::size_t i = 0; i < kAuthorListFields.size(); ++i) {
    if (kCategoryListFields[i].type != kAuthorListFields[i].type) return false;
    if (kCategoryListFields[i].decimals != kAuthorListFields[i].decimals) return false;
  }
  return true;
}

// wc.dbf: the structure of au.dbf with the names and widths of wc.dbf's
// fields; the structure table temp.dbf stays on disk. Returned open.
TableHandle create_category_table(FileSystem& files) {
  static_assert(renames_author_fields());
  {
    TableHandle authors = TableHandle::open(files, kAuthorTable);
    file_delete(files, kStructureTable);
    authors.copy_structure_extended(kStructureTable);
    authors.close();
  }
  TableHandle structure = TableHandle::open(files, kStructureTable);
  const FieldRef name = structure.field_ref("FIELD_NAME");
  const FieldRef width = structure.field_ref("FIELD_LEN");
  for (std::size_t i = 0; i < kCategoryListFields.size(); ++i) {
    structure.go_to_row(static_cast<std::int64_t>(i) + 1);
    // In capitals, as the copy of the structure writes the names.
    structure.write_field(name, std::string_view(to_upper(kCategoryListFields[i].name)));
    structure.write_field(width, integer_number(kCategoryListFields[i].width));
  }
  structure.close();
  return TableHandle::create_from_structure(files, kCategoryTable, kStructureTable);
}

}  // namespace

KeywordLists::KeywordLists(FileSystem& files) : files_(files) {
  // Made before au.dbf is opened for the lists: their structure is its structure.
  for (std::size_t list = 0; list < kStreamedLists; ++list) {
    {
      TableHandle authors = TableHandle::open(files, kAuthorTable);
      file_delete(files, kKeywordTables[list]);
      authors.copy_structure(kKeywordTables[list]);
      authors.close();
    }
    TableHandle& items = streamed_tables_[list] = TableHandle::open(files, kKeywordTables[list]);
    streamed_[list] = {items.field_ref("NR"), items.field_ref("AU"), items.field_ref("AUNR")};
  }
}

void KeywordLists::add_document(std::string_view record_number,
                                const std::array<std::string_view, kLists>& stored_lists) {
  for (std::size_t list = 0; list < kStreamedLists; ++list) {
    stored_field(stored_lists[list]);
    const std::vector<std::string_view> items = list_items(field_);
    if (items.empty()) continue;
    TableHandle& table = streamed_tables_[list];
    const ItemFields& fields = streamed_[list];
    std::int64_t number = 0;
    for (const std::string_view text : items) {
      table.append_row();
      table.write_field(fields.record, record_number);
      table.write_field(fields.item, text);
      table.write_field(fields.position, integer_number(++number));
    }
  }
  // WC waits for wc.dbf, made from au.dbf's structure once au.dbf is closed.
  // Kept without trailing blanks; the field's blanks are put back when split.
  std::string_view categories = stored_lists[kCategoryList].substr(0, kListWidth);
  while (!categories.empty() && categories.back() == ' ') categories.remove_suffix(1);
  categories_ += categories;
  category_ends_.push_back(categories_.size());
}

void KeywordLists::stored_field(std::string_view value) {
  field_.assign(value.substr(0, kListWidth));
  field_.resize(kListWidth, ' ');
}

void KeywordLists::close() {
  for (TableHandle& table : streamed_tables_) table.close();
}

void KeywordLists::write_category_table() {
  TableHandle categories = create_category_table(files_);
  const FieldRef item_record = categories.field_ref("NR");
  const FieldRef item = categories.field_ref("WC");
  const FieldRef position = categories.field_ref("WCNR");
  const std::int64_t documents = static_cast<std::int64_t>(category_ends_.size());
  progress_total(documents);
  std::size_t start = 0;
  for (std::int64_t document = 0; document < documents; ++document) {
    progress_step(document + 1);
    const std::size_t end = category_ends_[static_cast<std::size_t>(document)];
    stored_field(std::string_view(categories_).substr(start, end - start));
    start = end;
    const std::vector<std::string_view> items = list_items(field_);
    if (items.empty()) continue;
    const Text record = record_number(document + 1);
    std::int64_t number = 0;
    for (const std::string_view text : items) {
      categories.append_row();
      categories.write_field(item_record, std::string_view(record));
      categories.write_field(item, text);
      categories.write_field(position, integer_number(++number));
    }
  }
  categories.close();
  std::string().swap(categories_);
  std::vector<std::size_t>().swap(category_ends_);
}

}  // namespace wosnet
