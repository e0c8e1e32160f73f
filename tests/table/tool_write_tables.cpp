// Writes the tables that the reader test opens with an independent dBASE
// reader: wide character fields, numeric fields with and without decimals,
// blank numbers, rows marked deleted, and a memo field with its .dbt file.
// Usage: table_tool_write_tables <folder>
#include <filesystem>
#include <iostream>
#include <string>

#include "table/file_io.h"
#include "table/table_handle.h"

using namespace wosnet;

namespace {

// Describes one field of a table to be made: each call appends a row to the open structure table,
// and the writes after it fill that new row.
void structure_row(TableHandle& structure, const char* name, const char* type, int length, int decimals) {
  structure.append_row();
  structure.write_field("field_name", name);
  structure.write_field("field_type", type);
  structure.write_field("field_len", integer_number(length));
  structure.write_field("field_dec", integer_number(decimals));
}

void write_mixed(FileSystem& files) {
  TableHandle structure = TableHandle::create_structure_table(files, "st");
  structure_row(structure, "nr", "c", 8, 0);
  // The decimals value carries the high byte of a character width: 1 * 256 + 44 = 300.
  structure_row(structure, "text", "c", 44, 1);  // 300 characters
  structure_row(structure, "count", "n", 6, 0);
  structure_row(structure, "cos", "n", 10, 6);
  structure_row(structure, "city", "c", 20, 0);
  // Closed before create_from_structure takes the definition up again by its name, "st".
  structure.close();
  TableHandle mixed = TableHandle::create_from_structure(files, "mixed", "st");

  mixed.append_row();
  mixed.write_field("nr", "n1");
  // 290 + 10 characters fill the field to its last byte, and the digits make a cut or shifted tail
  // visible.
  mixed.write_field("text", std::string(290, 'a') + "0123456789");
  mixed.write_field("count", integer_number(42));
  mixed.write_field("cos", float_number(0.5, 3, 6));
  // One byte, 0xFC, stands for the accented letter, so the text takes 19 of the field's 20 bytes.
  mixed.write_field("city", "Z\xFCrich, Switzerland");

  mixed.append_row();  // numbers left blank
  mixed.write_field("nr", "n2");

  mixed.append_row();
  mixed.write_field("nr", "n3");
  mixed.write_field("count", integer_number(-17));
  // Seven decimals, one more than the field keeps.
  mixed.write_field("cos", float_number(0.1234567, 3, 6));
  mixed.mark_deleted();
  mixed.close();
}

void write_memo_table(FileSystem& files) {
  TableHandle structure = TableHandle::create_structure_table(files, "st2");
  structure_row(structure, "nr", "c", 8, 0);
  structure_row(structure, "ab", "m", 0, 0);
  structure_row(structure, "n", "n", 4, 0);
  structure.close();
  TableHandle core = TableHandle::create_from_structure(files, "core", "st2");
  // Lengths 100, 604, 0, 511 and 5: empty, within one 512-byte memo block, one byte short of it,
  // and beyond it.
  const std::string texts[] = {std::string(100, 'x'), std::string(600, 'y') + " end", "", std::string(511, 'z'),
                               "short"};
  int row = 0;
  for (const std::string& text : texts) {
    core.append_row();
    core.write_field("nr", "n" + std::to_string(++row));
    // Written twice so that a memo is also replaced, by a longer text (row 1) and by a shorter one
    // (row 5).
    core.write_field("ab", "a first version that is replaced");
    core.write_field("ab", text);
    core.write_field("n", integer_number(row));
  }
  // The loop leaves the last row current, and mark_deleted acts on the current row.
  core.go_to_row(2);
  core.mark_deleted();
  core.close();
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2) {
    std::cerr << "usage: table_tool_write_tables <folder>\n";
    return 2;
  }
  // The tables are named without a folder, so the working directory decides where they land.
  std::filesystem::current_path(argv[1]);
  try {
    write_mixed(operating_system_files());
    write_memo_table(operating_system_files());
  } catch (const std::exception& error) {
    std::cerr << error.what() << "\n";
    return 1;
  }
  return 0;
}
