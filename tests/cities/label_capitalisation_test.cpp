// Display forms of city labels.
#include "cities/label_capitalisation.h"

#include <gtest/gtest.h>

namespace wosnet {
namespace {

struct CapitalCase {
  const char* label;
  const char* display;
};

class Capitalisation : public ::testing::TestWithParam<CapitalCase> {};

TEST_P(Capitalisation, GivesTheDisplayForm) { EXPECT_EQ(capitalise_label(GetParam().label), GetParam().display); }

INSTANTIATE_TEST_SUITE_P(
    Examples, Capitalisation,
    ::testing::Values(CapitalCase{"beijing, peoples r china", "Beijing, Peoples R China"},
                      CapitalCase{"urbana, usa", "Urbana, USA"},
                      CapitalCase{"oxford, uk", "Oxford, UK"},
                      CapitalCase{"kiev, ukraine", "Kiev, Ukraine"},
                      CapitalCase{"aix-en-provence, france", "Aix-en-provence, France"},
                      CapitalCase{"m5s, canada", "M5s, Canada"},
                      CapitalCase{", central research laboratory", ", Central Research Laboratory"}));

INSTANTIATE_TEST_SUITE_P(
    EdgeCases, Capitalisation,
    ::testing::Values(
        // Plain replacements: any word after a blank that begins with usa or uk.
        CapitalCase{"lake ukiah, usa", "Lake UKiah, USA"},
        CapitalCase{"big usage, usa", "Big USAge, USA"},
        CapitalCase{"east usambara, tanzania", "East USAmbara, Tanzania"},
        CapitalCase{"usambara, tanzania", "Usambara, Tanzania"},
        // Ukra anywhere keeps every " Uk".
        CapitalCase{"lake ukiah, ukraine", "Lake Ukiah, Ukraine"},
        // Two blanks in a row are kept and the word after them capitalised.
        CapitalCase{"new  york, usa", "New  York, USA"},
        // An at sign becomes a blank and starts no capital.
        CapitalCase{"st@paul, usa", "St paul, USA"},
        CapitalCase{"a @b, usa", "A  b, USA"},
        // Capitals inside words become small; trailing blanks go.
        CapitalCase{"BEIJING, PEOPLES R CHINA      ", "Beijing, Peoples R China"},
        CapitalCase{"", ""}));

}  // namespace
}  // namespace wosnet
