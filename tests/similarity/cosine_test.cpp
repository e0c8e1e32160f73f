#include "similarity/cosine.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cmath>
#include <vector>

namespace wosnet {
namespace {

class CosineArithmetic : public ::testing::Test {
 protected:
  void SetUp() override { set_decimals_setting(6); }
  void TearDown() override { set_decimals_setting(2); }
};

Number whole(std::int64_t value) { return integer_number(value); }
// q(j) as the column pass hands it on: a floating value with 6 decimals.
Number squares(std::int64_t value) { return float_number(static_cast<double>(value), 10, 6); }

struct RangeCase {
  const char* name;
  std::vector<std::int64_t> sums;
  std::vector<std::int64_t> squares;
  std::int64_t rows;
  const char* lower;
  const char* upper;
};

TEST_F(CosineArithmetic, RangeOfZeroCorrelationFromTheColumnRatios) {
  const std::vector<RangeCase> cases = {
      // every ratio is sqrt(2): 2 / 3 both ways
      {"three rows, three cities", {2, 2, 2}, {2, 2, 2}, 3, "0.667", "0.667"},
      // ratios 1, 3, 2: smallest pair 1 and 2, largest 3 and 2
      {"nine rows", {1, 9, 4}, {1, 9, 4}, 9, "0.222", "0.667"},
      {"one city", {3}, {9}, 5, "0.000", "0.000"},
      // ratios 2 and 1: both bounds are their product over N
      {"two cities", {4, 1}, {4, 1}, 4, "0.500", "0.500"},
      // ratios 5, 1, 4, 2, 3: largest 5 x 4, smallest 1 x 2
      {"later columns replace the right ones", {25, 1, 16, 4, 9}, {25, 1, 16, 4, 9}, 10, "0.200", "2.000"},
      // ratios 2, 2, 3, 1: ties keep the rules' choice, values 3 x 2 and 1 x 2
      {"ties", {4, 4, 9, 1}, {4, 4, 9, 1}, 6, "0.333", "1.000"},
      {"no rows", {0, 0}, {0, 0}, 0, "0.000", "0.000"},
  };
  for (const RangeCase& c : cases) {
    SCOPED_TRACE(c.name);
    RatioRange range;
    for (std::size_t j = 0; j < c.sums.size(); ++j) {
      add_column_ratio(range, column_ratio(whole(c.sums[j]), squares(c.squares[j])));
    }
    EXPECT_EQ(report_number(lower_bound(range, c.rows)), c.lower);
    EXPECT_EQ(report_number(upper_bound(range, c.rows)), c.upper);
  }
}

TEST_F(CosineArithmetic, ColumnRatioIsTheSumOverTheRootOfTheSquares) {
  EXPECT_DOUBLE_EQ(column_ratio(whole(2), squares(2)).as_double(), std::sqrt(2.0));
  const Number ratio = column_ratio(whole(9), squares(9));
  EXPECT_DOUBLE_EQ(ratio.as_double(), 3.0);
  EXPECT_EQ(ratio.decimals, 6);
}

TEST_F(CosineArithmetic, CosineOfTwoColumns) {
  EXPECT_EQ(number_to_text(cosine_of(whole(1), whole(2), whole(2)), 10, 6), "  0.500000");
  EXPECT_EQ(number_to_text(cosine_of(whole(2), whole(2), whole(2)), 10, 6), "  1.000000");
  EXPECT_EQ(number_to_text(cosine_of(whole(0), whole(3), whole(5)), 10, 6), "  0.000000");
  EXPECT_EQ(number_to_text(cosine_of(whole(1), whole(3), whole(5)), 10, 6), "  0.258199");
  // a column without squares gives 0, not a division by zero
  const Number without = cosine_of(whole(4), whole(0), whole(5));
  EXPECT_FALSE(without.is_float);
  EXPECT_EQ(without.integer, 0);
}

TEST_F(CosineArithmetic, MeansOfAllAndOfThePositiveCells) {
  CosineSums sums;
  // a 3 x 3 matrix, ordered pairs and the diagonal (which adds 0)
  const std::vector<double> cells = {0, 0.5, 0, 0.5, 0, 0.25, 0, 0.25, 0};
  for (double cell : cells) add_cosine(sums, float_number(cell, 10, 6));
  EXPECT_EQ(sums.positive_count, 4);
  EXPECT_EQ(report_number(mean_of_all(sums, 3)), "0.250");
  EXPECT_EQ(report_number(mean_of_positive(sums)), "0.375");
}

TEST_F(CosineArithmetic, MeansWithoutPairsOrWithoutPositiveCellsAreZero) {
  CosineSums one_city;
  add_cosine(one_city, whole(0));
  EXPECT_EQ(report_number(mean_of_all(one_city, 1)), "0.000");
  EXPECT_EQ(report_number(mean_of_positive(one_city)), "0.000");
}

TEST_F(CosineArithmetic, ReportNumbersHaveThreeDecimalsAndNoLeadingBlanks) {
  EXPECT_EQ(report_number(float_number(0.5, 10, 6)), "0.500");
  EXPECT_EQ(report_number(float_number(2.0 / 3.0, 10, 6)), "0.667");
  EXPECT_EQ(report_number(float_number(0.0005, 10, 6)), "0.001");
  EXPECT_EQ(report_number(whole(0)), "0.000");
  EXPECT_EQ(report_number(float_number(12.25, 10, 6)), "12.250");
}

}  // namespace
}  // namespace wosnet
