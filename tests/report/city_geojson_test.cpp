#include "report/city_geojson.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "report/places_fixture.h"
#include "report/report.h"
#include "report/vosviewer_files.h"
#include "support/scratch.h"
#include "table/file_io.h"
#include "table/memory_file_system.h"

namespace wosnet {
namespace {

class PlacesRun : public ::testing::Test {
 protected:
  void SetUp() override { testing::write_places_fixture(files); }
  std::string file(const char* name) const { return testing::read_bytes(folder.path() / name); }
  FileSystem& files = operating_system_files();
  testing::ScratchFolder folder;
  const ReportOptions places{.enabled = true, .places = true};
};

std::size_t occurrences(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST_F(PlacesRun, OnePointPerCityAndOneLinePerPlacedPair) {
  write_run_report(files, places, integer_number(0), integer_number(2), "Y", NetworkOutcome::built);
  const std::string geojson = file("cities.geojson");
  EXPECT_EQ(geojson.rfind("{\"type\":\"FeatureCollection\",\"features\":[\n", 0), 0u);
  EXPECT_NE(geojson.find("{\"type\":\"Feature\",\"geometry\":{\"type\":\"Point\",\"coordinates\":[4.8897,52.3740]},"
                         "\"properties\":{\"kind\":\"city\",\"vertex\":1,\"variable\":\"v1\",\"label\":\"Amsterdam, "
                         "Netherlands\",\"addresses\":6,\"iso\":\"NL\",\"geonameid\":2759794}},\n"),
            std::string::npos);
  // No address placed Qld: a feature without geometry, and no line to it.
  EXPECT_NE(geojson.find("{\"type\":\"Feature\",\"geometry\":null,\"properties\":{\"kind\":\"city\",\"vertex\":7,"
                         "\"variable\":\"v7\",\"label\":\"Qld, Australia\",\"addresses\":2,\"iso\":null,"
                         "\"geonameid\":null}}"),
            std::string::npos);
  EXPECT_EQ(occurrences(geojson, "\"Point\""), 8u);
  EXPECT_EQ(occurrences(geojson, "\"LineString\""), 16u);  // 18 pairs, two of them with Qld
  EXPECT_EQ(occurrences(geojson, "Qld, Australia"), 1u);
  EXPECT_NE(geojson.find("\"coordinates\":[[13.4105,52.5244],[2.3488,48.8534]]},\"properties\":{\"kind\":\"link\","
                         "\"one\":\"v2\",\"other\":\"v6\",\"one_label\":\"Berlin, Germany\",\"other_label\":\"Paris, "
                         "France\",\"cooccurrence\":2,\"cosine\":0.447214}}"),
            std::string::npos);
  EXPECT_EQ(geojson.find("crs"), std::string::npos);
  EXPECT_EQ(geojson.substr(geojson.size() - 4), "\n]}\n");
}

TEST_F(PlacesRun, WithoutCosinesTheLinesHaveNone) {
  write_run_report(files, places, integer_number(0), integer_number(2), "N", NetworkOutcome::built);
  const std::string geojson = file("cities.geojson");
  EXPECT_EQ(occurrences(geojson, "\"cooccurrence\""), 16u);
  EXPECT_EQ(geojson.find("\"cosine\""), std::string::npos);
}

TEST_F(PlacesRun, VosviewerTakesLongitudeAndLatitudeAndLeavesOutTheCitiesWithoutAPlace) {
  write_run_report(files, places, integer_number(0), integer_number(2), "N", NetworkOutcome::built);
  const std::string map = file("vosviewer-map.txt");
  EXPECT_EQ(map.find("id\tlabel\tx\ty\tweight<Addresses>\r\n1\t\"Amsterdam, Netherlands\"\t4.8897\t52.3740\t6\r\n"), 0u);
  EXPECT_NE(map.find("\r\n3\t\"Brisbane, Australia\"\t153.0281\t-27.4679\t2\r\n"), std::string::npos);
  EXPECT_EQ(map.find("Qld"), std::string::npos);  // vertex 7: no place
  const std::string network = file("vosviewer-network.txt");
  EXPECT_EQ(network.find("\t7\t"), std::string::npos);
  EXPECT_EQ(network.rfind("\r\n7\t"), std::string::npos);
  EXPECT_NE(network.find("2\t6\t2\r\n"), std::string::npos);  // Berlin and Paris
  EXPECT_EQ(std::count(network.begin(), network.end(), '\n'), 16);  // the lines of cities.geojson

  ReportFacts facts;  // the same cities in a run without places: the drawing
  facts.cities = {{"Amsterdam, Netherlands", 6, "Netherlands"}, {"Brisbane, Australia", 2, "Australia"}};
  facts.cities[0].place = {true, 52.374, 4.8897, 2759794, "NL"};
  EXPECT_EQ(vosviewer_map_text(facts, vosviewer_positions(facts, {{0.5, 0.25}, {1, 1}})),
            "id\tlabel\tx\ty\tweight<Addresses>\r\n"
            "1\t\"Amsterdam, Netherlands\"\t0.5000\t0.7500\t6\r\n"
            "2\t\"Brisbane, Australia\"\t1.0000\t0.0000\t2\r\n");
}

TEST_F(PlacesRun, AnEarlierMapGoesInARunWithoutPlacesOrWithoutNetwork) {
  write_run_report(files, places, integer_number(0), integer_number(2), "N", NetworkOutcome::built);
  ASSERT_TRUE(std::filesystem::exists(folder.path() / "cities.geojson"));
  write_run_report(files, ReportOptions{.enabled = true, .places = false}, integer_number(0), integer_number(2), "N",
                   NetworkOutcome::built);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "cities.geojson"));

