/*
 * Checks the two text steps behind the address-author links: splitting a bracket into full names,
 * and shortening a full name to the upper-case key for the short names.
 */
#include <gtest/gtest.h>

#include "import/address_links.h"

namespace wosnet {
namespace {

TEST(LinksNames, BracketTextGivesItsNamesInOrder) {
  EXPECT_EQ(bracket_names("[Quorn, Alba B.; Varnish, Dora; Oakum, Edwin"),
            (std::vector<std::string>{"Quorn, Alba B.", "Varnish, Dora", "Oakum, Edwin"}));
  EXPECT_EQ(bracket_names("[Pelmet, Cyril"), (std::vector<std::string>{"Pelmet, Cyril"}));
  // Only leading blanks go; a trailing blank stays part of the search text.
  EXPECT_EQ(bracket_names("[Quorn, A ;  Pelmet, C"), (std::vector<std::string>{"Quorn, A ", "Pelmet, C"}));
  // A closing semicolon does give an empty last name here, unlike in the keyword lists.
  EXPECT_EQ(bracket_names("[Quorn, A;"), (std::vector<std::string>{"Quorn, A", ""}));
  EXPECT_EQ(bracket_names(""), (std::vector<std::string>{""}));
}

TEST(LinksNames, ShortNameKeyKeepsTwoCharactersAfterTheComma) {
  EXPECT_EQ(short_name_key("Quorn, Alba B."), "QUORN, AL");
  EXPECT_EQ(short_name_key("Quorn, AB"), "QUORN, AB");
  EXPECT_EQ(short_name_key("Quorn, A   "), "QUORN, A");
  // Without a comma and blank the key is just the first three characters. "de la Quorn,Alba" has a
  // comma but no blank after it, so it gives "DE " with its blank kept.
  EXPECT_EQ(short_name_key("Quorn"), "QUO");
  EXPECT_EQ(short_name_key("de la Quorn,Alba"), "DE ");
  EXPECT_EQ(short_name_key("Qu"), "QU");
}

}  // namespace
}  // namespace wosnet
