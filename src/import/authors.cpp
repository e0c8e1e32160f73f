/*
 * Copies a tagged line and its continuation lines into a list table, switching between two work
 * areas for each line.
 */
#include "import/author_lists.h"

namespace wosnet {

namespace {

constexpr std::int64_t kItemWidth = 80;

}  // namespace

ListTable open_list_table(int area, std::string_view name) {
  select_area(area);
  open_table(name);
  empty_table();
  return {area, field_ref("nr"), field_ref("au"), field_ref("aunr")};
}

void read_list(const TaggedLineFields& line, const ListTable& table, std::string_view record) {
  const int data_area = current_area();
  std::int64_t number = 0;
  // The tagged line itself gives a row before any continuation test, even when its text is blank.
  do {
    const Text item = substring(trim_right(read_text(line.data)), 1, kItemWidth);
    ++number;
    select_area(table.area);
    append_row();
    write_field(table.item, std::string_view(item));
    write_field(table.record, record);
    write_field(table.number, integer_number(number));
    // skip_rows moves the current area, so data.dbf must be selected again first.
    select_area(data_area);
    skip_rows();
  } while (at_continuation(line));
}

}  // namespace wosnet
