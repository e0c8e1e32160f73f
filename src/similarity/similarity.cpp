#include "similarity/similarity.h"

#include <cstddef>
#include <cstdint>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "similarity/cooccurrence.h"
#include "similarity/cosine.h"
#include "similarity/pajek.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet {

namespace {

void set_field_in_every_row(std::string_view field, int value) {
  for_each_row([&] { write_field(field, integer_number(value)); });
}

void append_blank_rows(int area, std::string_view table, int rows) {
  select_area(area);
  open_table(table);
  for (int row = 0; row < rows; ++row) append_row();
  go_top();
}

// coocc.dbf (counts of width 6) and cosine.dbf (width 10, 6 decimals) with
// the fields of matrix.dbf and one blank row per field, open in areas 2 and
// 3. Returns the number of fields; with none, nothing is created.
int create_result_tables() {
  select_area(1);
  open_table("matrix.dbf");
  const int columns = field_count();
  if (columns == 0) return 0;
  file_delete("temp.dbf");
  copy_structure_extended("temp.dbf");
  open_table("temp.dbf");
  set_field_in_every_row("FIELD_LEN", 6);
  file_delete("coocc.dbf");
  create_table_from("coocc.dbf", "temp.dbf");
  open_table("temp.dbf");
  set_field_in_every_row("FIELD_LEN", 10);
  set_field_in_every_row("FIELD_DEC", 6);
  file_delete("cosine.dbf");
  create_table_from("cosine.dbf", "temp.dbf");
  close_table();
  append_blank_rows(2, "coocc.dbf", columns);
  append_blank_rows(3, "cosine.dbf", columns);
  return columns;
}

struct CopiedMatrix {
  std::int64_t rows = 0;  // N, the rows copied
  OccurrenceTotals totals;
};

// matrix2.dbf: the rows of matrix.dbf and a blank sums-of-squares row after
// them, left open in area 1; the totals are gathered from each row as it is
// copied, so the matrix is read once.
CopiedMatrix copy_occurrence_matrix() {
  select_area(1);
  open_table("matrix.dbf");
  CopiedMatrix matrix;
  matrix.totals = make_occurrence_totals(field_count());
  std::vector<Occurrence> cells;
  const OccurrenceRowLayout layout;
  progress_total(row_count());
  copy_rows("matrix2.dbf", [&] {
    progress_step(++matrix.rows);
    add_current_row(layout, matrix.totals, cells);
  });
  open_table("matrix2.dbf");
  append_row();
  return matrix;
}

struct ColumnPass {
  int zero_column = 0;  // the first field (from 1) that adds up to zero, or 0
  RatioRange ratios;
};

// In field order: stops at a column whose sum of squares is 0; otherwise
// takes its ratio and stores q(j) into the sums-of-squares row of matrix2.dbf.
ColumnPass run_column_pass(const OccurrenceTotals& totals) {
  ColumnPass pass;
  for (int j = 0; j < totals.columns; ++j) {
    const auto at = static_cast<std::size_t>(j);
    if (totals.squares[at] == 0) {
      pass.zero_column = j + 1;
      return pass;
    }
    const Number squares = float_number(static_cast<double>(totals.squares[at]), 10, 6);
    add_column_ratio(pass.ratios, column_ratio(integer_number(totals.sums[at]), squares));
    go_bottom();
    write_field(FieldRef{j + 1}, squares);
  }
  go_top();
  return pass;
}

}  // namespace

bool run_similarity_phase(const Text& vcos, CosineReport* cosine_report) {
  set_decimals_setting(6);
  const int columns = create_result_tables();
  if (columns == 0) {
    release_all();
    return false;
  }
  const CopiedMatrix matrix = in_phase("occurrences", copy_occurrence_matrix);
  const std::int64_t rows = matrix.rows;
  const OccurrenceTotals& totals = matrix.totals;

  const ColumnPass column_pass = run_column_pass(totals);
  if (column_pass.zero_column != 0) {
    show_zero_column_stop(field_name(column_pass.zero_column));
    release_all();
    return false;
  }

  select_area(2);
  in_phase("co-occurrences", [&] { write_cooccurrences(totals); });

  const bool cosines_wanted = prefix_equals(vcos, "Y");
  CosineReport report;
  if (cosines_wanted) {
    const CosineSums sums = in_phase("cosines", fill_cosine_table);
    report = {mean_of_all(sums, columns), mean_of_positive(sums), lower_bound(column_pass.ratios, rows),
              upper_bound(column_pass.ratios, rows)};
  }

  close_all_tables();
  file_delete("temp.dbf");
  in_phase("coocc.dat", [&] { write_network_file("coocc.dbf", "coocc.dat", totals.sums); });
  if (cosines_wanted) {
    in_phase("cosine.dat", [&] { write_network_file("cosine.dbf", "cosine.dat", totals.sums); });
    show_cosine_report(report);
    if (cosine_report != nullptr) *cosine_report = report;
  }
  release_all();
  return true;
}

}  // namespace wosnet
