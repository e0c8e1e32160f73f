// The similarity matrices as Pajek network files: a vertex per city of the
// vocabulary, labelled with the city and sized by the natural logarithm of
// its occurrences, then the matrix row by row. Every line goes out by line
// output through the print file, so a file begins with CR LF and its last
// line has no line break.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

#include "table/value.h"

namespace wosnet {

class FileSystem;

// "*Vertices " and the count in digits.
Text vertices_line(std::int64_t count);
// The header of the matrix part, with its trailing blank.
inline constexpr std::string_view kMatrixLine = "*Matrix ";
// number "label" 0.0 0.0 0.0  x_fact size y_fact size, with the label without
// its trailing blanks and the size natural_log(column_sum) in its default form
// without leading blanks.
Text vertex_line(std::int64_t number, std::string_view label, const Number& column_sum);
// Every cell in its default form with the blanks at both ends removed,
// each followed by one blank.
Text matrix_line(std::span<const Number> cells);

// --- On the tables and the print file -------------------------------------------

// Writes the network file `file_name` from the square table `table_name`,
// with the vertices of words.dbf sized by the column sums of matrix.dbf
// (`column_sums`, in the field order of matrix.dbf), all read through
// `files`. Deletes an older file of that name first, and leaves the print
// file open with the print switch off and the tables closed.
void write_network_file(FileSystem& files, std::string_view table_name, std::string_view file_name,
                        std::span<const std::int64_t> column_sums);

}  // namespace wosnet
