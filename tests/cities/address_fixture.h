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
#include "table/table.h"

namespace wosnet::testing {

struct AddressRow {
  std::string nr;       // record number, "n1", "n2", ...
  std::int64_t csnr;    // address number
  std::string cs;       // address text
  std::string country;  // COUNTRY (the import's country, or a city label)
};

// Creates `name` with the fields of cs.dbf and the given rows; the table is
// left open in area 1.
inline void create_address_table(std::string_view name, const std::vector<AddressRow>& rows) {
  select_area(1);
  create_structure_table("fixture_structure.dbf");
  append_structure_rows(kAddressFields);
  create_table_from(name, "fixture_structure.dbf");
  for (const AddressRow& row : rows) {
    append_row();
    write_field("nr", std::string_view(row.nr));
    write_field("csnr", integer_number(row.csnr));
    write_field("cs", std::string_view(row.cs));
    write_field("country", std::string_view(row.country));
  }
  go_top();
}

// One row of the screen, its single bytes, without the trailing blanks.
inline std::string screen_row(int row) {
  std::string text;
  for (const Cell& cell : current_screen().cells[row]) text += static_cast<char>(cell.byte);
  return trim_right(text);
}

}  // namespace wosnet::testing
