// The rule that finds the city of an address, on the shipped gazetteer:
// postcodes, states and provinces, abbreviations, namesakes, the spellings
// of countries, and the addresses that name no place.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "places/gazetteer.h"
#include "support/scratch.h"
#include "table/file_io.h"

namespace wosnet::testing {
namespace {

// The gazetteer is loaded at the first call and then shared by every test in the program, so the
// file is read once. It is handed out as const, which keeps one test from changing what another
// sees.
const Gazetteer& shipped() {
  static const Gazetteer gazetteer =
      Gazetteer::load(operating_system_files(), (source_folder() / "data" / "gazetteer.txt").string());
  return gazetteer;
}

TEST(AddressPlace, TheCityBehindPostcodesStatesAndAbbreviations) {
  // Accented letters are written as the escaped bytes of their UTF-8 form. A hex escape runs on
  // through any hex digits after it, so a letter from a to f right behind one would be swallowed;
  // the "r" in the Zurich case ends the escape.
  const struct {
    const char* address;
    const char* label;
    const char* iso;
  } cases[] = {
      // Postcodes before and after the town, with a country prefix, with letters.
      {"Inst Phys, D-69117 Heidelberg, Germany", "Heidelberg, Germany", "DE"},
      {"Fac Sci, NL-3584 CS Utrecht, Netherlands", "Utrecht, Netherlands", "NL"},
      {"FAC SCI,3584 CS UTRECHT,NETHERLANDS", "Utrecht, Netherlands", "NL"},
      {"Dept Phys, Oxford OX1 3PU, England", "Oxford, UK", "GB"},
      {"Dept Math, Glasgow G12 8QQ, Lanark, Scotland", "Glasgow, UK", "GB"},
      {"Lab Opt, BP 53, F-38041 Grenoble 9, France", "Grenoble, France", "FR"},
      {"Lab Opt, F-38041 Grenoble Cedex 9, France", "Grenoble, France", "FR"},
      {"Coll Arts, POB 2713, Doha, Qatar", "Doha, Qatar", "QA"},
      {"Dept Chem, Seoul 151742, South Korea", "Seoul, South Korea", "KR"},
      // States and provinces, by code and by name.
      {"Dept Chem, Vancouver, BC V6T 1Z1, Canada", "Vancouver, Canada", "CA"},
      {"DEPT CHEM,TORONTO,ON M5S 1A1,CANADA", "Toronto, Canada", "CA"},
      {"Sch Phys, Melbourne, Vic 3010, Australia", "Melbourne, Australia", "AU"},
      {"Inst Quim, Campinas, SP, Brazil", "Campinas, Brazil", "BR"},
      {"Dept Phys, Chennai 600036, Tamil Nadu, India", "Chennai, India", "IN"},
      {"Sch Mat, Nanjing 210093, Jiangsu, Peoples R China", "Nanjing, Peoples R China", "CN"},
      {"Coll Agr, Baoding, Hebei Prov, Peoples R China", "Baoding, Peoples R China", "CN"},
      // A state that is also its own city, with nothing else named.
      {"Inst Phys, Dept Opt, Beijing 100190, Peoples R China", "Beijing, Peoples R China", "CN"},
      {"Inst Chem, Dolejskova 2155-3, Prague 8, Czech Republic", "Prague, Czech Republic", "CZ"},
      // The Web of Science's abbreviations.
      {"Dept Biol, Ft Collins, CO 80523 USA", "Fort Collins, USA", "US"},
      {"Sch Med, St Louis, MO 63110 USA", "St Louis, USA", "US"},
      {"Marine Lab, N Shields NE29 6DE, England", "North Shields, UK", "GB"},
      {"Res Ctr, Yorktown Hts, NY 10598 USA", "Yorktown Heights, USA", "US"},
      {"Penn State Univ, Dept Geog, State Coll, PA 16802 USA", "State College, USA", "US"},
      // US addresses of older exports: no "USA", or the state alone.
      {"DEPT PHYS,CAMBRIDGE,MA 02138", "Cambridge, USA", "US"},
      {"NEW COLL,TAMPA,FL", "Tampa, USA", "US"},
      // A district as written; accents; a territory's town under its country.
      {"Scripps Inst, La Jolla, CA 92093 USA", "La Jolla, USA", "US"},
      {"Inst Theor Phys, Z\xc3\xbcrich, Switzerland", "Zurich, Switzerland", "CH"},
      {"Dept Phys, Kowloon, Hong Kong, Peoples R China", "Kowloon, Hong Kong", "HK"},
      {"Sch Med, San Juan, PR 00936 USA", "San Juan, Puerto Rico", "PR"},
      // One spelling per country.
      {"Fac Engn, Ankara, Turkey", "Ankara, Turkiye", "TR"},
      {"Fac Engn, TR-06800 Ankara, Turkiye", "Ankara, Turkiye", "TR"},
      {"INST CHEM,BONN,FED REP GER", "Bonn, Germany", "DE"},
      {"INST PHYS,MOSCOW,USSR", "Moscow, Russia", "RU"},
      {"Dept Geog, Dubai, U Arab Emirates", "Dubai, U Arab Emirates", "AE"},
      {"Dept Biol, Port Moresby, Papua N Guinea", "Port Moresby, Papua N Guinea", "PG"},
      {"Sch Med, Belfast BT9 7BL, Antrim, North Ireland", "Belfast, UK", "GB"},
      {"Sch Dent, Cardiff CF14 4XY, S Glam, Wales", "Cardiff, UK", "GB"},
      {"Fac Med, Lima, Per\xc3\xba", "Lima, Peru", "PE"},
  };
  // The checks are EXPECTs that print the address, so one wrong case doesn't hide those after it.
  for (const auto& each : cases) {
    const AddressPlace place = shipped().place_address(each.address);
    EXPECT_TRUE(place.found) << each.address;
    // The label is compared whole, so the spelling of town and country counts too: the
    // all-capitals "FAC SCI,3584 CS UTRECHT,NETHERLANDS" must give the same "Utrecht, Netherlands"
    // as the mixed-case address with the NL- prefix.
    EXPECT_EQ(place.label, each.label) << each.address;
    EXPECT_EQ(place.iso, each.iso) << each.address;
    // An id of 0 stands for no place, as the test of unplaced addresses below requires, so a found
    // place must carry another one.
    EXPECT_NE(place.geonameid, 0) << each.address;
  }
}

// The two addresses differ only in state and postcode, so the state has to decide between the
// towns. When no state is given, the choice falls back on population.
TEST(AddressPlace, ANamesakeInTheNamedStateElseTheLargest) {
  const AddressPlace maine = shipped().place_address("Dept Hist, Portland, ME 04103 USA");
  const AddressPlace oregon = shipped().place_address("Dept Hist, Portland, OR 97201 USA");
  EXPECT_EQ(maine.division, "ME");
  EXPECT_EQ(oregon.division, "OR");
  // The division alone could be copied from the address. The longitudes, some 52 degrees apart,
  // show that the right town itself was picked, and the 0.2 leaves room for where exactly the
  // gazetteer puts its point.
  EXPECT_NEAR(maine.longitude, -70.3, 0.2);
  EXPECT_NEAR(oregon.longitude, -122.7, 0.2);
  // No state named: the most populous Portland of the country.
  EXPECT_EQ(shipped().place_address("Dept Hist, Portland, USA").division, "OR");
}

// A failed search for the town still reports the country: "Qwertzhausen, Germany" gives no label
// and no id, yet the code "DE". The code is empty only when the country is unknown, as with
// Atlantis, or when the address names none.
TEST(AddressPlace, AddressesThatNameNoPlaceAreNotFound) {
  const struct {
    const char* address;
    const char* iso;
  } cases[] = {
      {"Inst Angew Forsch, Qwertzhausen, Germany", "DE"},
      {"Max Planck Gesell, Germany", "DE"},
      // The town is unknown; the state it lies in is no city.
      {"Univ Agr, Qwertyville 43400, Selangor, Malaysia", "MY"},
      // No town is taken from inside an institution's name ("College" in Alaska).
      {"Suny, Lakeside Community Coll, Qwertyburg, NY 12801 USA", "US"},
      {"Univ Atlantis, Dept Phys, Poseidonia, Atlantis", ""},
      {"Central Research Laboratory", ""},
  };
  for (const auto& each : cases) {
    const AddressPlace place = shipped().place_address(each.address);
    // The label is printed as well, so a failure shows which place was wrongly taken.
    EXPECT_FALSE(place.found) << each.address << ": " << place.label;
    EXPECT_EQ(place.label, "") << each.address;
    EXPECT_EQ(place.iso, each.iso) << each.address;
    EXPECT_EQ(place.geonameid, 0) << each.address;
  }
}

// The spelling is settled over the whole batch, which is why this goes through place_addresses and
// not through place_address for each one. Kiev stands in two addresses and Kyiv in one, so all
// three are labelled Kiev, the second against its own wording.
TEST(AddressPlace, OneSpellingPerPlaceTheOneTheAddressesWriteMostOften) {
  const std::vector<std::string_view> addresses = {
      "Inst Phys, UA-03028 Kiev, Ukraine",
      "Inst Chem, Kyiv, Ukraine",
      "Inst Math, 01601 Kiev, Ukraine",
      "Inst Phys, Lviv, Ukraine",
  };
  const std::vector<AddressPlace> placed = shipped().place_addresses(addresses);
  // The checks below index the results, so a wrong count must stop the test here. Results are
  // expected in the order of the addresses.
  ASSERT_EQ(placed.size(), 4u);
  for (int i = 0; i < 3; ++i) EXPECT_EQ(placed[i].label, "Kiev, Ukraine") << addresses[i];
  // Equal ids show that both spellings led to one place, not merely to the same label.
  EXPECT_EQ(placed[0].geonameid, placed[1].geonameid);
  // Lviv is written once and keeps its own label, so the more frequent spelling of one place must
  // not spill over to another in the same country.
  EXPECT_EQ(placed[3].label, "Lviv, Ukraine");
}

// A label passes only when its town is a place of the country it names: Munich passes with Germany
// and fails with Atlantis. State codes such as "Qld", postcode pieces such as "M5s", a town with a
// postcode piece still attached as in "Oxford Ox1", part of a name as in "Jolla", and a label with
// nothing before its comma must all fail.
TEST(AddressPlace, LabelsThatNameAPlaceOfTheirCountry) {
  const struct {
    const char* label;
    bool place;
  } cases[] = {
      {"Brisbane, Australia", true}, {"Qld, Australia", false},   {"M5s, Canada", false},
      {"Oxford Ox1, UK", false},     {"Oxford, UK", true},        {"St Louis, USA", true},
      {"Jolla, USA", false},         {"Sp, Brazil", false},       {"Munich, Germany", true},
      {"Munich, Atlantis", false},   {", Central Laboratory", false},
  };
  for (const auto& each : cases) EXPECT_EQ(shipped().label_names_place(each.label), each.place) << each.label;
}

// Letter case makes no difference, and former names lead to the present country, as "Fed Rep Ger"
// does to DE. A state and postcode ahead of the country are passed over, so "CA 94305 USA" gives
// US and not the code of Canada. An unknown country gives an empty text.
TEST(AddressPlace, CountryCodesOfTheSpellingsExportsUse) {
  const struct {
    const char* country;
    const char* iso;
  } cases[] = {
      {"Peoples R China", "CN"}, {"PEOPLES R CHINA", "CN"}, {"England", "GB"},  {"North Ireland", "GB"},
      {"U Arab Emirates", "AE"}, {"Turkiye", "TR"},         {"Turkey", "TR"},   {"Fed Rep Ger", "DE"},
      {"CA 94305 USA", "US"},    {"USA", "US"},              {"Papua N Guinea", "PG"}, {"Per\xc3\xba", "PE"},
      {"Atlantis", ""},
  };
  for (const auto& each : cases) EXPECT_EQ(shipped().country_code(each.country), each.iso) << each.country;
}

}  // namespace
}  // namespace wosnet::testing
