// SDF text: rows as fixed-width lines ending in CR LF, the file ending in 0x1A.
#include <cstring>

#include "table/field_values.h"
#include "table/file_names.h"
#include "table/layer_failures.h"
#include "table/table.h"
#include "table/work_areas.h"

namespace wosnet {

namespace {

File create_text_file(const std::string& name) {
  File file;
  while (!(file = File::create(name, false)).is_open()) ask_retry(FailureKind::create, name);
  return file;
}

File open_text_file(const std::string& name) {
  File file;
  while (!(file = File::open(name, false, false)).is_open()) ask_retry(FailureKind::open, name);
  return file;
}

}  // namespace

void export_sdf(std::string_view file_name, const std::vector<std::string>& field_names) {
  Table& table = current_table();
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
  File file = create_text_file(name);
  BufferedWriter out(file, 0);
  std::string line;
  bool any_line = false;
  for (table.go_top(); !table.at_end(); table.skip(1)) {
    line.clear();
    for (const dbf::FieldLayout* field : fields) {
      std::string_view stored(table.row() + field->offset, static_cast<std::size_t>(field->width));
      switch (field->type) {
        case 'N': line += stored_number_text(number_from_stored(stored, *field), *field); break;
        case 'M': line.append(static_cast<std::size_t>(field->width), ' '); break;
        default: line += stored; break;
      }
    }
    line += "\r\n";
    out.append(line);
    any_line = true;
  }
  if (any_line) out.append_byte(dbf::end_byte);
  if (!out.flush()) fail_write(name);
  if (!file.close()) fail_write(name);
}

void import_sdf(std::string_view file_name) {
  Table& table = current_table();
  const std::size_t width = static_cast<std::size_t>(table.row_length() - 1);
  const std::string name = with_default_extension(file_name, ".txt");
  File file = open_text_file(name);
  std::int64_t end = file.size();
  if (end < 0) fail_read(name);
  if (end > 0) {
    char last = 0;
    if (file.read_at(&last, 1, end - 1) != 1) fail_read(name);
    if (last == dbf::end_byte) --end;  // the end-of-text mark belongs to no line
  }

  std::string line(width, ' ');  // the first `width` bytes of the current line
  std::int64_t line_length = 0;   // all bytes of the current line so far
  char last_byte = 0;
  auto take = [&](const char* bytes, std::size_t size) {
    if (size == 0) return;
    std::size_t stored = static_cast<std::size_t>(std::min<std::int64_t>(line_length, static_cast<std::int64_t>(width)));
    std::size_t copied = std::min(size, width - stored);
    if (copied > 0) std::memcpy(line.data() + stored, bytes, copied);
    line_length += static_cast<std::int64_t>(size);
    last_byte = bytes[size - 1];
  };
  auto append_line = [&](std::int64_t content_length) {
    table.append_row();
    char* row = table.change_row();
    std::size_t copied = static_cast<std::size_t>(std::min<std::int64_t>(content_length, static_cast<std::int64_t>(width)));
    std::memcpy(row + 1, line.data(), copied);
    for (const dbf::FieldLayout& field : table.fields()) {
      if (field.type == 'M') std::memset(row + field.offset, ' ', static_cast<std::size_t>(field.width));
    }
    line_length = 0;
    last_byte = 0;
  };

  BufferedReader in(file, 0, end);
  while (true) {
    std::string_view chunk = in.peek();
    if (chunk.empty()) break;
    const void* found = std::memchr(chunk.data(), '\n', chunk.size());
    if (found == nullptr) {
      take(chunk.data(), chunk.size());
      in.consume(chunk.size());
      continue;
    }
    std::size_t at = static_cast<std::size_t>(static_cast<const char*>(found) - chunk.data());
    take(chunk.data(), at);
    in.consume(at + 1);
    if (line_length > 0 && last_byte == '\r') {
      append_line(line_length - 1);
    } else {
      take("\n", 1);  // a lone LF is an ordinary byte
    }
  }
  if (in.failed()) fail_read(name);
  if (line_length > 0) append_line(line_length);
  file.close();
}

}  // namespace wosnet
