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
#include "table/table_handle.h"

namespace wosnet::testing {

struct FieldSpec {
  std::string name;
  std::string type;
  int length;
  int decimals;
};

// Writes a structure table "st.dbf" through `files` and creates the named
// table from it, returned open.
inline TableHandle make_table(FileSystem& files, const std::string& name, const std::vector<FieldSpec>& fields) {
  TableHandle structure = TableHandle::create_structure_table(files, "st");
  for (const FieldSpec& field : fields) {
    structure.append_row();
    structure.write_field("FIELD_NAME", field.name);
    structure.write_field("FIELD_TYPE", field.type);
    structure.write_field("FIELD_LEN", integer_number(field.length));
    structure.write_field("FIELD_DEC", integer_number(field.decimals));
  }
  structure.close();
  return TableHandle::create_from_structure(files, name, "st");
}

// Appends one row per text into the table's first field.
inline void append_texts(TableHandle& table, const std::vector<std::string>& texts) {
  for (const std::string& text : texts) {
    table.append_row();
    table.write_field(FieldRef{1}, text);
  }
}

// Appends `count` rows numbered from 0 in the field "data", then closes the table.
inline void append_numbered_rows_and_close(TableHandle& table, int count) {
  for (int i = 0; i < count; ++i) {
    table.append_row();
    table.write_field("data", std::to_string(i));
  }
  table.close();
}

}  // namespace wosnet::testing
