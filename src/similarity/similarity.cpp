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
#include "table/table_handle.h"

namespace wosnet {

namespace {

void set_field_in_every_row(TableHandle& table, std::string_view field, int value) {
  table.for_each_row([&] { table.write_field(field, integer_number(value)); });
}

TableHandle with_blank_rows(FileSystem& files, std::string_view name, int rows) {
  TableHandle table = TableHandle::open(files, name);
  for (int row = 0; row < rows; ++row) table.append_row();
  table.go_top();
  return table;
}

// The tables the phase fills: coocc.dbf (counts of width 6) and cosine.dbf
// (width 10, 6 decimals), with the fields of matrix.dbf and one blank row
// per field. Without a field (columns 0) neither is created.
struct ResultTables {
  int columns = 0;
  TableHandle cooccurrences;
  TableHandle cosines;
};

ResultTables create_result_tables(FileSystem& files) {
  TableHandle matrix = TableHandle::open(files, "matrix.dbf");
  const int columns = matrix.field_count();
  if (columns == 0) {
    matrix.close();
    return {};
  }
  file_delete(files, "temp.dbf");
  matrix.copy_structure_extended("temp.dbf");
  matrix.close();
  TableHandle structure = TableHandle::open(files, "temp.dbf");
  set_field_in_every_row(structure, "FIELD_LEN", 6);
  file_delete(files, "coocc.dbf");
  structure.close();
  TableHandle::create_from_structure(files, "coocc.dbf", "temp.dbf").close();
  structure = TableHandle::open(files, "temp.dbf");
  set_field_in_every_row(structure, "FIELD_LEN", 10);
  set_field_in_every_row(structure, "FIELD_DEC", 6);
  file_delete(files, "cosine.dbf");
  structure.close();
  TableHandle::create_from_structure(files, "cosine.dbf", "temp.dbf").close();
  ResultTables tables;
  tables.columns = columns;
  tables.cooccurrences = with_blank_rows(files, "coocc.dbf", columns);
  tables.cosines = with_blank_rows(files, "cosine.dbf", columns);
  return tables;
}

struct CopiedMatrix {
  std::int64_t rows = 0;  // N, the rows copied
  OccurrenceTotals totals;
  // matrix2.dbf: the rows of matrix.dbf and a blank sums-of-squares row after them.
  TableHandle copy;
};

// matrix2.dbf, left open; the totals are gathered from each row as it is
// copied, so the matrix is read once.
CopiedMatrix copy_occurrence_matrix(FileSystem& files) {
  TableHandle matrix = TableHandle::open(files, "matrix.dbf");
  CopiedMatrix copied;
  copied.totals = make_occurrence_totals(matrix.field_count());
  std::vector<Occurrence> cells;
  const OccurrenceRowLayout layout(matrix);
  progress_total(matrix.row_count());
  matrix.copy_rows("matrix2.dbf", [&] {
    progress_step(++copied.rows);
    add_current_row(matrix, layout, copied.totals, cells);
  });
  matrix.close();
  copied.copy = TableHandle::open(files, "matrix2.dbf");
  copied.copy.append_row();
  return copied;
}

struct ColumnPass {
  int zero_column = 0;  // the first field (from 1) that adds up to zero, or 0
  RatioRange ratios;
};

// In field order: stops at a column whose sum of squares is 0; otherwise
// takes its ratio and stores q(j) into the sums-of-squares row of matrix2.dbf.
ColumnPass run_column_pass(const OccurrenceTotals& totals, TableHandle& matrix2) {
  ColumnPass pass;
  for (int j = 0; j < totals.columns; ++j) {
    const auto at = static_cast<std::size_t>(j);
    if (totals.squares[at] == 0) {
      pass.zero_column = j + 1;
      return pass;
    }
    const Number squares = float_number(static_cast<double>(totals.squares[at]), 10, 6);
    add_column_ratio(pass.ratios, column_ratio(integer_number(totals.sums[at]), squares));
    matrix2.go_bottom();
    matrix2.write_field(FieldRef{j + 1}, squares);
  }
  matrix2.go_top();
  return pass;
}

// matrix2.dbf, coocc.dbf and cosine.dbf, each reporting a failed write.
void close_phase_tables(CopiedMatrix& matrix, ResultTables& results) {
  matrix.copy.close();
  results.cooccurrences.close();
  results.cosines.close();
}

}  // namespace

bool run_similarity_phase(FileSystem& files, const Text& vcos, CosineReport* cosine_report) {
  set_decimals_setting(6);
  ResultTables results = create_result_tables(files);
  const int columns = results.columns;
  if (columns == 0) {
    release_all();
    return false;
  }
  CopiedMatrix matrix = in_phase("occurrences", [&] { return copy_occurrence_matrix(files); });
  const std::int64_t rows = matrix.rows;
  const OccurrenceTotals& totals = matrix.totals;

  const ColumnPass column_pass = run_column_pass(totals, matrix.copy);
  if (column_pass.zero_column != 0) {
    show_zero_column_stop(matrix.copy.field_name(column_pass.zero_column));
    close_phase_tables(matrix, results);
    release_all();
    return false;
  }

  in_phase("co-occurrences", [&] { write_cooccurrences(results.cooccurrences, totals); });

  const bool cosines_wanted = prefix_equals(vcos, "Y");
  CosineReport report;
  if (cosines_wanted) {
    const CosineSums sums =
        in_phase("cosines", [&] { return fill_cosine_table(results.cosines, results.cooccurrences, matrix.copy); });
    report = {mean_of_all(sums, columns), mean_of_positive(sums), lower_bound(column_pass.ratios, rows),
              upper_bound(column_pass.ratios, rows)};
  }

  close_phase_tables(matrix, results);
  file_delete(files, "temp.dbf");
  in_phase("coocc.dat", [&] { write_network_file(files, "coocc.dbf", "coocc.dat", totals.sums); });
  if (cosines_wanted) {
    in_phase("cosine.dat", [&] { write_network_file(files, "cosine.dbf", "cosine.dat", totals.sums); });
    show_cosine_report(report);
    if (cosine_report != nullptr) *cosine_report = report;
  }
  release_all();
  return true;
}

}  // namespace wosnet
