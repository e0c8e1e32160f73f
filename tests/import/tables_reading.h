// Running the first import passes in tests and reading their tables back:
// field descriptors from the file bytes, rows through the table layer.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "import/import_steps.h"
#include "support/scratch.h"
#include "table/table.h"

namespace wosnet::testing {

struct FieldDescriptor {
  std::string name;
  char type = ' ';
  int width = 0;
  int decimals = 0;
  bool operator==(const FieldDescriptor&) const = default;
};

inline std::uint32_t little_endian(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
  return value;
}

// The fields a table file declares, in order.
inline std::vector<FieldDescriptor> table_fields(const std::filesystem::path& file) {
  const std::string bytes = read_bytes(file);
  std::vector<FieldDescriptor> fields;
  const std::size_t header_length = little_endian(bytes, 8, 2);
  for (std::size_t at = 32; at + 32 < header_length; at += 32) {
    FieldDescriptor field;
    field.name = std::string(bytes.data() + at, 11).c_str();
    field.type = bytes[at + 11];
    const int low = static_cast<unsigned char>(bytes[at + 16]);
    const int high = static_cast<unsigned char>(bytes[at + 17]);
    field.width = field.type == 'C' ? low + 256 * high : low;
    field.decimals = field.type == 'C' ? 0 : high;
    fields.push_back(field);
  }
  return fields;
}

// The row count in a table file's header.
inline std::uint32_t header_row_count(const std::filesystem::path& file) {
  return little_endian(read_bytes(file), 4, 4);
}

// Every row of a table, each as the texts of the named fields (character
// fields at full width, numbers as stored, memos as their text).
inline std::vector<std::vector<std::string>> table_rows(const std::string& table,
                                                        const std::vector<std::string>& fields) {
  std::vector<std::vector<std::string>> rows;
  select_area(9);
  open_table(table);
  for (go_top(); !at_end(); skip_rows()) {
    std::vector<std::string> row;
    for (const std::string& field : fields) row.push_back(read_text(field));
    rows.push_back(row);
  }
  close_table();
  select_area(1);
  return rows;
}

// The texts of the named fields without their trailing blanks.
inline std::vector<std::vector<std::string>> trimmed_rows(const std::string& table,
                                                          const std::vector<std::string>& fields) {
  std::vector<std::vector<std::string>> rows = table_rows(table, fields);
  for (auto& row : rows) {
    for (auto& text : row) text.erase(text.find_last_not_of(' ') + 1);
  }
  return rows;
}

// Numbers as they read: the stored text without its blanks.
inline std::string number_text(std::string stored) {
  stored.erase(0, stored.find_first_not_of(' ') == std::string::npos ? stored.size()
                                                                       : stored.find_first_not_of(' '));
  return stored;
}

// Writes data.txt and runs the import up to and including the tables of the
// documents, whose step runs in its two halves: the load, then the documents
// from the rows data.dbf holds.
inline void import_through_text_fields(const std::string& input) {
  write_bytes("data.txt", input);
  for (const ImportStep& step : kImportSteps) {
    if (step.run == load_and_import_documents) break;
    step.run();
    close_all_tables();
  }
  load_tagged_lines();
  import_loaded_documents();
}

// The input as lines ended by CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

}  // namespace wosnet::testing
