// The view-based text rules of the import passes agree with the system's
// value operations on the cases where those are easy to get wrong.
#include <gtest/gtest.h>

#include <string>

#include "import/row_text.h"
#include "table/value.h"

namespace wosnet {
namespace {

// Blanks at either end, a leading tab, lone and repeated commas, a repeated word and the empty
// text are the edge cases each rule below has to meet.
const std::string kTexts[] = {"", " ", "abcdef", "a,b,c", "  ,x, ", "\tA b ", "Kuwait, Kuwait", ",", "aaa"};

TEST(AddressesRowText, SubstringAndSearchesMatchTheValueOperations) {
  for (const std::string& text : kTexts) {
    // Starts run from negative through zero to past the end of all texts but the 14-character
    // "Kuwait, Kuwait".
    for (std::int64_t start = -8; start <= 8; ++start) {
      EXPECT_EQ(row_text::substring(text, start), substring(text, start)) << text << " " << start;
      // Lengths include a negative one, zero, and ones reaching beyond the text's end.
      for (std::int64_t length = -1; length <= 7; ++length) {
        EXPECT_EQ(row_text::substring(text, start, length), substring(text, start, length))
            << text << " " << start << " " << length;
      }
    }
    // "aa" in "aaa" matches at two overlapping places, so the first and last search must differ;
    // "abcdefg" is longer than "abcdef", which it begins with.
    for (const char* needle : {"", ",", "a", "aa", " ", "Kuwait", "abcdefg"}) {
      EXPECT_EQ(row_text::find_first(needle, text), find_first(needle, text)) << needle << " in " << text;
      EXPECT_EQ(row_text::find_last(needle, text), find_last(needle, text)) << needle << " in " << text;
      EXPECT_EQ(row_text::contains(needle, text), contains(needle, text)) << needle << " in " << text;
    }
    EXPECT_EQ(row_text::trim_right(text), trim_right(text));
    EXPECT_EQ(row_text::trim_left(text), trim_left(text));
    EXPECT_EQ(row_text::to_upper(text), to_upper(text));
    EXPECT_EQ(row_text::remove_all(text, ","), replace_all(text, ",", ""));
    EXPECT_EQ(row_text::sorts_after_blank(text), compare_text(text, " ") == 1) << text;
  }
}

TEST(AddressesRowText, PositiveNumberReadingMatchesTextToNumber) {
  for (const char* text : {"", "    ", "2001", "0000", " 001", "-5", "+7", "0.5", ".5", "1.2.3", "12ab", "ab12",
                           "  0", "\t\r\n9", "-0", "+-5", "99999999999999999999", "0.000", "3456", "V 12"}) {
    // No result is spelled out: text_to_number decides, so a change to its parsing must be matched
    // in row_text. Zeros such as "-0" and "0.000" are not positive.
    EXPECT_EQ(row_text::reads_as_positive_number(text), text_to_number(text).as_double() > 0) << text;
  }
}

}  // namespace
}  // namespace wosnet
