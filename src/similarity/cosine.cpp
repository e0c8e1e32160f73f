/*
 * Computes two things from the column sums, sums of squares and co-occurrences: the range of
 * cosines at which Pearson's r is zero, and the cosine table with its means. The range grows from
 * one ratio per column, while the table is filled row by row and its cosines are summed on the
 * way. The sums of squares must stand in the last row of matrix2.dbf before the table is filled.
 */
#include "similarity/cosine.h"

#include <cstddef>
#include <vector>

#include "console/console.h"
#include "console/progress.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

bool is_above_zero(const Number& value) { return compare_numbers(value, integer_number(0)) > 0; }

// The larger of two numbers; the second when they are equal.
const Number& larger_of(const Number& a, const Number& b) { return compare_numbers(a, b) > 0 ? a : b; }

}  // namespace

// Counts of 1, 2 and 2 have the sum 5 and the squares 9, which gives 5 / 3.
Number column_ratio(const Number& sum, const Number& squares) { return divide(sum, square_root(squares)); }

// Ratios 3, 5 and 4 in this order: the first two fill both pairs with 3 and 5. Then 4 is above 3
// and replaces it in largest_1, and it is below 5 and replaces it in smallest_2, leaving 4 and 5
// as the largest and 3 and 4 as the smallest.
void add_column_ratio(RatioRange& range, const Number& ratio) {
  ++range.columns_seen;
  if (range.columns_seen == 1) {
    range.largest_1 = ratio;
    range.smallest_1 = ratio;
    return;
  }
  if (range.columns_seen == 2) {
    range.largest_2 = ratio;
    range.smallest_2 = ratio;
    return;
  }
  const Number smaller_largest = smaller_of(range.largest_1, range.largest_2);
  if (compare_numbers(ratio, smaller_largest) > 0) {
    if (compare_numbers(range.largest_1, smaller_largest) == 0) {
      range.largest_1 = ratio;
    } else {
      range.largest_2 = ratio;
    }
  }
  if (compare_numbers(ratio, larger_of(range.smallest_1, range.smallest_2)) < 0) {
    // When smallest_1 is the smaller of the two, smallest_2 is the one to give up.
    if (compare_numbers(range.smallest_1, smaller_of(range.smallest_1, range.smallest_2)) == 0) {
      range.smallest_2 = ratio;
    } else {
      range.smallest_1 = ratio;
    }
  }
}

// Ratios of counts are not negative, so the product for two different columns lies between those
// of the two smallest and the two largest ratios. With a single column the second slots are still
// 0, and so are both bounds.
Number upper_bound(const RatioRange& range, std::int64_t rows) {
  return divide(multiply(range.largest_1, range.largest_2), integer_number(rows));
}

Number lower_bound(const RatioRange& range, std::int64_t rows) {
  return divide(multiply(range.smallest_1, range.smallest_2), integer_number(rows));
}

// A co-occurrence of 6 with squares 4 and 9 gives 6 / square_root(36) = 1. The test keeps a zero
// root from becoming the divisor.
Number cosine_of(const Number& cooccurrence, const Number& squares_i, const Number& squares_j) {
  if (!is_above_zero(squares_i) || !is_above_zero(squares_j)) return integer_number(0);
  return divide(cooccurrence, square_root(multiply(squares_i, squares_j)));
}

void add_cosine(CosineSums& sums, const Number& cosine) {
  sums.all = add(sums.all, cosine);
  if (is_above_zero(cosine)) {
    sums.positive = add(sums.positive, cosine);
    ++sums.positive_count;
  }
}

// Three columns make 3 x 2 = 6 ordered pairs. Each pair of cities enters the sum twice with the
// same cosine, so this is also the mean of the lower triangle that the report names.
Number mean_of_all(const CosineSums& sums, std::int64_t columns) {
  return divide(sums.all, multiply(integer_number(columns), integer_number(columns - 1)));
}

Number mean_of_positive(const CosineSums& sums) {
  return divide(sums.positive, integer_number(sums.positive_count));
}

// 0.5 is written as " 0.500" and shown as "0.500".
Text report_number(const Number& value) { return trim_left(number_to_text(value, 6, 3)); }

CosineSums fill_cosine_table(TableHandle& cosines, TableHandle& cooccurrences, TableHandle& matrix2) {
  const int columns = cooccurrences.field_count();
  matrix2.go_bottom();  // the sums-of-squares row
  std::vector<Number> squares;
  squares.reserve(static_cast<std::size_t>(columns));
  // Read once into memory, since each of these values is needed for a whole row and a whole column
  // of cosines.
  for (int j = 1; j <= columns; ++j) squares.push_back(matrix2.read_number(FieldRef{j}));

  CosineSums sums;
  std::vector<Number> row_cosines(static_cast<std::size_t>(columns));
  progress_total(columns);
  for (int i = 1; i <= columns; ++i) {
    progress_step_block(i);  // a whole row of cosines a turn
    cooccurrences.go_to_row(i);
    for (int j = 1; j <= columns; ++j) {
      const auto at_j = static_cast<std::size_t>(j - 1);
      Number cosine =
          cosine_of(cooccurrences.read_number(FieldRef{j}), squares[static_cast<std::size_t>(i - 1)], squares[at_j]);
      // The sum takes the cosine before it is stored, because a field of cosine.dbf keeps only 6
      // decimals. The diagonal of coocc.dbf is blank and counts as 0, so it adds nothing.
      add_cosine(sums, cosine);
      if (i == j) cosine = integer_number(0);
      row_cosines[at_j] = cosine;
    }
    cosines.go_to_row(i);
    for (int j = 1; j <= columns; ++j) cosines.write_field(FieldRef{j}, row_cosines[static_cast<std::size_t>(j - 1)]);
  }
  return sums;
}

void show_cosine_report(const CosineReport& report) {
  clear_screen();
  put_text(10, 5, "The mean of the cosine of the lower triangle is  :  " + report_number(report.mean_of_all));
  put_text(11, 5, "but when the zeros are not included (cosine > 0) :  " + report_number(report.mean_of_positive));
  put_text(13, 5,
           "Pearson's r = 0 for  " + report_number(report.lower_bound) + " < cosine < " +
               report_number(report.upper_bound));
  put_text(14, 5, "(Orvel & Kastrenholm, JASIST, 2009.) ");
  clear_row_part(16, 5);
  put_text(16, 5, "");
}

}  // namespace wosnet
