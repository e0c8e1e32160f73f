// Writes the tables that the reader test opens with an independent dBASE
// reader: wide character fields, numeric fields with and without decimals,
// blank numbers, rows marked deleted, and a memo field with its .dbt file.
// Usage: table_tool_write_tables <folder>
#include <filesystem>
#include <iostream>
#include <string>

#include "table/table.h"

using namespace wosnet;

namespace {

// Describes one field in the structure table that is currently open, so it must run after
// create_structure_table and before create_table_from.
void structure_row(const char* name, const char* type, int length, int decimals) {
  append_row();
  write_field("field_name", name);
  write_field("field_type", type);
  write_field("field_len", integer_number(length));
  write_field("field_dec", integer_number(decimals));
}

void write_mixed() {
  create_structure_table("st");
  structure_row("nr", "c", 8, 0);
  // The size is split over two numbers: 1 * 256 + 44 = 300. The text written below has 290 letters
  // plus 10 digits and fills the field to its last byte, so a reader that ignores the second
  // number loses the digits.
  structure_row("text", "c", 44, 1);  // 300 characters
  structure_row("count", "n", 6, 0);
  structure_row("cos", "n", 10, 6);
  structure_row("city", "c", 20, 0);
  create_table_from("mixed", "st");

  append_row();
  write_field("nr", "n1");
  write_field("text", std::string(290, 'a') + "0123456789");
  write_field("count", integer_number(42));
  // Three places before the point, the point itself and six decimals make up the field's 10
  // characters.
  write_field("cos", float_number(0.5, 3, 6));
  write_field("city", "Z\xFCrich, Switzerland");

  append_row();  // numbers left blank
  write_field("nr", "n2");

  append_row();
  write_field("nr", "n3");
  write_field("count", integer_number(-17));
  write_field("cos", float_number(0.1234567, 3, 6));
  mark_deleted();
  close_table();
}

void write_memo_table() {
  create_structure_table("st2");
  structure_row("nr", "c", 8, 0);
  structure_row("ab", "m", 0, 0);
  structure_row("n", "n", 4, 0);
  create_table_from("core", "st2");
  // The lengths are 100, 604, 0, 511 and 5, on both sides of the 512-byte memo block, with an
  // empty text among them.
  const std::string texts[] = {std::string(100, 'x'), std::string(600, 'y') + " end", "", std::string(511, 'z'),
                               "short"};
  int row = 0;
  for (const std::string& text : texts) {
    append_row();
    write_field("nr", "n" + std::to_string(++row));
    write_field("ab", "a first version that is replaced");
    write_field("ab", text);
    write_field("n", integer_number(row));
  }
  // The loop leaves the last row current and mark_deleted acts on the current row, so this move
  // puts the mark on n2.
  go_to_row(2);
  mark_deleted();
  close_table();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: table_tool_write_tables <folder>\n";
    return 2;
  }
  std::filesystem::current_path(argv[1]);
  try {
    write_mixed();
    write_memo_table();
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
