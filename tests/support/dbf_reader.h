// Reading dBASE table files straight from their bytes, as another program
// would, without the table layer: header numbers, field descriptors, rows.
#pragma once

#include <cctype>
#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "support/scratch.h"
#include "table/field_spec.h"

namespace wosnet::testing {

// The unsigned number of `count` bytes, least significant first, at `at`.
inline std::uint32_t little_endian(const std::string& bytes, std::size_t at, int count) {
  std::uint32_t value = 0;
  for (int i = count - 1; i >= 0; --i) value = value * 256 + static_cast<unsigned char>(bytes[at + i]);
  return value;
}
inline std::uint32_t u16_at(const std::string& bytes, std::size_t at) { return little_endian(bytes, at, 2); }
inline std::uint32_t u32_at(const std::string& bytes, std::size_t at) { return little_endian(bytes, at, 4); }

struct DbfField {
  std::string name;
  char type = 'C';
  int width = 0;
  int decimals = 0;
  bool operator==(const DbfField&) const = default;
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

// The fields a table's bytes declare, in order. A character field's width
// takes both length bytes; other fields have a width and decimals.
inline std::vector<DbfField> fields_of(const std::string& bytes) {
  std::vector<DbfField> fields;
  const std::size_t header_length = u16_at(bytes, 8);
  for (std::size_t at = 32; at + 32 <= header_length && bytes[at] != '\x0d'; at += 32) {
    DbfField field;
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

inline std::vector<DbfField> table_fields(const std::filesystem::path& file) { return fields_of(read_bytes(file)); }

// The fields a table declared so has in its file: the names in capitals.
inline std::vector<DbfField> declared_fields(FieldSpecs specs) {
  std::vector<DbfField> fields;
  for (const FieldSpec& declared : specs) {
    DbfField field{std::string(declared.name), declared.type, declared.width, declared.decimals};
    for (char& c : field.name) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    fields.push_back(field);
  }
  return fields;
}

// The row count in a table file's header.
inline std::uint32_t header_row_count(const std::filesystem::path& file) { return u32_at(read_bytes(file), 4); }

// Every row's bytes as stored, one after another (deletion marks included),
// without the header and the end mark.
inline std::string stored_row_bytes(const std::filesystem::path& file) {
  const std::string bytes = read_bytes(file);
  std::string rows = bytes.substr(u16_at(bytes, 8));
  if (!rows.empty() && rows.back() == '\x1A') rows.pop_back();
  return rows;
}

// A whole table file: its fields, and every whole row that follows the header.
inline DbfTable read_dbf(const std::filesystem::path& file) {
  const std::string bytes = read_bytes(file);
  DbfTable table;
  table.fields = fields_of(bytes);
  const std::size_t header_length = u16_at(bytes, 8);
  const std::size_t row_length = u16_at(bytes, 10);
  const std::size_t count = (bytes.size() - header_length) / row_length;
  for (std::size_t row = 0; row < count; ++row) {
    std::size_t at = header_length + row * row_length;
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

}  // namespace wosnet::testing
