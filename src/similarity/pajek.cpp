#include "similarity/pajek.h"

#include <cstddef>
#include <string>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "table/failure.h"
#include "table/plain_file.h"
#include "table/table_handle.h"

namespace wosnet {

Text vertices_line(std::int64_t count) { return "*Vertices " + std::to_string(count); }

Text vertex_line(std::int64_t number, std::string_view label, const Number& column_sum) {
  const Text size = trim_left(number_to_text(natural_log(column_sum)));
  Text line = std::to_string(number);
  line += " \"";
  // Pajek has no escape inside a quoted label: a double quote there would end
  // the label early and make the file unreadable, so it is written as an
  // apostrophe; a control byte (a CR, a tab) would split the line, so it is
  // a blank. Readers that take a backslash as an escape (networkx) would
  // lose the closing quote after one, so it is written as a slash.
  const Text readable = replace_all(replace_all(control_bytes_as_blanks(label), "\"", "'"), "\\", "/");
  line += trim_right(readable);
  line += "\" ";
  line += "0.0 0.0 0.0 ";
  line += " x_fact ";
  line += size;
  line += " y_fact ";
  line += size;
  return line;
}

Text matrix_line(std::span<const Number> cells) {
  Text line;
  for (const Number& cell : cells) {
    line += trim_left(trim_right(number_to_text(cell)));
    line += ' ';
  }
  return line;
}

namespace {

// The sum of the column that the vocabulary row `number` describes: the field
// its variable name names in matrix.dbf, or else the field at its own position.
Number vertex_column_sum(const TableHandle& matrix, std::int64_t number, std::string_view variable_name,
                         std::span<const std::int64_t> column_sums) {
  const FieldRef named = matrix.find_field(variable_name);
  std::int64_t position = named.position;
  if (position == 0) position = number;
  if (position < 1 || position > static_cast<std::int64_t>(column_sums.size())) {
    raise_failure(Failure{FailureKind::unknown_field, trim_right(variable_name), "matrix.dbf",
                          /*can_retry=*/false, /*can_go_on=*/true});
    return integer_number(0);
  }
  return integer_number(column_sums[static_cast<std::size_t>(position - 1)]);
}

void write_vertex_lines(FileSystem& files, std::span<const std::int64_t> column_sums) {
  const TableHandle matrix = TableHandle::open(files, "matrix.dbf");
  TableHandle words = TableHandle::open(files, "words.dbf");
  const FieldRef word = words.field_ref("WORD");
  const FieldRef variable_name = words.field_ref("VARNAME");
  for (words.go_top(); !words.at_end(); words.skip_rows(1)) {
    const std::int64_t number = words.row_number();
    const Number sum = vertex_column_sum(matrix, number, words.read_text(variable_name), column_sums);
    line_output(vertex_line(number, words.read_text(word), sum));
  }
}

void write_matrix_lines(TableHandle& table) {
  line_output(kMatrixLine);
  const int columns = table.field_count();
  std::vector<Number> cells(static_cast<std::size_t>(columns));
  progress_total(table.row_count());
  for (table.go_top(); !table.at_end(); table.skip_rows(1)) {
    progress_step_block(table.row_number());  // a whole matrix line a turn
    for (int j = 1; j <= columns; ++j) cells[static_cast<std::size_t>(j - 1)] = table.read_number(FieldRef{j});
    line_output(matrix_line(cells));
  }
}

}  // namespace

void write_network_file(FileSystem& files, std::string_view table_name, std::string_view file_name,
                        std::span<const std::int64_t> column_sums) {
  TableHandle table = TableHandle::open(files, table_name);
  file_delete(files, file_name);
  set_print_switch(true);
  open_print_file(files, file_name);
  line_output(vertices_line(table.row_count()));
  write_vertex_lines(files, column_sums);
  write_matrix_lines(table);
  set_print_switch(false);
}

}  // namespace wosnet
