// A table's fields as the program declares them, once per table: name, type,
// width and decimals in their order. The table is made from the list (through
// a structure table), and the code that fills it takes its widths from there.
#pragma once

#include <cstdlib>
#include <span>
#include <string_view>

namespace wosnet {

class FileSystem;
class TableHandle;

struct FieldSpec {
  std::string_view name;  // small letters; the table stores it in capitals
  char type;              // 'C', 'N' or 'M'
  int width;              // a memo field's is that of its block number (10)
  int decimals = 0;
};

using FieldSpecs = std::span<const FieldSpec>;

// The field called `name` (small letters) among `fields`; used in constant
// expressions, a name that is not there does not compile.
constexpr const FieldSpec& field_spec(FieldSpecs fields, std::string_view name) {
  for (const FieldSpec& field : fields) {
    if (field.name == name) return field;
  }
  std::abort();
}

constexpr int field_width(FieldSpecs fields, std::string_view name) { return field_spec(fields, name).width; }

// Whether the structure rows give each field's decimals or leave FIELD_DEC
// blank (as the rows of a table whose fields have none may).
enum class StructureDecimals { written, blank };

// Appends one row per field to a structure table: name and type in small
// letters, width and decimals.
void append_structure_rows(TableHandle& structure, FieldSpecs fields,
                           StructureDecimals decimals = StructureDecimals::written);

// A new, empty table `name` with these fields, made from a structure table:
// temp.dbf lists them (and stays, as the structure table left behind), any
// earlier `name` goes, and the table is created from temp.dbf. Returned open.
TableHandle create_table_from_fields(FileSystem& files, std::string_view name, FieldSpecs fields,
                                     StructureDecimals decimals = StructureDecimals::written);

}  // namespace wosnet
