#include "table/field_spec.h"

#include <string>

#include "table/table.h"
#include "table/value.h"

namespace wosnet {

void append_structure_rows(FieldSpecs fields, StructureDecimals decimals) {
  const FieldRef name = field_ref("field_name");
  const FieldRef type = field_ref("field_type");
  const FieldRef width = field_ref("field_len");
  const FieldRef decimals_field = field_ref("field_dec");
  for (const FieldSpec& field : fields) {
    append_row();
    write_field(name, field.name);
    write_field(type, std::string(1, lower_ascii(field.type)));
    write_field(width, integer_number(field.width));
    if (decimals == StructureDecimals::written) write_field(decimals_field, integer_number(field.decimals));
  }
}

}  // namespace wosnet
