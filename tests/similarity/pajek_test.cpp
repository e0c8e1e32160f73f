#include "similarity/pajek.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <vector>

namespace wosnet {
namespace {

class PajekLines : public ::testing::Test {
 protected:
  void SetUp() override { set_decimals_setting(6); }
  void TearDown() override { set_decimals_setting(2); }
};

Text padded(std::string_view label) { return Text(label) + blanks(50 - text_length(label)); }

TEST_F(PajekLines, VerticesLineCountsInDigits) {
  EXPECT_EQ(vertices_line(3), "*Vertices 3");
  EXPECT_EQ(vertices_line(1023), "*Vertices 1023");
  EXPECT_EQ(kMatrixLine, "*Matrix ");
}

TEST_F(PajekLines, VertexLineCarriesTheLabelAndTheLogarithmOfTheOccurrences) {
  struct Case {
    std::int64_t number;
    std::string_view label;
    std::int64_t sum;
    const char* line;
  };
  const std::vector<Case> cases = {
      {1, "Amsterdam, Netherlands", 2, "1 \"Amsterdam, Netherlands\" 0.0 0.0 0.0  x_fact 0.693147 y_fact 0.693147"},
      {2, "Leiden, Netherlands", 1, "2 \"Leiden, Netherlands\" 0.0 0.0 0.0  x_fact 0.000000 y_fact 0.000000"},
      {10, "Paris, France", 10, "10 \"Paris, France\" 0.0 0.0 0.0  x_fact 2.302585 y_fact 2.302585"},
      {4, "Say \"Hi\", Utopia", 5, "4 \"Say 'Hi', Utopia\" 0.0 0.0 0.0  x_fact 1.609438 y_fact 1.609438"},
      {5, "Z\xfcrich, Switzerland", 3, "5 \"Z\xfcrich, Switzerland\" 0.0 0.0 0.0  x_fact 1.098612 y_fact 1.098612"},
      // Control bytes would split the line: each is a blank.
      {6, "Ro\rme, Italy", 1, "6 \"Ro me, Italy\" 0.0 0.0 0.0  x_fact 0.000000 y_fact 0.000000"},
      {7, "Pa\tris\x01, Fr\nance\x1b\x7f", 1, "7 \"Pa ris , Fr ance\" 0.0 0.0 0.0  x_fact 0.000000 y_fact 0.000000"},
      // A backslash before the closing quote would escape it for some readers.
      {8, "Lyon\\, France\\", 1, "8 \"Lyon/, France/\" 0.0 0.0 0.0  x_fact 0.000000 y_fact 0.000000"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(vertex_line(c.number, padded(c.label), integer_number(c.sum)), c.line);
  }
}

TEST_F(PajekLines, MatrixLineWritesEveryCellTrimmedAndFollowedByABlank) {
  // cells as read from an N 6 field and from an N 10 field with 6 decimals
  const std::vector<Number> counts = {integer_number(0, 6), integer_number(3, 6), integer_number(123456, 6)};
  EXPECT_EQ(matrix_line(counts), "0 3 123456 ");
  const std::vector<Number> cosines = {float_number(0.0, 3, 6), float_number(0.5, 3, 6), float_number(1.0, 3, 6)};
  EXPECT_EQ(matrix_line(cosines), "0.000000 0.500000 1.000000 ");
  EXPECT_EQ(matrix_line(std::vector<Number>{integer_number(0, 6)}), "0 ");
}

}  // namespace
}  // namespace wosnet
