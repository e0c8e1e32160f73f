#include "report/network_layout.h"

#include <gtest/gtest.h>

#include <cmath>

namespace wosnet {
namespace {

double distance(const LayoutPoint& a, const LayoutPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Two groups of five cities, tightly linked inside, one weak link between,
// and two cities without a link.
std::vector<LayoutEdge> two_groups() {
  std::vector<LayoutEdge> edges;
  for (int group = 0; group < 2; ++group) {
    for (int i = 0; i < 5; ++i) {
      for (int j = i + 1; j < 5; ++j) edges.push_back({group * 5 + i, group * 5 + j, 10.0});
    }
  }
  edges.push_back({0, 5, 1.0});
  return edges;
}

TEST(ForceDirectedLayout, SameNetworkSamePositions) {
  const auto first = force_directed_layout(12, two_groups());
  const auto second = force_directed_layout(12, two_groups());
  ASSERT_EQ(first.size(), 12u);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, second[i].x);
    EXPECT_EQ(first[i].y, second[i].y);
  }
}

TEST(ForceDirectedLayout, KeepsEveryCityInTheSquareAndLinkedCitiesTogether) {
  const auto points = force_directed_layout(12, two_groups());
  for (const LayoutPoint& point : points) {
    EXPECT_GE(point.x, 0.0);
    EXPECT_LE(point.x, 1.0);
    EXPECT_GE(point.y, 0.0);
    EXPECT_LE(point.y, 1.0);
  }
  double inside = 0, across = 0;
  for (int i = 1; i < 5; ++i) {
    inside += distance(points[1], points[static_cast<std::size_t>(i == 1 ? 2 : i)]);
    across += distance(points[1], points[static_cast<std::size_t>(5 + i)]);
  }
  EXPECT_LT(inside, across);
}

TEST(ForceDirectedLayout, SmallAndEmptyNetworks) {
  EXPECT_TRUE(force_directed_layout(0, {}).empty());
  ASSERT_EQ(force_directed_layout(1, {}).size(), 1u);
  const auto unlinked = force_directed_layout(3, {});
  ASSERT_EQ(unlinked.size(), 3u);
  EXPECT_GT(distance(unlinked[0], unlinked[1]), 0.0);
}

}  // namespace
}  // namespace wosnet
