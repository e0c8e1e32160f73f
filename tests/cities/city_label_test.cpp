// The city-label rule chain on single addresses.
#include "cities/city_label.h"

#include <gtest/gtest.h>

#include <string>

namespace wosnet {
namespace {

struct LabelCase {
  const char* address;
  const char* country;  // COUNTRY as the import leaves it, before the UK fold
  const char* label;
};

Text label_for(const LabelCase& c) { return city_label(c.address, fold_uk_country(c.country)); }

class WorkedExamples : public ::testing::TestWithParam<LabelCase> {};

TEST_P(WorkedExamples, GiveTheirLabel) { EXPECT_EQ(label_for(GetParam()), GetParam().label); }

INSTANTIATE_TEST_SUITE_P(
    CityLabel, WorkedExamples,
    ::testing::Values(
        LabelCase{"Peking Univ, Dept Informat Management, Beijing 100871, Peoples R China", "Peoples R China",
                  "beijing, peoples r china"},
        LabelCase{"Zhejiang Univ, Coll Comp Sci, Hangzhou 310027, Zhejiang, Peoples R China", "Peoples R China",
                  "hangzhou, peoples r china"},
        LabelCase{"Chinese Acad Sci, Inst Policy & Management, Beijing, Hebei Prov, Peoples R China",
                  "Peoples R China", "beijing, peoples r china"},
        LabelCase{"Kyungpook Natl Univ, Daegu 702701, Gyeongbuk, South Korea", "South Korea", "daegu, south korea"},
        LabelCase{"Seoul Natl Univ, Seoul 151 742, South Korea", "South Korea", "seoul, south korea"},
        LabelCase{"UNIV TORONTO, DEPT PHYS, TORONTO, ON M5S 1A7, CANADA", "CANADA", "toronto, canada"},
        LabelCase{"Univ Toronto, Dept Phys, Toronto, ON M5S 1A7, Canada", "Canada", "m5s, canada"},
        LabelCase{"UNIV SYDNEY, SCH PHYS, SYDNEY, NSW 2006, AUSTRALIA", "AUSTRALIA", "sydney, australia"},
        LabelCase{"UNIV QUEENSLAND, BRISBANE, QLD, AUSTRALIA", "AUSTRALIA", "brisbane, australia"},
        LabelCase{"UNIV AMSTERDAM, ASCOR, 1012 CX AMSTERDAM, NETHERLANDS", "NETHERLANDS", "amsterdam, netherlands"},
        LabelCase{"Univ Amsterdam, ASCoR, NL-1012 CX Amsterdam, Netherlands", "Netherlands",
                  "amsterdam, netherlands"},
        LabelCase{"Univ Oxford, Dept Zool, Oxford OX1 3PS, Oxon, England", "England", "oxford, uk"},
        LabelCase{"Univ Oxford, Dept Zool, Oxford OX1 3PS, England", "England", "oxford ox1, uk"},
        LabelCase{"Marine Lab, N Shields NE29 6DE, England", "England", "shields, uk"},
        LabelCase{"Tech Univ Munich, D-80290 Munich, Germany", "Germany", "munich, germany"},
        LabelCase{"Kyoto Univ, Kyoto 6068501, Japan", "Japan", "kyoto, japan"},
        LabelCase{"Univ Illinois, Dept Phys, Urbana, IL 61801 USA", "USA", "urbana, usa"},
        LabelCase{"Res Inst, La Jolla, CA 92037 USA", "USA", "jolla, usa"},
        LabelCase{"Univ Sao Paulo, Sao Paulo, SP, Brazil", "Brazil", "sp, brazil"},
        LabelCase{"Inst Technol, Aix-en-Provence 13100, France", "France", "13100, france"},
        LabelCase{"Central Research Laboratory", "Central Research Laboratory", ", central research laboratory"}));

class EdgeCases : public ::testing::TestWithParam<LabelCase> {};

TEST_P(EdgeCases, GiveTheirLabel) { EXPECT_EQ(label_for(GetParam()), GetParam().label); }

INSTANTIATE_TEST_SUITE_P(
    CityLabel, EdgeCases,
    ::testing::Values(
        // Two blanks after the last comma: p1 starts with a blank, nothing is cut.
        LabelCase{"UNIV SYDNEY, SCH PHYS, SYDNEY,  NSW 2006, AUSTRALIA", "AUSTRALIA", "nsw, australia"},
        // Mixed-case Australia and Netherlands take only the general rules.
        LabelCase{"Univ Queensland, Brisbane, QLD, Australia", "Australia", "qld, australia"},
        LabelCase{"Univ Amsterdam, Ascor, 1012 CX Amsterdam, Netherlands", "Netherlands",
                  "1012 cx amsterdam, netherlands"},
        // China and Korea are compared without regard to case.
        LabelCase{"Seoul Natl Univ, Seoul 151742, Gyeonggi Do, SOUTH KOREA", "SOUTH KOREA", "seoul, south korea"},
        LabelCase{"Sichuan Univ, Chengdu, Sichuan Prov, PEOPLES R CHINA", "PEOPLES R CHINA",
                  "chengdu, peoples r china"},
        // Trailing numbers: only values above 0 go.
        LabelCase{"Univ Paris 06, Paris Cedex 05, France", "France", "paris cedex, france"},
        LabelCase{"Inst X, Town 000, France", "France", "town 000, france"},
        LabelCase{"Inst X, Town -50, France", "France", "town -50, france"},
        // Short first word goes; short rest leaves the first word only.
        LabelCase{"Washington Univ, St Louis, MO 63130 USA", "USA", "louis, usa"},
        LabelCase{"Lund Univ, Lund S, Sweden", "Sweden", "lund, sweden"},
        LabelCase{"Inst X, AB C, France", "France", "ab, france"},
        // The folded countries and one that is not folded.
        LabelCase{"Univ Edinburgh, Edinburgh EH9 3JZ, Midlothian, Scotland", "Scotland", "edinburgh, uk"},
        LabelCase{"Cardiff Univ, Cardiff CF1 3AT, S Glam, Wales", "Wales", "cardiff, uk"},
        LabelCase{"Queens Univ, Belfast BT7 1NN, Antrim, North Ireland", "North Ireland", "belfast, uk"},
        LabelCase{"Queens Univ, Belfast BT7 1NN, Antrim, Northern Ireland", "Northern Ireland",
                  "antrim, northern ireland"},
        // Country padded to the field width as read from COUNTRY.
        LabelCase{"Kyoto Univ, Kyoto 6068501, Japan", "Japan                                   ", "kyoto, japan"}));

TEST(CityLabel, LongLabelsAreCutAfterTheirEightiethCharacter) {
  const std::string city(78, 'x');
  const Text label = city_label("Inst, " + city + ", France", "France");
  EXPECT_EQ(label, city + ", ");
  const std::string shorter(70, 'y');
  EXPECT_EQ(city_label("Inst, " + shorter + ", Netherlands", "Netherlands"), shorter + ", netherla");
}

TEST(CityLabel, UkFoldComparesTheBeginningWithoutCase) {
  EXPECT_EQ(fold_uk_country("ENGLAND"), "UK");
  EXPECT_EQ(fold_uk_country("england "), "UK");
  EXPECT_EQ(fold_uk_country("Northern Ireland"), "Northern Ireland");
  EXPECT_EQ(fold_uk_country("New England"), "New England");
}

}  // namespace
}  // namespace wosnet
