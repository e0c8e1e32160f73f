// Cosine similarities between the city columns, their two means, and the
// range of cosines at which Pearson's correlation between two columns is
// zero: u(i) x u(j) / N over the pairs of cities, with u(j) = s(j) / sqrt(q(j)).
//
// All values are Numbers computed by the value rules, so quotients, roots and
// divisions by zero behave as everywhere else in the run.
#pragma once

#include <cstdint>
#include <string_view>

#include "table/value.h"

namespace wosnet {

class TableHandle;

// u(j) = s(j) / square_root(q(j)).
Number column_ratio(const Number& sum, const Number& squares);

// The two largest and the two smallest ratios seen, in column order: the
// first column fills largest_1 and smallest_1, the second largest_2 and
// smallest_2; each later one replaces the smaller of the largest pair when
// above it (largest_1 on a tie) and the larger of the smallest pair when below
// it (smallest_2 on a tie).
struct RatioRange {
  int columns_seen = 0;
  Number largest_1 = integer_number(0);
  Number largest_2 = integer_number(0);
  Number smallest_1 = integer_number(0);
  Number smallest_2 = integer_number(0);
};
void add_column_ratio(RatioRange& range, const Number& ratio);
// largest_1 x largest_2 / rows, and smallest_1 x smallest_2 / rows (0 for no rows).
Number upper_bound(const RatioRange& range, std::int64_t rows);
Number lower_bound(const RatioRange& range, std::int64_t rows);

// a / square_root(qi x qj), or the integer 0 unless both qi and qj are above 0.
Number cosine_of(const Number& cooccurrence, const Number& squares_i, const Number& squares_j);

// Sums over the ordered pairs of cities of the unrounded cosines.
struct CosineSums {
  Number all = integer_number(0);
  Number positive = integer_number(0);
  std::int64_t positive_count = 0;
};
void add_cosine(CosineSums& sums, const Number& cosine);
// sum of all / (n x (n - 1)); sum of the positive ones / their count.
Number mean_of_all(const CosineSums& sums, std::int64_t columns);
Number mean_of_positive(const CosineSums& sums);

struct CosineReport {
  Number mean_of_all;
  Number mean_of_positive;
  Number lower_bound;
  Number upper_bound;
};

// A number as the report shows it: width 6 with 3 decimals, leading blanks removed.
Text report_number(const Number& value);

// --- On the tables and the screen ---------------------------------------------

// Fills cosine.dbf from coocc.dbf and the sums-of-squares row (the last) of
// matrix2.dbf; returns the sums.
CosineSums fill_cosine_table(TableHandle& cosines, TableHandle& cooccurrences, TableHandle& matrix2);

// Clears the screen and shows the two means, the range and the citation;
// leaves the cursor at row 16, column 5.
void show_cosine_report(const CosineReport& report);

}  // namespace wosnet
