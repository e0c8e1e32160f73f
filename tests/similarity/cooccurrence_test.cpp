#include "similarity/cooccurrence.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstddef>
#include <random>
#include <vector>

namespace wosnet {
namespace {

using Dense = std::vector<std::vector<std::int64_t>>;

OccurrenceTotals totals_of(int columns, const Dense& rows) {
  OccurrenceTotals totals = make_occurrence_totals(columns);
  for (const auto& row : rows) {
    std::vector<Occurrence> cells;
    for (int j = 0; j < columns; ++j) {
      if (row[static_cast<std::size_t>(j)] != 0) cells.push_back({j, row[static_cast<std::size_t>(j)]});
    }
    add_document(totals, cells);
  }
  return totals;
}

// co(i, j) as the sum over the documents of x(d, i) * x(d, j).
std::int64_t literal_cooccurrence(const Dense& rows, int i, int j) {
  std::int64_t sum = 0;
  for (const auto& row : rows) sum += row[static_cast<std::size_t>(i)] * row[static_cast<std::size_t>(j)];
  return sum;
}

struct CountCase {
  const char* name;
  int columns;
  Dense rows;
  Dense expected_pairs;  // full matrix; the diagonal is not looked at
  std::vector<std::int64_t> sums;
  std::vector<std::int64_t> squares;
};

TEST(Cooccurrence, CountsPairsSumsAndSquaresOfTheDocuments) {
  const std::vector<CountCase> cases = {
      {"three cities, each pair shares one document",
       3,
       {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}},
       {{0, 1, 1}, {1, 0, 1}, {1, 1, 0}},
       {2, 2, 2},
       {2, 2, 2}},
      {"a city in two addresses of one document counts twice",
       3,
       {{2, 1, 3}, {0, 1, 0}},
       {{0, 2, 6}, {2, 0, 3}, {6, 3, 0}},
       {2, 2, 3},
       {4, 2, 9}},
      {"cities that never share a document", 2, {{1, 0}, {0, 1}, {0, 0}}, {{0, 0}, {0, 0}}, {1, 1}, {1, 1}},
      {"identical columns", 2, {{1, 1}, {0, 0}, {1, 1}}, {{0, 2}, {2, 0}}, {2, 2}, {2, 2}},
      {"one city", 1, {{1}, {3}}, {{0}}, {4}, {10}},
      {"no documents", 2, {}, {{0, 0}, {0, 0}}, {0, 0}, {0, 0}},
  };
  for (const CountCase& c : cases) {
    SCOPED_TRACE(c.name);
    const OccurrenceTotals totals = totals_of(c.columns, c.rows);
    EXPECT_EQ(totals.sums, c.sums);
    EXPECT_EQ(totals.squares, c.squares);
    for (int i = 0; i < c.columns; ++i) {
      for (int j = 0; j < c.columns; ++j) {
        if (i == j) continue;
        EXPECT_EQ(cooccurrence(totals, i, j),
                  c.expected_pairs[static_cast<std::size_t>(i)][static_cast<std::size_t>(j)])
            << "pair " << i << "," << j;
      }
    }
  }
}

TEST(Cooccurrence, EqualsTheProductOfTheMatrixWithItselfOnRandomSparseDocuments) {
  std::mt19937 random(20240611);
  const int columns = 37;
  Dense rows(400, std::vector<std::int64_t>(columns, 0));
  for (auto& row : rows) {
    const int cities = static_cast<int>(random() % 6);
    for (int k = 0; k < cities; ++k) row[random() % columns] += 1 + static_cast<std::int64_t>(random() % 3);
  }
  const OccurrenceTotals totals = totals_of(columns, rows);
  for (int i = 0; i < columns; ++i) {
    EXPECT_EQ(totals.squares[static_cast<std::size_t>(i)], literal_cooccurrence(rows, i, i));
    for (int j = 0; j < columns; ++j) {
      if (i == j) continue;
      ASSERT_EQ(cooccurrence(totals, i, j), literal_cooccurrence(rows, i, j)) << i << "," << j;
    }
  }
}

}  // namespace
}  // namespace wosnet
