#include "import/addresses_text.h"

#include <gtest/gtest.h>

#include <string>

namespace wosnet {
namespace {

TEST(AddressesText, BracketListIsSplitFromTheAddress) {
  const BracketedAddress split = split_bracket_list(
      "[Quorn, Alba B.; Varnish, Dora; Oakum, Edwin] Univ Examplia, Coll Engn, Springfield, IL 62701 USA.");
  EXPECT_EQ(split.bracket_text, "[Quorn, Alba B.; Varnish, Dora; Oakum, Edwin");
  EXPECT_EQ(split.address, "Univ Examplia, Coll Engn, Springfield, IL 62701 USA.");
}

TEST(AddressesText, BracketListAloneLeavesNoAddress) {
  const BracketedAddress split = split_bracket_list("[Pelmet, Cyril]   ");
  EXPECT_EQ(split.bracket_text, "[Pelmet, Cyril");
  EXPECT_EQ(split.address, "");
}

TEST(AddressesText, CountriesFollowTheLastCommaAndTheUsaRules) {
  struct Case {
    std::string address, cs, country;
  };
  const Case cases[] = {
      {"Univ Examplia, Coll Engn, Dept Civil & Environm Engn, Hydraul & Coastal Engn Lab, 1200 Main St, "
       "Springfield, IL 62701 USA.",
       "Univ Examplia, Coll Engn, Dept Civil & Environm Engn, Hydraul & Coastal Engn Lab, 1200 Main St, "
       "Springfield, IL 62701 USA",
       "USA"},
      {"Tech Univ Nordvik, Inst Water Engn, Nordvik, Norway.", "Tech Univ Nordvik, Inst Water Engn, Nordvik, Norway",
       "Norway"},
      {"Univ Lisbon, Fac Ciencias, P-1749016 Lisbon, Portugal.",
       "Univ Lisbon, Fac Ciencias, P-1749016 Lisbon, Portugal", "Portugal"},
      {"Columbia Univ, New York, NY 10027", "Columbia Univ, New York, NY 10027", "USA"},
      {"Univ Texas, Austin, TX USA.", "Univ Texas, Austin, TX USA", "USA"},
      {"Univ Oxford, Oxford OX1 3PU, England.", "Univ Oxford, Oxford OX1 3PU, England", "England"},
      {"Imperial Coll, London, UK", "Imperial Coll, London, UK", "UK"},
      {"Univ British Columbia, Vancouver, BC V6T 1Z4, Canada", "Univ British Columbia, Vancouver, BC V6T 1Z4, Canada",
       "Canada"},
      {"Univ British Columbia, Vancouver, BC V6T 1Z4", "Univ British Columbia, Vancouver, BC V6T 1Z4", "BC V6T 1Z4"},
      {"Somewhere without commas.", "Somewhere without commas", "Somewhere without commas"},
      {"Lab X, AB 00000", "Lab X, AB 00000", "AB 00000"},
      {"", "", ""},
  };
  for (const Case& c : cases) {
    const SettledAddress settled = settle_address(c.address);
    EXPECT_EQ(settled.cs, c.cs) << c.address;
    EXPECT_EQ(settled.country, c.country) << c.address;
  }
}

TEST(AddressesText, LongAddressIsCutBeforeItsCountryIsTaken) {
  const std::string address = std::string(250, 'x') + ", Germany";
  const SettledAddress settled = settle_address(address);
  EXPECT_EQ(settled.cs, std::string(250, 'x') + ", Ge");
  EXPECT_EQ(settled.country, "Ge");

  const std::string long_country = "Univ, " + std::string(90, 'y') + ".";
  EXPECT_EQ(settle_address(long_country).country, std::string(80, 'y'));
}

TEST(AddressesText, ReprintAddressReduction) {
  struct Case {
    std::string text, reduced;
  };
  const Case cases[] = {
      {"Quorn, AB (reprint author), Univ Examplia, Coll Engn, Springfield, IL 62701 USA.",
       "Univ Examplia, Coll Engn, Springfield, IL 62701 USA"},
      {"Pelmet, C (reprint author), Univ Porto, Fac Engn, Porto, Portugal.", "Univ Porto, Fac Engn, Porto, Portugal"},
      {"Kuwait Univ, Dept Chem, Safat, Kuwait, Kuwait", "Kuwait Univ, Dept Chem, Safat, Kuwait"},
      {"Kuwait Univ, Dept Chem, Safat, Kuwait, Kuwait.", "Kuwait Univ, Dept Chem, Safat, Kuwait, Kuwait"},
      {"Univ Luxembourg, Esch Sur Alzette, Luxembourg, Luxembourg",
       "Univ Luxembourg, Esch Sur Alzette, Luxembourg, Luxembourg"},
      {"Oakum, E (corresponding author), St Marys Hosp, Dept Med, London W2 1NY, England.",
       "St Marys Hosp, Dept Med, London W2 1NY, England"},
      {"Varnish, D (reprint author), Univ Examplia, Inst Adv. Studies, Springfield, USA.", "Univ Examplia, Inst Adv"},
      // Without a comma the whole text counts as its own repetition and
      // comes back behind a blank, so the pass makes no row of it.
      {"Quorn, AB (reprint author), Springfield", " Springfield"},
      {"Quorn, AB (reprint author), LUXEMBOURG", "LUXEMBOURG"},
      {"Quorn, AB (reprint author)", " "},
      {"Univ Examplia, Coll Engn, Springf|||ield, USA", "Univ Examplia, Coll Engn, Springfield, USA"},
      {"Univ X, Dept Y,", "Univ X, Dept Y "},
  };
  for (const Case& c : cases) EXPECT_EQ(reduce_reprint_address(c.text), c.reduced) << c.text;
}

TEST(AddressesText, WrappedPiecesAreToldFromAddresses) {
  struct Case {
    std::string address, line;
    bool continues;
  };
  const Case cases[] = {
      {"Sultan Idris Educ Univ, Fac Human Dev, Tanjong Malim 35900, Perak,", "Malaysia", true},
      {"Univ Examplia, Dept Civil &", "Environm Engn, Springfield, IL 62701 USA", true},
      {"Univ Fed Rio", "de Janeiro, Inst Educ, Rio De Janeiro, Brazil", true},
      {"Univ Malaya, Fac Educ, Kuala", "Lumpur 50603,", true},
      {"Univ Malaya, Fac Educ, Kuala", "Lumpur", true},
      {"Univ Malaya, Fac Educ, Kuala", "(Malaysia)", true},
      // An address that ends in its full stop has ended, whatever follows.
      {"Univ Porto, Fac Engn, Porto, Portugal.", "Malaysia", false},
      {"Univ Porto, Fac Engn, Porto, Portugal.  ", "de Janeiro, Brazil", false},
      // A line that begins like an address is one.
      {"Univ Coimbra, Dept Fis", "Univ Minho, Braga, Portugal", false},
      {"Univ Coimbra, Dept Fis", "3M Co, St Paul, MN 55144 USA", false},
      {"Univ Coimbra, Dept Fis", "\xc3\x89" "cole Polytech, Palaiseau, France", false},
      // Nothing to join to, nothing to join.
      {"", "de Janeiro, Brazil", false},
      {"Univ Malaya, Fac Educ, Kuala", "   ", false},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(continues_address(c.address, c.line), c.continues) << c.address << " / " << c.line;
  }
}

TEST(AddressesText, CitySegmentLiesBetweenTheLastTwoCommas) {
  EXPECT_EQ(city_segment("Univ X, Dept Y, Springfield, IL 62701 USA"), " Springfield");
  EXPECT_EQ(city_segment("Univ Lisbon, Fac Ciencias, P-1749016 Lisbon, Portugal     "), " P-1749016 Lisbon");
  EXPECT_EQ(city_segment("Univ X, Norway"), "Univ X");
  EXPECT_EQ(city_segment("Norway"), "");
}

DocumentAddress row(std::int64_t csnr, std::string cs, std::string country) {
  cs.resize(254, ' ');
  country.resize(80, ' ');
  return {csnr, cs, country};
}

TEST(AddressesText, ReprintRepeatingACityAndCountryIsDropped) {
  const std::vector<DocumentAddress> first_document = {
      row(1, "Univ Examplia, Coll Engn, Dept Civil & Environm Engn, Hydraul & Coastal Engn Lab, 1200 Main St, "
             "Springfield, IL 62701 USA",
          "USA"),
      row(2, "Tech Univ Nordvik, Inst Water Engn, Nordvik, Norway", "Norway"),
      row(999, "Univ Examplia, Coll Engn, Springfield, IL 62701 USA", "USA"),
  };
  EXPECT_EQ(repeated_reprint_rows(first_document), (std::vector<bool>{false, false, true}));

  const std::vector<DocumentAddress> second_document = {
      row(1, "Univ Lisbon, Fac Ciencias, P-1749016 Lisbon, Portugal", "Portugal"),
      row(999, "Univ Porto, Fac Engn, Porto, Portugal", "Portugal"),
  };
  EXPECT_EQ(repeated_reprint_rows(second_document), (std::vector<bool>{false, false}));
}

TEST(AddressesText, ReprintIsKeptWhenCountryDiffersOrItComesFirst) {
  // Same city segment, other country: the country test is exact.
  EXPECT_EQ(repeated_reprint_rows({row(1, "Univ A, Dept B, Paris, France", "France"),
                                   row(999, "Univ A, Paris, Frances", "Frances")}),
            (std::vector<bool>{false, false}));
  // A reprint row before the C1 rows of its document is not compared.
  EXPECT_EQ(repeated_reprint_rows({row(999, "Univ A, Paris, France", "France"),
                                   row(1, "Univ A, Dept B, Paris, France", "France")}),
            (std::vector<bool>{false, false}));
  // A C1 row without a comma has no city segment.
  EXPECT_EQ(repeated_reprint_rows({row(1, "France", "France"), row(999, "Univ A, Paris, France", "France")}),
            (std::vector<bool>{false, false}));
  // Two reprint rows are each checked.
  EXPECT_EQ(repeated_reprint_rows({row(1, "Univ A, Dept B, Paris, France", "France"),
                                   row(999, "Univ A, Paris, France", "France"),
                                   row(999, "Ecole C, Paris, France", "France")}),
            (std::vector<bool>{false, true, true}));
}

}  // namespace
}  // namespace wosnet
