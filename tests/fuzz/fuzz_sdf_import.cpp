// SDF text import of arbitrary bytes into tables of the shapes the program
// uses (character fields, numeric fields with and without decimals, a memo
// field), then every field read back and the table exported as SDF again.
//
// Input: one byte choosing the table's shape, then the text.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "fuzz_folder.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace {

using namespace wosnet;

struct FieldShape {
  const char* name;
  const char* type;
  int width;
  int decimals;
};

const std::vector<std::vector<FieldShape>> kShapes = {
    {{"WORD", "C", 50, 0}, {"VARNAME", "C", 10, 0}},
    {{"COUNT", "N", 6, 0}, {"COSINE", "N", 10, 6}, {"LABEL", "C", 8, 0}},
    {{"NR", "C", 8, 0}, {"TEXT", "M", 10, 0}, {"N", "N", 3, 1}},
    {{"ONE", "C", 1, 0}},
};

TableHandle create_table(FileSystem& files, const std::vector<FieldShape>& shape) {
  TableHandle structure = TableHandle::create_structure_table(files, "shape.dbf");
  for (const FieldShape& field : shape) {
    structure.append_row();
    structure.write_field("field_name", field.name);
    structure.write_field("field_type", field.type);
    structure.write_field("field_len", integer_number(field.width));
    structure.write_field("field_dec", integer_number(field.decimals));
  }
  structure.close();
  return TableHandle::create_from_structure(files, "t.dbf", "shape.dbf");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 1) return 0;
  const std::vector<FieldShape>& shape = kShapes[data[0] % kShapes.size()];
  const std::string_view text(reinterpret_cast<const char*>(data + 1), size - 1);

  reset_run_state();
  fuzzing::enter_empty_folder();
  fuzzing::write_file("in.txt", text);
  try {
    TableHandle table = create_table(operating_system_files(), shape);
    table.import_sdf("in.txt");
    const int fields = table.field_count();
    for (table.go_top(); !table.at_end(); table.skip_rows(1)) {
      for (int i = 1; i <= fields; ++i) table.read_field(FieldRef{i});
    }
    table.export_sdf("out.txt");
    table.close();
  } catch (const RunStopped&) {
    // A reported failure.
  }
  reset_run_state();
  return 0;
}
