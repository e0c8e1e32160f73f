#include "categories/category_lookup.h"

#include <gtest/gtest.h>

#include <string>

#include "categories/category_names.h"

namespace wosnet {
namespace {

TEST(CategoryNames, AreInAscendingByteOrderAlsoWhenPaddedToTheKeyLength) {
  std::size_t longest = 0;
  for (int i = 0; i < kCategoryCount; ++i) {
    const std::string name(kCategoryNames[i]);
    longest = std::max(longest, name.size());
    if (i == 0) continue;
    const std::string previous(kCategoryNames[i - 1]);
    EXPECT_LT(previous, name) << i;
    EXPECT_LT(previous + std::string(kCategoryKeyLength - previous.size(), ' '),
              name + std::string(kCategoryKeyLength - name.size(), ' '))
        << i;
  }
  EXPECT_EQ(longest, 48u);
  EXPECT_EQ(kCategoryNames[0], "ACOUSTICS");
  EXPECT_EQ(kCategoryNames[18], "BIOLOGY");
  EXPECT_EQ(kCategoryNames[97], "HISTORY");
  EXPECT_EQ(kCategoryNames[214], "TRANSPORTATION");
  EXPECT_EQ(kCategoryNames[223], "ZOOLOGY");
}

TEST(CategoryRowFor, CountsByTheFirstNameThatBeginsWithTheText) {
  const struct {
    std::string text;
    int row;
  } cases[] = {
      {"BIOLOGY", 19},
      {"Biology", 19},
      {"Biology" + std::string(53, ' '), 19},  // as read from a 60-character field
      // An exact name counts for itself, not for longer names beginning with it.
      {"PSYCHOLOGY", 179},
      {"HISTORY", 98},
      {"TRANSPORTATION", 215},
      {"Information Science & Library Science", 107},
      {"Engineering, Civil", 64},
      {"WOMEN'S STUDIES", 223},
      // A beginning of listed names counts for the first of them.
      {"ENGINEERING", 61},
      {"COMPUTER SCIENCE", 36},
      {"Psychology,", 180},
      {"A", 1},
      // No listed name begins with the text.
      {"GREEN & SUSTAINABLE SCIENCE & TECHNOLOGY", 0},
      {"ACOUSTICSX", 0},
      {"ZOOLOGY, INVERTEBRATE", 0},
      {" BIOLOGY", 0},
      {"PSYCHOLOGY  X", 0},
      {"\xE9" "COLOGY", 0},
      // A blank category names none.
      {"", 0},
      {std::string(60, ' '), 0},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(category_row_for(c.text), c.row) << "'" << c.text << "'";
  }
}

}  // namespace
}  // namespace wosnet
