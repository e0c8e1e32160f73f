/*
 * Checks the report's map: the view fitted to a set of cities, the close-up region chosen from
 * that view, the outlines read from a text file, and the sentences the page carries when a place,
 * an outline or the gazetteer is not available. The first groups call these functions directly.
 * The page fixtures write a report into the working folder and search the text of report.html.
 * That works because a living ScratchFolder is the working folder, so relative names and
 * folder.path() lead to the same files.
 */
#include "report/report_map.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "places/gazetteer.h"
#include "report/label_check.h"
#include "report/places_fixture.h"
#include "report/report.h"
#include "report/report_html.h"
#include "support/failing_call.h"
#include "support/scratch.h"
#include "table/file_io.h"

namespace wosnet {
namespace {

// The search resumes one character after the start of the last match, so overlapping matches count
// too: "aa" occurs twice in "aaa".
std::size_t count_in(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

// Gives the text from the opening tag up to, not including, the closing one, or an empty string
// when no such drawing exists. The closing quote belongs to the search text, so "network-map" does
// not match "network-map-region".
std::string svg_of(const std::string& page, const std::string& id) {
  const auto start = page.find("<svg id=\"" + id + "\"");
  return start == std::string::npos ? std::string() : page.substr(start, page.find("</svg>", start) - start);
}

// Strict on all four sides: a city exactly on the edge counts as outside, which is how the tests
// insist on a margin. Longitudes are compared as plain numbers, without wrapping at 180.
bool inside(const MapView& view, const GeoPoint& point) {
  return view.west < point.longitude && point.longitude < view.east && view.south < point.latitude &&
         point.latitude < view.north;
}

TEST(MapView, FitsTheCitiesWithAMarginAndAHeightWithinLimits) {
  // A GeoPoint takes the longitude first, then the latitude.
  const std::vector<std::vector<GeoPoint>> cases = {
      {{4.8897, 52.374}},                                            // one city
      {{4.8897, 52.374}, {4.4931, 52.1583}},                         // two close ones
      {{-122.42, 37.77}, {139.69, 35.69}, {151.21, -33.87}},         // across the Pacific
      {{18.42, -33.92}, {-70.65, -33.45}, {174.78, -41.29}},         // the southern hemisphere
      {{10.75, 59.91}, {10.75, 78.22}, {25.72, 66.5}},               // far north: tall, narrow
  };
  for (const auto& points : cases) {
    // Filled in by fitted_view through the reference; it is the height of the drawing, not a span
    // in degrees.
    double height = 0;
    const MapView view = fitted_view(points, height);
    EXPECT_GE(height, 380.0);
    EXPECT_LE(height, 600.0);
    // A single city has no spread of its own, so the view must still open to at least 12 degrees
    // of latitude.
    EXPECT_GE(view.north - view.south, 12.0);
    for (const GeoPoint& point : points) EXPECT_TRUE(inside(view, point)) << point.longitude << " " << point.latitude;
  }
}

TEST(MapView, TheDensestRegionOnlyWhenMostCitiesCrowdIntoOne) {
  const std::vector<GeoPoint> europe = {{4.89, 52.37}, {4.49, 52.16}, {5.12, 52.09}, {2.35, 48.85}, {4.35, 50.85},
                                        {13.41, 52.52}};
  std::vector<GeoPoint> world = europe;
  // Two far cities stretch the view over the world while six of the eight stay crowded in Europe.
  // Being appended, they get the indices 6 and 7, so the expected region is 0 to 5.
  world.push_back({153.03, -27.47});
  world.push_back({-46.64, -23.55});
  double height = 0;
  // The result holds indices into the points passed in, in ascending order here; an empty result
  // means that no close-up is drawn.
  EXPECT_EQ(densest_region(world, fitted_view(world, height)), (std::vector<std::size_t>{0, 1, 2, 3, 4, 5}));
  EXPECT_TRUE(densest_region(europe, fitted_view(europe, height)).empty());  // the view is the region already
  const std::vector<GeoPoint> spread = {{-120, 40}, {-60, -20}, {0, 50}, {30, 0}, {80, 20}, {140, -30}};
  EXPECT_TRUE(densest_region(spread, fitted_view(spread, height)).empty());
  const std::vector<GeoPoint> half = {{4.89, 52.37}, {4.49, 52.16}, {150, -30}, {-45, -23}};  // two of four: no majority
  EXPECT_TRUE(densest_region(half, fitted_view(half, height)).empty());
}

TEST(WorldOutlines, TheInstalledFileAndDamagedOnes) {
  FileSystem& files = operating_system_files();
  const WorldOutlines world = read_world_outlines(files, program_outlines_path(files));
  EXPECT_EQ(world.problem, "");
  // Tied to the installed outline file: replacing that file with another set of countries means
  // changing this number.
  EXPECT_EQ(world.countries.size(), 177u);
  testing::ScratchFolder folder;
  struct Case {
    std::string text;
    std::string reason;
  };
  // Coordinates are hundredths of a degree, longitude first, so 9100 is a latitude of 91 and lies
  // beyond the pole. The third text has five numbers, which leaves a longitude without its
  // latitude. The end line gives the countries and then the rings: "end 1 2" promises two rings
  // where one was read.
  const Case cases[] = {
      {"", "it is not a wosnet outline file"},
      {"wosnet-outlines 1\nC Nowhere\nR 0 0 100 0 100 100\n", "its last line is missing"},
      {"wosnet-outlines 1\nC Nowhere\nR 0 0 100 0 100\nend 1 1\n", "a ring is damaged"},
      {"wosnet-outlines 1\nC Nowhere\nR 0 0 100 0 100 9100\nend 1 1\n", "a ring is damaged"},
      {"wosnet-outlines 1\nC Nowhere\nR 0 0 100 0 100 100\nend 1 2\n", "its counts do not match its countries"},
      {"wosnet-outlines 1\nC Nowhere\nX 0\nend 1 0\n", "a line is damaged"},
  };
  for (const Case& c : cases) {
    testing::write_bytes(folder.path() / "outlines.txt", c.text);
    // The bare name resolves in the scratch folder, and the message repeats the name just as it
    // was passed.
    const WorldOutlines read = read_world_outlines(operating_system_files(), "outlines.txt");
    EXPECT_EQ(read.problem, "the country outlines outlines.txt could not be read: " + c.reason) << c.text;
    // Damage found late, even in the last line, must not leave the countries read before it in the
    // result.
    EXPECT_TRUE(read.countries.empty());
  }
  EXPECT_EQ(read_world_outlines(operating_system_files(), "missing.txt").problem,
            "the country outlines missing.txt could not be read: No such file or directory");
  testing::write_bytes(folder.path() / "outlines.txt",
                       "wosnet-outlines 1\n# a comment\nC Nowhere\nR 0 0 100 0 100 100\nR 17900 0 18100 0 18000 50\n"
                       "end 1 2\n");
  const WorldOutlines good = read_world_outlines(operating_system_files(), "outlines.txt");
  ASSERT_EQ(good.countries.size(), 1u);
  // The second point of the second ring, 18100, stays 181 and is not turned into -179. The ring
  // runs 179, 181, 180, so its neighbouring points remain close together.
  EXPECT_EQ(good.countries[0].rings[1][1].longitude, 181.0);  // past the antimeridian
}

class MapPage : public ::testing::Test {
 protected:
  // The tables must exist before the report is made from them. The numbers passed are the
  // threshold 0 and the minimum occurrence 2, and "N" turns the cosines off.
  void SetUp() override {
    testing::write_places_fixture(files);
    write_run_report(files, ReportOptions{.enabled = true, .places = true}, integer_number(0), integer_number(2), "N",
                     NetworkOutcome::built);
    page = testing::read_bytes(folder.path() / "report.html");
  }
  FileSystem& files = operating_system_files();
  testing::ScratchFolder folder;
  std::string page;
};

TEST_F(MapPage, DrawsThePlacedCitiesOnCountriesWithACloseUpOfEurope) {
  const std::string world = svg_of(page, "network-map");
  EXPECT_EQ(count_in(world, "<circle"), 8u);  // Qld has no place
  EXPECT_EQ(count_in(world, "<line"), 16u);
  EXPECT_GT(count_in(world, "<path d=\"M"), 100u);
  EXPECT_NE(world.find("<title>Australia</title>"), std::string::npos);
  EXPECT_NE(page.find("Not on the map, as none of their addresses was placed: Qld, Australia."), std::string::npos);
  // Berlin and Paris share 2 documents, more than any other drawn pair: their line is the last.
  EXPECT_GT(world.find("<title>Berlin, Germany \u2013 Paris, France: 2</title>"), world.rfind(": 1</title></line>"));
  const std::string europe = svg_of(page, "network-map-region");
  // The two cities outside Europe are missing here, which agrees with the "6 of the 8" in the
  // caption.
  EXPECT_EQ(count_in(europe, "<circle"), 6u);
  EXPECT_NE(page.find("The densest region, 6 of the 8 cities"), std::string::npos);
  EXPECT_NE(page.find("Places: GeoNames (www.geonames.org), licensed under CC BY 4.0"), std::string::npos);
  EXPECT_NE(page.find("Country outlines: Natural Earth (www.naturalearthdata.com), public domain"),
            std::string::npos);
  EXPECT_EQ(page.find("<script"), std::string::npos);
}

TEST_F(MapPage, SaysHowManyAddressesWerePlacedAndWhichWereNot) {
  // 29 / 33 is 87.88 %, shown with one decimal. The four left over are Qld with 2 addresses, the
  // Oxford postcode with 1 and Punjab with 1.
  EXPECT_NE(page.find("<strong>29 of the 33 addresses (87.9 %)</strong> were placed"), std::string::npos);
  const auto qld = page.find("<tr><td>Qld, Australia</td><td class=\"n\">2</td><td>Griffith Univ, Nathan Campus, "
                             "Qld 4111, Australia</td></tr>");
  const auto oxford = page.find("<tr><td>Ox1 3pj, UK</td><td class=\"n\">1</td>");
  // Both rows must be found for the order below to mean anything: a missing Oxford row would give
  // npos, the largest position, and pass as the later one.
  EXPECT_NE(qld, std::string::npos);
  EXPECT_NE(oxford, std::string::npos);
  EXPECT_LT(qld, oxford);  // the label with more addresses first
}

TEST(MapSection, WithoutOutlinesTheMapSaysWhy) {
  ReportFacts facts;
  facts.answers.places = true;
  facts.cities = {{"Lima, Peru", 3, "Peru"}};
  // Here the latitude comes before the longitude, the reverse of GeoPoint.
  facts.cities[0].place = {true, -12.0432, -77.0282, 3936456, "PE"};
  // A file that cannot be opened does not throw: the result has no countries and carries the
  // reason in its problem, which the section then quotes.
  const WorldOutlines none = read_world_outlines(operating_system_files(), "/nonexistent/countries-110m.txt");
  const std::string section = map_section(facts, none);
  EXPECT_EQ(count_in(section, "<circle"), 1u);
  EXPECT_NE(section.find("The map has no country outlines: the country outlines /nonexistent/countries-110m.txt "
                         "could not be read: No such file or directory."),
            std::string::npos);
  // The coordinates are still filled in, so it is the flag alone that decides whether a city can
  // be drawn.
  facts.cities[0].place.placed = false;
  EXPECT_NE(map_section(facts, none).find("No city of the network has a place"), std::string::npos);
}

TEST(MapSection, NoMapWithoutPlaces) {
  ReportFacts facts;
  facts.cities = {{"Lima, Peru", 3, "Peru"}};
  const std::string page = render_report(facts, {{0.5, 0.5}});
  EXPECT_EQ(page.find("id=\"map\""), std::string::npos);
  // The credit for the places goes with the map: a page that used none of them must not name the
  // source.
  EXPECT_EQ(page.find("GeoNames"), std::string::npos);
}

}  // namespace
}  // namespace wosnet

namespace wosnet {
namespace {

TEST(PlacesCommand, TheSameAnswersAsOptions) {
  struct Case {
    ReportAnswers answers;
    std::string command;
  };
  // The answers are the threshold, the minimum occurrence and the cosines. A value of 0 or false
  // adds no option, so the first case ends after --places.
  const Case cases[] = {
      {{0.0, 0, false}, "wosnet --batch --places"},
      {{1.5, 0, true}, "wosnet --batch --places --threshold 1.5 --cosines"},
      {{0.0, 12, false}, "wosnet --batch --places --min-occurrence 12"},
  };
  for (const Case& c : cases) EXPECT_EQ(places_command(c.answers), c.command);
}

// Writes nothing in advance, as each test makes its report with its own options, environment or
// file system.
class LabelLookUp : public ::testing::Test {
 protected:
  FileSystem& files = operating_system_files();
  testing::ScratchFolder folder;
};

TEST_F(LabelLookUp, WithoutPlacesTheLabelsThatNameNoPlaceAndTheCommandThatPlacesThem) {
  testing::write_places_fixture(files);
  write_run_report(files, ReportOptions{}, integer_number(0), integer_number(2), "N", NetworkOutcome::built);
  const std::string page = testing::read_bytes(folder.path() / "report.html");
  EXPECT_EQ(page.find("id=\"map\""), std::string::npos);
  // A state: no code, no institution, but no city of India either.
  EXPECT_NE(page.find("<tr><td>Punjab, India</td><td class=\"n\">1</td><td>no place of India in the "
                      "gazetteer</td><td>no (below the thresholds)</td></tr>"),
            std::string::npos);
  EXPECT_NE(page.find("<tr><td>Qld, Australia</td><td class=\"n\">2</td><td>one to three letters"), std::string::npos);
  EXPECT_EQ(page.find("<tr><td>Brisbane, Australia</td>"), std::string::npos);
  // Amsterdam may appear elsewhere on the page, so the search includes the start of the reason
  // that would mark it as unplaced.
  EXPECT_EQ(page.find("<tr><td>Amsterdam, Netherlands</td><td class=\"n\">6</td><td>no place"), std::string::npos);
  // Punjab, Qld and the postcode of Oxford: 4 of the 33 addresses.
  EXPECT_NE(page.find("<strong>12.1 % of the addresses</strong> (4 of 33) carry a label that is no place of its "
                      "country"),
            std::string::npos);
  // The minimum of 2 comes from the call above; the threshold 0 and "N" leave their options out.
  EXPECT_NE(page.find("<pre><code>wosnet --batch --places --min-occurrence 2</code></pre>"), std::string::npos);
}

TEST_F(LabelLookUp, AGazetteerThatCannotBeReadOnlyLeavesTheLookUpOut) {
  testing::write_places_fixture(files);
  // The environment belongs to the whole process, so the variable is removed right after the
  // report is written, before later tests look for the gazetteer.
  setenv("WOSNET_GAZETTEER", "missing-gazetteer.txt", 1);
  write_run_report(files, ReportOptions{}, integer_number(0), integer_number(2), "N", NetworkOutcome::built);
  unsetenv("WOSNET_GAZETTEER");
  const std::string page = testing::read_bytes(folder.path() / "report.html");
  EXPECT_NE(page.find("The labels could not be looked up in the gazetteer: cannot read the gazetteer "
                      "missing-gazetteer.txt: No such file or directory"),
            std::string::npos);
  EXPECT_EQ(page.find("in the gazetteer</td>"), std::string::npos);
}

// The report finds and reads the program's own files through the file
// system it is given: where that refuses one, the page goes without what
// the file gives and says why, as for a file that is missing.
TEST_F(LabelLookUp, TheProgramsOwnFilesAreReadThroughTheReportsFileSystem) {
  using Call = testing::FailingCall::Call;
  // The places flag picks the file a run needs: the gazetteer for looking up labels without a map,
  // the outlines with one. The expected paths are worked out through the unhindered file system.
  // EIO strikes after a successful open, and must end in the same kind of sentence as a refused
  // open.
  const struct {
    bool places;
    Call call;
    const char* name_part;
    int error;
    std::string said;
  } cases[] = {
      {false, Call::open_to_read, "gazetteer.txt", EACCES,
       "The labels could not be looked up in the gazetteer: cannot read the gazetteer " +
           Gazetteer::program_path(files) + ": Permission denied (it comes with wosnet; install it again)."},
      {true, Call::open_to_read, "countries-110m.txt", EACCES,
       "The map has no country outlines: the country outlines " + program_outlines_path(files) +
           " could not be read: Permission denied."},
      {true, Call::read_next, "countries-110m.txt", EIO,
       "The map has no country outlines: the country outlines " + program_outlines_path(files) +
           " could not be read: Input/output error."},
      {false, Call::link_target, "/proc/self/exe", EACCES,
       "because the program&#39;s own folder is unknown (no /proc/self/exe), so the layout module was not found"},
  };
  // Written once through the real file system; each case then reads the same tables and replaces
  // the page of the case before.
  testing::write_places_fixture(files);
  for (const auto& each : cases) {
    SCOPED_TRACE(each.said);
    testing::FailingCall failing(files, each.call, each.name_part, each.error);
    write_run_report(failing, ReportOptions{.enabled = true, .places = each.places}, integer_number(0),
                     integer_number(2), "N", NetworkOutcome::built);
    const std::string page = testing::read_bytes(folder.path() / "report.html");
    EXPECT_NE(page.find(each.said), std::string::npos);
  }
}

}  // namespace
}  // namespace wosnet
