// Builds the inputs of the similarity phase in the working folder through the
// table layer: matrix.dbf (one N 6 field per city, v1 ... vn) and words.dbf
// (WORD C 50, VARNAME C 10), as the city network leaves them.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "cities/city_schemas.h"
#include "table/field_spec.h"
#include "table/plain_file.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace wosnet::testing {

using CountRow = std::vector<std::int64_t>;

inline void append_structure_row(TableHandle& structure, std::string_view name, std::string_view type, int length,
                                 int decimals) {
  structure.append_row();
  structure.write_field("FIELD_NAME", name);
  structure.write_field("FIELD_TYPE", type);
  structure.write_field("FIELD_LEN", integer_number(length));
  structure.write_field("FIELD_DEC", integer_number(decimals));
}

// matrix.dbf with `columns` fields v1 ... and the given rows.
inline void write_occurrence_matrix(FileSystem& files, int columns, const std::vector<CountRow>& rows) {
  TableHandle structure = TableHandle::create_structure_table(files, "fixture.dbf");
  for (int j = 1; j <= columns; ++j) append_structure_row(structure, "v" + std::to_string(j), "n", 6, 0);
  structure.close();
  TableHandle matrix = TableHandle::create_from_structure(files, "matrix.dbf", "fixture.dbf");
  for (const CountRow& row : rows) {
    matrix.append_row();
    for (std::size_t j = 0; j < row.size(); ++j) {
      matrix.write_field(FieldRef{static_cast<int>(j) + 1}, integer_number(row[j]));
    }
  }
  matrix.close();
  file_delete(files, "fixture.dbf");
}

// words.dbf: one row per label, with the variable names v1, v2, ...
inline void write_vocabulary(FileSystem& files, const std::vector<std::string>& labels) {
  TableHandle structure = TableHandle::create_structure_table(files, "fixture.dbf");
  append_structure_rows(structure, kVocabularyFields);
  structure.close();
  TableHandle words = TableHandle::create_from_structure(files, "words.dbf", "fixture.dbf");
  for (std::size_t k = 0; k < labels.size(); ++k) {
    words.append_row();
    const std::string variable_name = "v" + std::to_string(k + 1);
    words.write_field("WORD", std::string_view(labels[k]));
    words.write_field("VARNAME", std::string_view(variable_name));
  }
  words.close();
  file_delete(files, "fixture.dbf");
}

// Both inputs; labels "City 1, Country" ... when none are given.
inline void write_similarity_inputs(FileSystem& files, int columns, const std::vector<CountRow>& rows,
                                    std::vector<std::string> labels = {}) {
  if (labels.empty()) {
    for (int j = 1; j <= columns; ++j) labels.push_back("City " + std::to_string(j) + ", Country");
  }
  write_occurrence_matrix(files, columns, rows);
  write_vocabulary(files, labels);
}

}  // namespace wosnet::testing
