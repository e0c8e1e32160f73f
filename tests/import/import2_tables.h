// Support for the tests of the address, reference, keyword and abstract
// passes: the import's passes run on a given data.txt, and dBASE files read
// straight from their bytes, so expectations are the stored bytes.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "app/console.h"
#include "import/import_steps.h"
#include "support/scratch.h"
#include "table/table.h"

namespace wosnet::testing {

// Every line of `lines` ended by CR LF.
inline std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

// The import's steps from the rewrite of data.txt to the closing steps, in
// the order and with the releases of the import (no screens, no questions).
inline void run_import_passes(std::string_view data_txt) {
  write_bytes("data.txt", data_txt);
  set_console_switch(false);
  for (const ImportStep& step : kImportSteps) {
    step.run();
    close_all_tables();
  }
  release_all();
}

// The steps after the load, over data.dbf rows given directly:
// each line's first three characters are its tag, the rest its data. This
// states cut lines ("|||") and their pieces exactly as the rewrite leaves them.
inline void run_passes_on_rows(const std::vector<std::string>& lines) {
  set_console_switch(false);
  create_import_tables();
  select_area(1);
  open_table("data.dbf");
  const FieldRef tag = field_ref("FIELDN");
  const FieldRef data = field_ref("DATA");
  for (const std::string& line : lines) {
    append_row();
    write_field(tag, std::string_view(line).substr(0, 3));
    write_field(data, std::string_view(line).substr(std::min<std::size_t>(3, line.size())));
  }
  close_all_tables();
  import_loaded_documents();
  index_removal_and_abstracts();
  release_all();
}

struct DbfField {
  std::string name;
  char type = 'C';
  int width = 0;
};

struct DbfTable {
  std::vector<DbfField> fields;
  std::vector<bool> deleted;
  std::vector<std::vector<std::string>> rows;  // each field's stored bytes

  // The rows as trimmed texts, for whole-table comparisons.
  std::vector<std::vector<std::string>> trimmed_rows() const {
    std::vector<std::vector<std::string>> result;
    for (const auto& row : rows) {
      std::vector<std::string> values;
      for (const std::string& value : row) {
        std::size_t begin = value.find_first_not_of(' ');
        std::size_t end = value.find_last_not_of(' ');
        values.push_back(begin == std::string::npos ? std::string() : value.substr(begin, end - begin + 1));
      }
      result.push_back(values);
    }
    return result;
  }
};

// Reads a table file as this layer writes it.
inline DbfTable read_dbf(const std::filesystem::path& file) {
  const std::string bytes = read_bytes(file);
  DbfTable table;
  auto u16 = [&](std::size_t at) {
    return static_cast<int>(static_cast<unsigned char>(bytes[at])) |
           (static_cast<int>(static_cast<unsigned char>(bytes[at + 1])) << 8);
  };
  const int header_length = u16(8);
  const int row_length = u16(10);
  for (std::size_t at = 32; at + 32 <= static_cast<std::size_t>(header_length) && bytes[at] != '\x0d'; at += 32) {
    DbfField field;
    field.name = std::string(bytes.data() + at, 11).c_str();
    field.type = bytes[at + 11];
    field.width = static_cast<unsigned char>(bytes[at + 16]);
    if (field.type == 'C') field.width += 256 * static_cast<unsigned char>(bytes[at + 17]);
    table.fields.push_back(field);
  }
  const std::int64_t count = (static_cast<std::int64_t>(bytes.size()) - header_length) / row_length;
  for (std::int64_t row = 0; row < count; ++row) {
    std::size_t at = static_cast<std::size_t>(header_length + row * row_length);
    table.deleted.push_back(bytes[at] == '*');
    ++at;
    std::vector<std::string> values;
    for (const DbfField& field : table.fields) {
      values.push_back(bytes.substr(at, static_cast<std::size_t>(field.width)));
      at += static_cast<std::size_t>(field.width);
    }
    table.rows.push_back(values);
  }
  return table;
}

// A character field's stored bytes.
inline std::string c_field(std::string_view text, std::size_t width) {
  std::string field(text.substr(0, std::min(width, text.size())));
  field.resize(width, ' ');
  return field;
}

// A numeric field's stored bytes (no decimals); empty text gives blanks.
inline std::string n_field(std::string_view digits, std::size_t width) {
  return std::string(width - std::min(width, digits.size()), ' ') + std::string(digits);
}

}  // namespace wosnet::testing
