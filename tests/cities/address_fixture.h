// Small address tables for the city-network tests and tools, written through
// the table layer into the working folder.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "console/console.h"
#include "import/import_schemas.h"
#include "table/field_spec.h"
#include "table/file_io.h"
#include "table/plain_file.h"
#include "table/table_handle.h"

namespace wosnet::testing {

struct AddressRow {
  std::string nr;       // record number, "n1", "n2", ...
  std::int64_t csnr;    // address number
  std::string cs;       // address text
  std::string country;  // COUNTRY (the import's country, or a city label)
};

// Creates `name` with the fields of cs.dbf and the given rows, and closes it.
inline void create_address_table(FileSystem& files, std::string_view name, const std::vector<AddressRow>& rows) {
  TableHandle structure = TableHandle::create_structure_table(files, "fixture_structure.dbf");
  append_structure_rows(structure, kAddressFields);
  structure.close();
  TableHandle table = TableHandle::create_from_structure(files, name, "fixture_structure.dbf");
  for (const AddressRow& row : rows) {
    table.append_row();
    table.write_field("nr", std::string_view(row.nr));
    table.write_field("csnr", integer_number(row.csnr));
    table.write_field("cs", std::string_view(row.cs));
    table.write_field("country", std::string_view(row.country));
  }
  table.close();
}

// One row of the screen, its single bytes, without the trailing blanks.
inline std::string screen_row(int row) {
  std::string text;
  for (const Cell& cell : current_screen().cells[row]) text += static_cast<char>(cell.byte);
  return trim_right(text);
}

}  // namespace wosnet::testing
