// Co-occurrence counts of the city columns of the occurrence matrix, with the
// column sums and sums of squares, gathered in one pass over its rows.
//
// Each document adds only the pairs of cities it mentions, so the work grows
// with the cells that are not zero, not with the number of city pairs times
// the number of documents.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

#include "table/row_layout.h"
#include "table/value.h"

namespace wosnet {

// One cell of a document's row that is not zero; column counts from 0.
struct Occurrence {
  int column = 0;
  std::int64_t count = 0;
};

struct OccurrenceTotals {
  int columns = 0;
  std::vector<std::int64_t> sums;     // s(j): the sum of column j
  std::vector<std::int64_t> squares;  // q(j): the sum of the squares of column j
  // co(i, j) for i < j at i * columns + j; the other half stays unused.
  std::vector<std::int64_t> pairs;
};

OccurrenceTotals make_occurrence_totals(int columns);
// Adds one document: its cells that are not zero, each column at most once.
void add_document(OccurrenceTotals& totals, std::span<const Occurrence> cells);
// co(i, j) for two distinct columns (from 0), in either order.
std::int64_t cooccurrence(const OccurrenceTotals& totals, int i, int j);

// --- On the tables -----------------------------------------------------------

// Where the counts lie in the rows of the occurrence matrix (every field a
// count): resolved once for all of its rows.
struct OccurrenceRowLayout {
  explicit OccurrenceRowLayout(const TableHandle& matrix);
  RowLayout fields;
  std::size_t first = 0;  // the bytes of all the cells: [first, end)
  std::size_t end = 0;
  std::vector<std::uint32_t> cell_at;  // the cell (from 0) of each of those bytes
};

// Adds the current row of the occurrence matrix (as many fields as the
// totals have columns) as one document; `cells` is scratch space kept
// between rows.
void add_current_row(const TableHandle& matrix, const OccurrenceRowLayout& layout, OccurrenceTotals& totals,
                     std::vector<Occurrence>& cells);

// Fills coocc.dbf (one blank row per column): row i, field j gets co(i, j)
// for every i != j in row and field order; the diagonal stays blank.
void write_cooccurrences(TableHandle& cooccurrences, const OccurrenceTotals& totals);

// The screen of the zero-column stop, naming the field, and its key wait.
void show_zero_column_stop(std::string_view field_name);

}  // namespace wosnet
