/*
 * Sums, for each pair of columns, the products of their counts over the rows of a table. A layout
 * is resolved once per matrix; then each row is scanned for bytes that can make a count, its
 * non-zero cells are gathered in a reused vector, and these update the column sums, squares and
 * pair products together. When all rows are in, the pair products are written out as a symmetric
 * table. The totals must be made for the matrix's number of columns before the first row is added.
 */
#include "similarity/cooccurrence.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstddef>
#include <cstring>
#include <limits>

#include "console/console.h"
#include "console/progress.h"
#include "table/table_handle.h"

namespace wosnet {

// The pair table is a full square of 8-byte counts, so 1000 columns take 8,000,000 bytes. The size
// is widened before the multiplication so that the product is not computed in int.
OccurrenceTotals make_occurrence_totals(int columns) {
  OccurrenceTotals totals;
  totals.columns = columns;
  const auto size = static_cast<std::size_t>(columns);
  totals.sums.assign(size, 0);
  totals.squares.assign(size, 0);
  totals.pairs.assign(size * size, 0);
  return totals;
}

// With 3 columns, the cells (0, 2) and (2, 3) add 2 and 3 to the sums, 4 and 9 to the squares, and
// 6 to pairs[0 * 3 + 2]. Column numbers are not checked here: each must lie from 0 to columns - 1.
void add_document(OccurrenceTotals& totals, std::span<const Occurrence> cells) {
  const auto columns = static_cast<std::size_t>(totals.columns);
  for (std::size_t a = 0; a < cells.size(); ++a) {
    const auto i = static_cast<std::size_t>(cells[a].column);
    const std::int64_t x = cells[a].count;
    totals.sums[i] += x;
    totals.squares[i] += x * x;
    for (std::size_t b = a + 1; b < cells.size(); ++b) {
      const auto j = static_cast<std::size_t>(cells[b].column);
      // The smaller column picks the row of the square, so a pair lands in the same slot whichever
      // of its cells comes first.
      const std::size_t low = i < j ? i : j;
      const std::size_t high = i < j ? j : i;
      totals.pairs[low * columns + high] += x * cells[b].count;
    }
  }
}

// For i == j this reads the diagonal, which add_document leaves at 0; the sum of squares of a
// column is in `squares`.
std::int64_t cooccurrence(const OccurrenceTotals& totals, int i, int j) {
  const int low = i < j ? i : j;
  const int high = i < j ? j : i;
  return totals.pairs[static_cast<std::size_t>(low) * static_cast<std::size_t>(totals.columns) +
                      static_cast<std::size_t>(high)];
}

namespace {

// The occurrence matrix holds whole numbers; a cell that somehow holds a
// fraction counts with its nearest whole number.
std::int64_t whole_count(const Number& value) {
  return value.is_float ? std::llround(value.floating) : value.integer;
}

// Where in row[from, to) the first byte is that is neither a blank nor a
// zero, or `to`. Cells of blanks and zeros, nearly all of the matrix, read as
// the count 0 however they stand. ' ' and '0' differ only in bit 0x10,
// which the mask clears; eight bytes are looked at a time.
std::size_t first_count_byte(std::string_view row, std::size_t from, std::size_t to) {
  constexpr std::uint64_t kMask = 0xEFEFEFEFEFEFEFEFULL;
  constexpr std::uint64_t kBlanks = 0x2020202020202020ULL;
  std::size_t at = from;
  // The word test needs the row's first byte in the lowest bits. On other machines the byte loop
  // below does the whole range; here it does only the last bytes, fewer than eight.
  if constexpr (std::endian::native == std::endian::little) {
    for (; at + 8 <= to; at += 8) {
      std::uint64_t word = 0;
      std::memcpy(&word, row.data() + at, 8);
      const std::uint64_t differ = (word & kMask) ^ kBlanks;
      // With a '1' (0x31) as third byte after two blanks, the lowest differing bit is bit 16, and
      // 16 / 8 gives offset 2.
      if (differ != 0) return at + static_cast<std::size_t>(std::countr_zero(differ)) / 8;
    }
  }
  for (; at < to; ++at) {
    if ((static_cast<unsigned char>(row[at]) & 0xEFU) != 0x20U) return at;
  }
  return to;
}

// Marks a byte between `first` and `end` that belongs to no field.
constexpr std::uint32_t kNoCell = std::numeric_limits<std::uint32_t>::max();

}  // namespace

// Fields of width 4 at offsets 1 and 5 give first 1, end 9 and cell_at 0 0 0 0 1 1 1 1. Without
// fields, first and end stay 0 and a row scan finds nothing.
OccurrenceRowLayout::OccurrenceRowLayout(const TableHandle& matrix) : fields(RowLayout::of(matrix)) {
  const int count = fields.field_count();
  if (count == 0) return;
  first = fields.offset(FieldRef{1});
  end = first;
  for (int j = 1; j <= count; ++j) end = std::max(end, fields.offset(FieldRef{j}) + fields.width(FieldRef{j}));
  cell_at.assign(end - first, kNoCell);
  for (int j = 1; j <= count; ++j) {
    const std::size_t from = fields.offset(FieldRef{j});
    for (std::size_t at = std::max(from, first); at < from + fields.width(FieldRef{j}); ++at) {
      cell_at[at - first] = static_cast<std::uint32_t>(j - 1);
    }
  }
}

void add_current_row(const TableHandle& matrix, const OccurrenceRowLayout& layout, OccurrenceTotals& totals,
                     std::vector<Occurrence>& cells) {
  cells.clear();
  const std::string_view row = matrix.stored_row_view();
  // A row shorter than the layout is read only as far as it goes, which also keeps the substr
  // below within it.
  const std::size_t end = std::min(layout.end, row.size());
  const auto columns = static_cast<std::size_t>(totals.columns);
  // Only the cells that hold a byte other than a blank or a zero are read.
  for (std::size_t at = first_count_byte(row, std::min(layout.first, end), end); at < end;
       at = first_count_byte(row, at, end)) {
    const std::uint32_t cell = layout.cell_at[at - layout.first];
    if (cell == kNoCell) {
      ++at;
      continue;
    }
    const FieldRef field{static_cast<int>(cell) + 1};
    // The scan may stop in the middle of a cell, as at the 7 of "  07", so the number is read from
    // the cell's own start.
    const std::size_t from = layout.fields.offset(field);
    const std::int64_t count = whole_count(text_to_number(row.substr(from, std::min(layout.fields.width(field), end - from))));
    // A cell such as "0.0" stops the scan and still counts 0, so it is dropped here. A cell beyond
    // the totals' columns would index outside their vectors.
    if (count != 0 && cell < columns) cells.push_back({static_cast<int>(cell), count});
    // Going on behind the cell keeps its remaining digits from being taken as a second hit, so a
    // column enters `cells` at most once.
    at = from + layout.fields.width(field);
  }
  add_document(totals, cells);
}

// The table must already hold one row per column, because rows are visited and not appended. Each
// count is written twice, at (i, j) and at (j, i), from the same slot.
void write_cooccurrences(TableHandle& cooccurrences, const OccurrenceTotals& totals) {
  progress_total(totals.columns);
  for (int i = 0; i < totals.columns; ++i) {
    progress_step_block(i + 1);  // a whole row of counts a turn
    cooccurrences.go_to_row(i + 1);
    for (int j = 0; j < totals.columns; ++j) {
      if (i == j) continue;
      cooccurrences.write_field(FieldRef{j + 1}, integer_number(cooccurrence(totals, i, j)));
    }
  }
}

void show_zero_column_stop(std::string_view field_name) {
  clear_screen();
  put_text(10, 5, "The sumtotal of one of the variables (columns) adds up to zero. ");
  put_text(11, 5, "This can generate problems in the analysis; ");
  put_text(12, 5, "the program execution is therefore interrupted ");
  put_text(13, 5, "and the results will be incomplete. ");
  put_text(16, 5, Text("The problem is generated by the variable named ") + Text(field_name));
  put_text(17, 5, "Please, return after correction of the problem in the input file. ");
  clear_row_part(22, 5);
  put_text(22, 5, "");
  key_wait();
}

}  // namespace wosnet
