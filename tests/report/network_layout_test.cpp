#include "report/network_layout.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>

#include "support/scratch.h"

namespace wosnet {
namespace {

double distance(const LayoutPoint& a, const LayoutPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// Two groups of five cities, tightly linked inside, one weak link between,
// and two cities without a link.
// Two linked pairs, for the cases that need any network.
std::vector<LayoutEdge> two_groups_of(int vertices) {
  std::vector<LayoutEdge> edges;
  for (int i = 0; i + 1 < vertices; i += 2) edges.push_back({i, i + 1, 1.0});
  return edges;
}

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

// The layout of the module beside this test program, as the report gets it.
std::vector<LayoutPoint> drawn(int vertex_count, const std::vector<LayoutEdge>& edges) {
  NetworkLayout layout = force_directed_layout(vertex_count, edges);
  EXPECT_EQ(layout.circle_reason, "");
  return std::move(layout.points);
}

TEST(ForceDirectedLayout, SameNetworkSamePositions) {
  const auto first = drawn(12, two_groups());
  const auto second = drawn(12, two_groups());
  ASSERT_EQ(first.size(), 12u);
  for (std::size_t i = 0; i < first.size(); ++i) {
    EXPECT_EQ(first[i].x, second[i].x);
    EXPECT_EQ(first[i].y, second[i].y);
  }
}

TEST(ForceDirectedLayout, KeepsEveryCityInTheSquareAndLinkedCitiesTogether) {
  const auto points = drawn(12, two_groups());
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
  EXPECT_TRUE(drawn(0, {}).empty());
  ASSERT_EQ(drawn(1, {}).size(), 1u);
  const auto unlinked = drawn(3, {});
  ASSERT_EQ(unlinked.size(), 3u);
  EXPECT_GT(distance(unlinked[0], unlinked[1]), 0.0);
}

TEST(ForceDirectedLayout, ModuleThatCannotBeLoadedGivesTheCircleAndSaysWhy) {
  testing::ScratchFolder folder;
  const std::string not_a_module = (folder.path() / "libwosnet_layout.so").string();
  testing::write_bytes(not_a_module, "not a shared object\n");
  for (const std::string& path : {(folder.path() / "missing" / "libwosnet_layout.so").string(), not_a_module}) {
    const NetworkLayout layout = force_directed_layout_with(path, 4, two_groups_of(4));
    EXPECT_NE(layout.circle_reason.find("the layout module could not be loaded (" + path + ": "),
              std::string::npos) << layout.circle_reason;
    ASSERT_EQ(layout.points.size(), 4u);
    for (const LayoutPoint& point : layout.points) EXPECT_NEAR(distance(point, {0.5, 0.5}), 0.5, 1e-9);
  }
}

TEST(ForceDirectedLayout, ModuleIsFoundFromTheProgramsOwnFolder) {
  const std::filesystem::path module = layout_module_path();
  EXPECT_EQ(module.filename(), "libwosnet_layout.so");
  EXPECT_TRUE(std::filesystem::is_regular_file(module)) << module;
}

}  // namespace
}  // namespace wosnet
