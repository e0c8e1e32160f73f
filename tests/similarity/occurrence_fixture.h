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
#include "table/table.h"
#include "table/value.h"

namespace wosnet::testing {

using CountRow = std::vector<std::int64_t>;

inline void append_structure_row(std::string_view name, std::string_view type, int length, int decimals) {
  append_row();
  write_field("FIELD_NAME", name);
  write_field("FIELD_TYPE", type);
  write_field("FIELD_LEN", integer_number(length));
  write_field("FIELD_DEC", integer_number(decimals));
}

// matrix.dbf with `columns` fields v1 ... and the given rows.
inline void write_occurrence_matrix(int columns, const std::vector<CountRow>& rows) {
  select_area(1);
  create_structure_table("fixture.dbf");
  for (int j = 1; j <= columns; ++j) append_structure_row("v" + std::to_string(j), "n", 6, 0);
  create_table_from("matrix.dbf", "fixture.dbf");
  for (const CountRow& row : rows) {
    append_row();
    for (std::size_t j = 0; j < row.size(); ++j) {
      write_field(FieldRef{static_cast<int>(j) + 1}, integer_number(row[j]));
    }
  }
  close_table();
  file_delete("fixture.dbf");
}

// words.dbf: one row per label, with the variable names v1, v2, ...
inline void write_vocabulary(const std::vector<std::string>& labels) {
  select_area(1);
  create_structure_table("fixture.dbf");
  append_structure_rows(kVocabularyFields);
  create_table_from("words.dbf", "fixture.dbf");
  for (std::size_t k = 0; k < labels.size(); ++k) {
    append_row();
    const std::string variable_name = "v" + std::to_string(k + 1);
    write_field("WORD", std::string_view(labels[k]));
    write_field("VARNAME", std::string_view(variable_name));
  }
  close_table();
  file_delete("fixture.dbf");
}

// Both inputs; labels "City 1, Country" ... when none are given.
inline void write_similarity_inputs(int columns, const std::vector<CountRow>& rows,
                                    std::vector<std::string> labels = {}) {
  if (labels.empty()) {
    for (int j = 1; j <= columns; ++j) labels.push_back("City " + std::to_string(j) + ", Country");
  }
  write_occurrence_matrix(columns, rows);
  write_vocabulary(labels);
}

}  // namespace wosnet::testing
