#include "report/network_layout.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <map>
#include <random>
#include <string>
#include <utility>

#include "report/report_html.h"
#include "support/scratch.h"
#include "table/file_io.h"

namespace wosnet {
namespace {

double distance(const LayoutPoint& a, const LayoutPoint& b) { return std::hypot(a.x - b.x, a.y - b.y); }

// The cities linked in pairs (0 with 1, 2 with 3, ...), for the cases that
// need any network.
std::vector<LayoutEdge> linked_pairs(int vertices) {
  std::vector<LayoutEdge> edges;
  for (int i = 0; i + 1 < vertices; i += 2) edges.push_back({i, i + 1, 1.0});
  return edges;
}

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

// The layout of the module beside this test program, as the report gets it.
std::vector<LayoutPoint> drawn(int vertex_count, const std::vector<LayoutEdge>& edges) {
  NetworkLayout layout = force_directed_layout(operating_system_files(), vertex_count, edges);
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
    const NetworkLayout layout = force_directed_layout_with(path, 4, linked_pairs(4));
    EXPECT_NE(layout.circle_reason.find("the layout module could not be loaded (" + path + ": "),
              std::string::npos) << layout.circle_reason;
    ASSERT_EQ(layout.points.size(), 4u);
    for (const LayoutPoint& point : layout.points) EXPECT_NEAR(distance(point, {0.5, 0.5}), 0.5, 1e-9);
  }
}

TEST(ForceDirectedLayout, ModuleIsFoundFromTheProgramsOwnFolder) {
  const std::filesystem::path module = layout_module_path(operating_system_files());
  EXPECT_EQ(module.filename(), "libwosnet_layout.so");
  EXPECT_TRUE(std::filesystem::is_regular_file(module)) << module;
}

// A large network as the shared exports joined make it (about 900 cities):
// several studies, each with cities of its own chosen with a heavy tail (a
// few carry most addresses), 1 to 6 per document and now and then one of
// another study's; and small groups that work only among themselves. A
// dense core of large cities, satellites, separate groups and lone cities
// arise as in the real exports.
struct StudyNetwork {
  std::vector<std::int64_t> addresses;  // per vertex
  std::vector<LayoutEdge> edges;        // weight: the pair's co-occurrence
};

StudyNetwork generated_study() {
  std::mt19937 random(20250601);
  auto uniform = [&random] { return static_cast<double>(random()) / 4294967296.0; };
  constexpr int kCities = 1400;
  constexpr int kStudies = 12;
  // City c belongs to study c % kStudies; its weight falls with its rank c.
  std::vector<std::vector<double>> cumulative(kStudies + 1);
  std::vector<double> total(kStudies + 1, 0.0);
  for (int c = 0; c < kCities; ++c) {
    const double weight = std::pow(c + 1.0, -1.1);
    for (int study : {c % kStudies, kStudies}) cumulative[static_cast<std::size_t>(study)].push_back(total[static_cast<std::size_t>(study)] += weight);
  }
  auto city_of = [&](int study) {
    const auto& sums = cumulative[static_cast<std::size_t>(study)];
    const auto rank = std::upper_bound(sums.begin(), sums.end(), uniform() * total[static_cast<std::size_t>(study)]) - sums.begin();
    return study == kStudies ? static_cast<int>(rank) : static_cast<int>(rank) * kStudies + study;
  };
  std::vector<std::int64_t> count(kCities, 0);
  std::map<std::pair<int, int>, std::int64_t> pairs;
  for (int document = 0; document < 2600; ++document) {
    std::vector<int> named;
    // Every eighth document comes from one of 60 groups of four cities.
    const bool in_a_group = document % 8 == 0;
    const int study = static_cast<int>(uniform() * kStudies);
    const int wanted = 1 + static_cast<int>(uniform() * uniform() * (in_a_group ? 4.0 : 6.0));
    while (static_cast<int>(named.size()) < wanted) {
      const int next = in_a_group ? kCities - 4 * (document / 8 % 60 + 1) + static_cast<int>(uniform() * 4.0)
                                  : city_of(uniform() < 0.85 ? study : kStudies);
      if (std::find(named.begin(), named.end(), next) == named.end()) named.push_back(next);
    }
    for (std::size_t i = 0; i < named.size(); ++i) {
      ++count[static_cast<std::size_t>(named[i])];
      for (std::size_t j = i + 1; j < named.size(); ++j) ++pairs[std::minmax(named[i], named[j])];
    }
  }
  StudyNetwork network;
  std::vector<int> vertex(kCities, -1);
  for (int c = 0; c < kCities; ++c) {
    if (count[static_cast<std::size_t>(c)] == 0) continue;
    vertex[static_cast<std::size_t>(c)] = static_cast<int>(network.addresses.size());
    network.addresses.push_back(count[static_cast<std::size_t>(c)]);
  }
  for (const auto& [pair, together] : pairs) {
    network.edges.push_back({vertex[static_cast<std::size_t>(pair.first)], vertex[static_cast<std::size_t>(pair.second)],
                             static_cast<double>(together)});
  }
  return network;
}

std::vector<int> largest_first(const StudyNetwork& network, std::size_t how_many) {
  std::vector<int> order(network.addresses.size());
  for (std::size_t i = 0; i < order.size(); ++i) order[i] = static_cast<int>(i);
  std::stable_sort(order.begin(), order.end(), [&](int a, int b) {
    return network.addresses[static_cast<std::size_t>(a)] > network.addresses[static_cast<std::size_t>(b)];
  });
  order.resize(std::min(how_many, order.size()));
  return order;
}

TEST(ForceDirectedLayout, LargeNetworkSpreadsItsLargestCitiesOverHalfTheDrawing) {
  const StudyNetwork network = generated_study();
  ASSERT_GT(network.addresses.size(), 850u);
  ASSERT_LT(network.addresses.size(), 1000u);
  ASSERT_GT(network.edges.size(), 2000u);
  const auto points = drawn(static_cast<int>(network.addresses.size()), network.edges);
  std::vector<double> x;
  for (int city : largest_first(network, 100)) x.push_back(points[static_cast<std::size_t>(city)].x);
  std::sort(x.begin(), x.end());
  // The middle 90 of the 100 largest; the layout's square is drawn 940 px
  // wide in the 1000 px of the drawing.
  EXPECT_GE((x[94] - x[5]) * 940.0, 500.0);
}

TEST(ForceDirectedLayout, LargeNetworkLeavesRoomToNameItsLargestCities) {
  const StudyNetwork network = generated_study();
  ReportFacts facts;
  for (std::size_t i = 0; i < network.addresses.size(); ++i) {
    facts.cities.push_back({"City" + std::to_string(i) + ", Country", network.addresses[i], "Country"});
  }
  for (const LayoutEdge& edge : network.edges) {
    facts.pairs.push_back({edge.one, edge.other, static_cast<std::int64_t>(edge.weight), 0.0});
  }
  const NetworkLayout layout =
      force_directed_layout(operating_system_files(), static_cast<int>(network.addresses.size()), network.edges);
  ASSERT_EQ(layout.circle_reason, "");
  // The lone cities and small groups far out are drawn nearer, and the page says so.
  EXPECT_TRUE(layout.far_cities_moved_inwards);
  const std::string page =
      render_report(facts, layout.points, layout.circle_reason, {}, layout.far_cities_moved_inwards);
  EXPECT_NE(page.find("are drawn nearer the edge than to scale"), std::string::npos);
  int named = 0;
  for (int city : largest_first(network, 100)) {
    named += page.find(">City" + std::to_string(city) + ", Country</text>") != std::string::npos ? 1 : 0;
  }
  // Names are drawn only where they overlap no other name.
  EXPECT_GE(named, 60);
}

}  // namespace
}  // namespace wosnet
