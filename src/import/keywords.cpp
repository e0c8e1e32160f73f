// The keyword and category tables: DE into de.dbf, ID into id.dbf and WC
// into wc.dbf, one row per item of each document's list.
#include <string>

#include "app/progress.h"
#include "import/import_steps.h"
#include "import/keywords_text.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet {

namespace {

constexpr int kItemArea = 1;
constexpr int kCoreArea = 2;
// The three lists make one progress count: the rows of core.dbf once per list.
constexpr std::int64_t kLists = 3;

// Appends the items of the list field of every core.dbf row to the table
// open in the item area, with their positions from 1. `lists_done` lists
// were split before this one.
void split_list_field(std::string_view list_field, std::string_view item_field, std::string_view position_field,
                      std::int64_t lists_done) {
  select_area(kItemArea);
  const FieldRef item_record = field_ref("NR");
  const FieldRef item = field_ref(item_field);
  const FieldRef position = field_ref(position_field);
  select_area(kCoreArea);
  open_table("core.dbf");
  const FieldRef record = field_ref("NR");
  const FieldRef list = field_ref(list_field);

  const std::int64_t rows = row_count();
  progress_total(kLists * rows);
  for (go_top(); !at_end(); skip_rows(1)) {
    progress_step(lists_done * rows + row_number());
    const Text value = read_text(list);
    const Text record_number = read_text(record);
    const std::vector<std::string_view> items = list_items(value);
    if (items.empty()) continue;
    select_area(kItemArea);
    std::int64_t number = 0;
    for (const std::string_view text : items) {
      append_row();
      write_field(item_record, std::string_view(record_number));
      write_field(item, text);
      write_field(position, integer_number(++number));
    }
    select_area(kCoreArea);
  }
}

// A new empty table with the fields of au.dbf, open in the item area.
void create_keyword_table(std::string_view name) {
  select_area(kItemArea);
  open_table("au.dbf");
  file_delete(name);
  copy_structure(name);
  open_table(name);
}

}  // namespace

void keyword_and_category_tables() {
  set_exclusive(true);
  create_keyword_table("de.dbf");
  split_list_field("DE", "AU", "AUNR", 0);
  close_all_tables();

  create_keyword_table("id.dbf");
  split_list_field("ID", "AU", "AUNR", 1);
  close_all_tables();

  // wc.dbf: the structure of au.dbf with WC (60 characters) and WCNR; the
  // structure table temp.dbf stays on disk.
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
  split_list_field("WC", "WC", "WCNR", 2);
  close_all_tables();
}

}  // namespace wosnet