  write_run_report(files, places, integer_number(0), integer_number(2), "N", NetworkOutcome::built);
  write_run_report(files, places, integer_number(0), integer_number(2), "N", NetworkOutcome::no_city);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "cities.geojson"));
}

// The tables the report reads and the files it writes are those of the file
// system it is given: the run on the disk, then in memory with the disk's
// folder emptied, gives the same files and leaves the folder empty.
TEST_F(PlacesRun, ReadsAndWritesThroughTheFileSystemItIsGiven) {
  const ReportOptions without_page{.enabled = false, .places = true};
  write_run_report(files, without_page, integer_number(0), integer_number(2), "Y", NetworkOutcome::built);
  const std::vector<std::string> written = {"cities.geojson", "vosviewer-map.txt", "vosviewer-network.txt"};
  std::vector<std::string> on_disk;
  for (const std::string& name : written) on_disk.push_back(file(name.c_str()));
  for (const auto& entry : std::filesystem::directory_iterator(folder.path())) std::filesystem::remove(entry.path());

  MemoryFileSystem memory;
  testing::write_places_fixture(memory);
  write_run_report(memory, without_page, integer_number(0), integer_number(2), "Y", NetworkOutcome::built);
  EXPECT_TRUE(std::filesystem::is_empty(folder.path()));
  for (std::size_t k = 0; k < written.size(); ++k) {
    SCOPED_TRACE(written[k]);
    ASSERT_TRUE(memory.contents(written[k]).has_value());
    EXPECT_EQ(*memory.contents(written[k]), on_disk[k]);
  }
  EXPECT_EQ(memory.open_count(), 0u);
}

TEST(CityGeojson, TextIsEscapedAsJson) {
  ReportFacts facts;
  facts.cities = {{"Say \"Hi\\\", \x01X\xC3", 1, ""}};
  facts.cities[0].variable = "v1";
  EXPECT_NE(city_geojson(facts).find("\"label\":\"Say \\\"Hi\\\\\\\", \\u0001X\xEF\xBF\xBD\""), std::string::npos);
}

}  // namespace
}  // namespace wosnet
