/*
 * Creates tables in two steps: the declared fields are written as rows of a structure table, and
 * the real table is then created from that file.
 */
#include "table/field_spec.h"

#include <string>

#include "table/plain_file.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace wosnet {

void append_structure_rows(TableHandle& structure, FieldSpecs fields, StructureDecimals decimals) {
  // The columns are looked up once, before the loop, so an unknown one is reported before a row is
  // appended.
  const FieldRef name = structure.field_ref("field_name");
  const FieldRef type = structure.field_ref("field_type");
  const FieldRef width = structure.field_ref("field_len");
  const FieldRef decimals_field = structure.field_ref("field_dec");
  for (const FieldSpec& field : fields) {
    structure.append_row();
    structure.write_field(name, field.name);
    structure.write_field(type, std::string(1, lower_ascii(field.type)));
    structure.write_field(width, integer_number(field.width));
    if (decimals == StructureDecimals::written) structure.write_field(decimals_field, integer_number(field.decimals));
  }
}

TableHandle create_table_from_fields(FileSystem& files, std::string_view name, FieldSpecs fields,
                                     StructureDecimals decimals) {
  file_delete(files, "temp.dbf");
  TableHandle structure = TableHandle::create_structure_table(files, "temp.dbf");
  append_structure_rows(structure, fields, decimals);
  file_delete(files, name);
  // Must come before the next line, which reads temp.dbf by name and needs the appended rows to be
  // in the file.
  structure.close();
  return TableHandle::create_from_structure(files, name, "temp.dbf");
}

}  // namespace wosnet
