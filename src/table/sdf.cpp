// SDF text: rows as fixed-width lines ending in CR LF, the file ending in 0x1A.
#include <cstring>

#include "table/field_values.h"
#include "table/file_names.h"
#include "table/layer_failures.h"
#include "table/output_file.h"
#include "table/sdf_lines.h"
#include "table/table_handle.h"
#include "table/table_file.h"

namespace wosnet {

// Names are resolved to layouts once, before the walk; a name the table lacks adds no column. The
// walk follows a controlling index if there is one and leaves the pointer at the end position.
void TableHandle::export_sdf(std::string_view file_name, const std::vector<std::string>& field_names) {
  Table& table = live();
  std::vector<const dbf::FieldLayout*> fields;
  if (field_names.empty()) {
    for (const dbf::FieldLayout& field : table.fields()) fields.push_back(&field);
  } else {
    for (const std::string& name : field_names) {
      int position = table.field_position(stored_field_name(name));
      if (position > 0) fields.push_back(&table.fields()[static_cast<std::size_t>(position - 1)]);
    }
  }

  const std::string name = with_default_extension(file_name, ".txt");
  File file = create_file_asking_retry(table.files(), name, false);
  BufferedWriter out(file, 0);
  std::string line;
  bool any_line = false;
  for (table.go_top(); !table.at_end(); table.skip(1)) {
    line.clear();
    for (const dbf::FieldLayout* field : fields) {
      std::string_view stored(table.row() + field->offset, static_cast<std::size_t>(field->width));
      switch (field->type) {
        case 'N': line += stored_number_text(number_from_stored(stored, *field), *field); break;
        // A memo field stores just a block number of the memo file, so blanks of its width stand
        // in and keep the later columns in place.
        case 'M': line.append(static_cast<std::size_t>(field->width), ' '); break;
        default: line += stored; break;
      }
    }
    line += "\r\n";
    out.append(line);
    any_line = true;
  }
  // A table without rows gives an empty file, without even the end mark.
  if (any_line) out.append_byte(dbf::end_byte);
  if (!out.flush()) fail_write(file);
  if (!file.close()) fail_write(file);
}

void TableHandle::import_sdf(std::string_view file_name) {
  Table& table = live();
  // A line carries no deletion mark: for a row length of 21 the reader keeps at most 20 bytes,
  // which go to row bytes 1 to 20.
  const std::size_t width = static_cast<std::size_t>(table.row_length() - 1);
  const std::string name = with_default_extension(file_name, ".txt");
  File file = open_file_asking_retry(table.files(), name, false, false);
  SdfLineReader lines(file, width);
  std::string line;
  while (lines.next(line)) {
    table.append_row();
    char* row = table.change_row();
    std::memcpy(row + 1, line.data(), line.size());
    for (const dbf::FieldLayout& field : table.fields()) {
      // Text in a memo column would be taken for a block number, so it is blanked.
      if (field.type == 'M') std::memset(row + field.offset, ' ', static_cast<std::size_t>(field.width));
    }
  }
  // Lines read before the failure are already appended rows and stay.
  if (lines.failed()) fail_read(name, system_reason(lines.error_number()));
  file.close();
}

}  // namespace wosnet
