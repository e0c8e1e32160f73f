// Helpers for the table layer tests: building tables field by field and
// filling them; with the shared failure recorder, full disk and table reader.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "support/dbf_reader.h"
#include "support/failure_recorder.h"
#include "support/full_disk.h"
#include "support/scratch.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet::testing {

struct FieldSpec {
  std::string name;
  std::string type;
  int length;
  int decimals;
};

// Writes a structure table "st.dbf" and creates the named table from it (left open).
inline void make_table(const std::string& name, const std::vector<FieldSpec>& fields) {
  create_structure_table("st");
  for (const FieldSpec& field : fields) {
    append_row();
    write_field("FIELD_NAME", field.name);
    write_field("FIELD_TYPE", field.type);
    write_field("FIELD_LEN", integer_number(field.length));
    write_field("FIELD_DEC", integer_number(field.decimals));
  }
  create_table_from(name, "st");
}

// Appends one row per text into the table's first field.
inline void append_texts(const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    append_row();
    write_field(FieldRef{1}, text);
  }
}

// Appends `count` rows numbered from 0 in the field "data", then closes the table.
inline void append_numbered_rows_and_close(int count) {
  for (int i = 0; i < count; ++i) {
    append_row();
    write_field("data", std::to_string(i));
  }
  close_table();
}

}  // namespace wosnet::testing
