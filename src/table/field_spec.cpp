#include "table/field_spec.h"

#include <string>

#include "table/table.h"

namespace wosnet {

namespace {

char small_letter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

void append_structure_rows(FieldSpecs fields) {
  const FieldRef name = field_ref("field_name");
  const FieldRef type = field_ref("field_type");
  const FieldRef width = field_ref("field_len");
  const FieldRef decimals = field_ref("field_dec");
  for (const FieldSpec& field : fields) {
    append_row();
    write_field(name, field.name);
    write_field(type, std::string(1, small_letter(field.type)));
    write_field(width, integer_number(field.width));
    write_field(decimals, integer_number(field.decimals));
  }
}

}  // namespace wosnet
