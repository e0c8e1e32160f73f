// The keyword and category tables: DE into de.dbf, ID into id.dbf and WC
// into wc.dbf, one row per item of each document's list, from the stored
// list fields the import keeps for them.
#include <string>

#include "app/progress.h"
#include "import/document_parts.h"
#include "import/keywords_text.h"
#include "import/record_number.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet {

namespace {

constexpr int kItemArea = 1;
constexpr std::size_t kListWidth = 254;

// A new empty table with the fields of au.dbf, open in the item area.
void create_keyword_table(std::string_view name) {
  select_area(kItemArea);
  open_table("au.dbf");
  file_delete(name);
  copy_structure(name);
  open_table(name);
}

// wc.dbf: the structure of au.dbf with WC (60 characters) and WCNR; the
// structure table temp.dbf stays on disk. Open in the item area.
void create_category_table() {
  select_area(kItemArea);
  open_table("au.dbf");
  file_delete("temp.dbf");
  copy_structure_extended("temp.dbf");
  open_table("temp.dbf");
  const FieldRef name = field_ref("FIELD_NAME");
  const FieldRef width = field_ref("FIELD_LEN");
  go_to_row(2);
  write_field(name, std::string_view("WC"));
  write_field(width, integer_number(60));
  go_to_row(3);
  write_field(name, std::string_view("WCNR"));
  create_table_from("wc.dbf", "temp.dbf");
  open_table("wc.dbf");
}

}  // namespace

void KeywordLists::add_document(const std::array<std::string_view, kLists>& stored_lists) {
  for (std::size_t list = 0; list < kLists; ++list) {
    // Kept without trailing blanks; the field's blanks are put back when split.
    std::string_view value = stored_lists[list].substr(0, kListWidth);
    while (!value.empty() && value.back() == ' ') value.remove_suffix(1);
    texts_[list] += value;
    ends_[list].push_back(texts_[list].size());
  }
}

void KeywordLists::write_tables() {
  static constexpr std::array<std::string_view, kLists> kTables = {"de.dbf", "id.dbf", "wc.dbf"};
  static constexpr std::array<std::string_view, kLists> kItemFields = {"AU", "AU", "WC"};
  static constexpr std::array<std::string_view, kLists> kPositionFields = {"AUNR", "AUNR", "WCNR"};
  const std::int64_t documents = static_cast<std::int64_t>(ends_[0].size());
  // The three lists make one progress count: the documents once per list.
  progress_total(static_cast<std::int64_t>(kLists) * documents);
  std::string field;
  for (std::size_t list = 0; list < kLists; ++list) {
    set_exclusive(true);
    if (list + 1 < kLists) {
      create_keyword_table(kTables[list]);
    } else {
      create_category_table();
    }
    const FieldRef item_record = field_ref("NR");
    const FieldRef item = field_ref(kItemFields[list]);
    const FieldRef position = field_ref(kPositionFields[list]);
    std::size_t start = 0;
    for (std::int64_t document = 0; document < documents; ++document) {
      progress_step(static_cast<std::int64_t>(list) * documents + document + 1);
      const std::size_t end = ends_[list][static_cast<std::size_t>(document)];
      field.assign(texts_[list], start, end - start);
      field.resize(kListWidth, ' ');
      start = end;
      const std::vector<std::string_view> items = list_items(field);
      if (items.empty()) continue;
      const Text record = record_number(document + 1);
      std::int64_t number = 0;
      for (const std::string_view text : items) {
        append_row();
        write_field(item_record, std::string_view(record));
        write_field(item, text);
        write_field(position, integer_number(++number));
      }
    }
    close_all_tables();
    // The texts are no longer needed.
    std::string().swap(texts_[list]);
    std::vector<std::size_t>().swap(ends_[list]);
  }
}

}  // namespace wosnet
