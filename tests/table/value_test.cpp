/*
 * Checks the value operations of the table code: cutting, searching and comparing texts, reading
 * numbers from text, arithmetic, and writing numbers back as text of a fixed width. Edge cases sit
 * in tables that a loop walks, and the case's name or input goes into the failure message, so one
 * run reports several broken rules. The decimals setting is state shared between tests: division,
 * roots, logs and powers read it, so tests that depend on it run on a fixture that puts it to 2
 * before and after. The last tests hold views and fast paths to the results of the general
 * functions.
 */
#include "table/value.h"

#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <limits>
#include <string>
#include <string_view>

namespace wosnet {
namespace {

// A result shown as text so one table can hold texts, positions, logicals
// and numbers: texts in quotes with '·' for a blank, numbers with their kind.
std::string shown(const std::string& text) {
  // The quotes make an empty result ('') and blanks at the end visible in a failure message.
  std::string out = "'";
  // Works byte by byte, so tabs and bytes above 127 pass through unchanged; a blank becomes the
  // several UTF-8 bytes of the dot, which is why both branches build a string.
  for (char c : text) out += c == ' ' ? std::string("·") : std::string(1, c);
  return out + "'";
}
std::string shown(std::int64_t position) { return std::to_string(position); }
// Needed beside the std::int64_t and bool overloads: an int converts equally well to either, so
// without this one such a call would be ambiguous and not compile.
std::string shown(int order) { return std::to_string(order); }
// A bare string literal passed to shown would land here, since a pointer converts to bool ahead of
// std::string; pass a std::string instead.
std::string shown(bool logical) { return logical ? "true" : "false"; }
// Puts the kind first, so integer 2 and floating 2.0 can't pass for each other. The width is left
// out, and std::to_string gives six places, so finer differences don't show: 3.75 reads "floating
// 3.750000 decimals 2".
std::string shown(const Number& n) {
  if (!n.is_float) return "integer " + std::to_string(n.integer);
  return "floating " + std::to_string(n.floating) + " decimals " + std::to_string(n.decimals);
}

// Both operands are integers, yet the result is floating with the decimals of the current setting:
// quotient(6, 3) under setting 2 prints as 2.00. A zero divisor gives integer 0 instead.
Number quotient(std::int64_t a, std::int64_t b) {
  return divide(integer_number(a), integer_number(b));
}

struct Case {
  const char* operation;
  // A function rather than a finished text, so the operation runs in the loop, in table order, and
  // a case may change the decimals setting around its own call.
  std::function<std::string()> actual;
  std::string expected;
};

// Keeps the decimals setting from leaking between tests. Resetting in TearDown matters too,
// because a test may end with another value and the plain TEST cases don't set one.
class DecimalsSetting : public ::testing::Test {
 protected:
  void SetUp() override { set_decimals_setting(2); }
  void TearDown() override { set_decimals_setting(2); }
};

using ValueEdgeCases = DecimalsSetting;

TEST_F(ValueEdgeCases, GiveTheDefinedResults) {
  // Positions count from 1. Start 0 acts as 1, and a negative start counts from the end, stopping
  // at the first byte: -2 in abcdef gives ef. A search that finds nothing, or has an empty needle,
  // gives 0. Callers can lean on that: with no comma in Paris, the part before it has length 0 - 1
  // and is empty, and the part after starts at 0 + 1 and is the whole text.
  const Case cases[] = {
      {"substring abcdef from 3", [] { return shown(substring("abcdef", 3)); }, "'cdef'"},
      {"substring abcdef from 3 length 2", [] { return shown(substring("abcdef", 3, 2)); }, "'cd'"},
      {"substring abcdef from 0", [] { return shown(substring("abcdef", 0)); }, "'abcdef'"},
      {"substring abcdef from 7", [] { return shown(substring("abcdef", 7)); }, "''"},
      {"substring abcdef from 6 length 5", [] { return shown(substring("abcdef", 6, 5)); }, "'f'"},
      {"substring abcdef from -2", [] { return shown(substring("abcdef", -2)); }, "'ef'"},
      {"substring abcdef from -10 length 3", [] { return shown(substring("abcdef", -10, 3)); }, "'abc'"},
      {"substring abcdef from 2 length 0", [] { return shown(substring("abcdef", 2, 0)); }, "''"},
      {"substring abcdef from 2 length -1", [] { return shown(substring("abcdef", 2, -1)); }, "''"},
      {"find_first blank in New York", [] { return shown(find_first(" ", "New York")); }, "4"},
      {"find_first blank in Paris", [] { return shown(find_first(" ", "Paris")); }, "0"},
      {"find_first empty in abc", [] { return shown(find_first("", "abc")); }, "0"},
      {"find_first abcd in abc", [] { return shown(find_first("abcd", "abc")); }, "0"},
      {"find_first DOI after other commas",
       [] { return shown(find_first(", DOI", "SMITH J, 1998, J HYDROL, V12, P3, DOI 10.1/x")); }, "33"},
      {"find_first a partial match at the end", [] { return shown(find_first(", DOI", "A, B, DO")); }, "0"},
      {"find_first the needle is the text", [] { return shown(find_first("ab", "ab")); }, "1"},
      {"find_first after a false start", [] { return shown(find_first("aab", "aaab")); }, "2"},
      {"find_first a needle of nine", [] { return shown(find_first("123456789", "0123456789")); }, "2"},
      {"find_last comma in a,b,c", [] { return shown(find_last(",", "a,b,c")); }, "4"},
      {"find_last aa in aaa", [] { return shown(find_last("aa", "aaa")); }, "2"},
      {"contains empty in empty", [] { return shown(contains("", "")); }, "false"},
      {"part before the last comma, no comma",
       [] { return shown(substring("Paris", 1, find_last(",", "Paris") - 1)); }, "''"},
      {"part after the last comma, no comma",
       [] { return shown(substring("Paris", find_last(",", "Paris") + 1)); }, "'Paris'"},
      {"trim_right", [] { return shown(trim_right(" a b  ")); }, "'·a·b'"},
      {"trim_right keeps a trailing tab", [] { return shown(trim_right("a\t ")); }, "'a\t'"},
      {"trim_left after a tab", [] { return shown(trim_left("\t a ")); }, "'a·'"},
      {"to_upper zurich", [] { return shown(to_upper("z\xFCrich")); }, "'Z\xFCRICH'"},
      {"to_lower", [] { return shown(to_lower("AbC\xDC")); }, "'abc\xDC'"},
      {"append_lower keeps what is there",
       [] {
         std::string text = "Ab|";
         // The bytes @ [ ` { are the direct neighbours of A-Z and a-z, so a range that is off by
         // one shows up. The literal is split after \x9C because B and E are hex digits and would
         // be read as part of the escape.
         append_lower(text, "Z@[`az{ \xC3\x9C" "BER LONGER THAN SIXTEEN BYTES");
         return shown(text);
       },
       "'Ab|z@[`az{·\xC3\x9C" "ber·longer·than·sixteen·bytes'"},
      {"replace_all aa in aaa", [] { return shown(replace_all("aaa", "aa", "b")); }, "'ba'"},
      {"replace_all comma by nothing", [] { return shown(replace_all("a,b,c", ",", "")); }, "'abc'"},
      {"replace_all search longer than text", [] { return shown(replace_all("ab", "abc", "x")); }, "'ab'"},
      {"blanks 0", [] { return shown(blanks(0)); }, "''"},
      {"blanks -3", [] { return shown(blanks(-3)); }, "''"},
      {"text_to_number  12ab", [] { return shown(text_to_number("  12ab")); }, "integer 12"},
      {"text_to_number -5", [] { return shown(text_to_number("-5")); }, "integer -5"},
      {"text_to_number 3.75", [] { return shown(text_to_number("3.75")); }, "floating 3.750000 decimals 2"},
      {"text_to_number 1.2.3", [] { return shown(text_to_number("1.2.3")); }, "floating 1.200000 decimals 1"},
      {"text_to_number 1e3", [] { return shown(text_to_number("1e3")); }, "integer 1"},
      {"text_to_number empty", [] { return shown(text_to_number("")); }, "integer 0"},
      {"text_to_number abc", [] { return shown(text_to_number("abc")); }, "integer 0"},
      {"text_to_number blanks", [] { return shown(text_to_number("   ")); }, "integer 0"},
      {"text_to_number +7", [] { return shown(text_to_number("\t+7")); }, "integer 7"},
      {"text_to_number 3PS", [] { return shown(text_to_number("3PS")); }, "integer 3"},
      {"text_to_number NE29", [] { return shown(text_to_number("NE29")); }, "integer 0"},
      {"text_to_number beyond 64 bits",
       [] { return shown(text_to_number("18446744073709551616").as_double() == 18446744073709551616.0); },
       "true"},
      {"text_to_number smallest 64-bit integer",
       [] { return shown(text_to_number("-9223372036854775808")); }, "integer -9223372036854775808"},
      {"Paris = Par", [] { return shown(prefix_equals("Paris", "Par")); }, "true"},
      {"Par = Paris", [] { return shown(prefix_equals("Par", "Paris")); }, "false"},
      {"abc = empty", [] { return shown(prefix_equals("abc", "")); }, "true"},
      {"empty = abc", [] { return shown(prefix_equals("", "abc")); }, "false"},
      {"'abc  ' = 'abc'", [] { return shown(prefix_equals("abc  ", "abc")); }, "true"},
      {"'abc' = 'abc  '", [] { return shown(prefix_equals("abc", "abc  ")); }, "false"},
      {"'abc  ' == 'abc'", [] { return shown(exact_equals("abc  ", "abc")); }, "false"},
      {"AB greater than A", [] { return shown(compare_text("AB", "A") > 0); }, "false"},
      {"' X' greater than ' '", [] { return shown(compare_text(" X", " ") > 0); }, "false"},
      {"'X' greater than ' '", [] { return shown(compare_text("X", " ") > 0); }, "true"},
      {"bytes above 127 sort last", [] { return shown(compare_text("\xE9", "z")); }, "1"},
      {"capitals before small letters", [] { return shown(compare_text("Z", "a")); }, "-1"},
      {"default text of integer 5", [] { return shown(number_to_text(integer_number(5))); },
       "'·········5'"},
      {"default text of field width 6 holding 42",
       [] { return shown(number_to_text(integer_number(42, 6))); }, "'····42'"},
      {"default text of field 10,6 holding 0.5",
       [] { return shown(number_to_text(float_number(0.5, 10 - 6 - 1, 6))); }, "'··0.500000'"},
      {"default text of 1 / 3 under setting 2", [] { return shown(number_to_text(quotient(1, 3))); },
       "'·········0.33'"},
      {"default text of 6 / 3 under setting 2", [] { return shown(number_to_text(quotient(6, 3))); },
       "'·········2.00'"},
      {"default text of log 5 under setting 6",
       [] {
         // The setting has to be 6 when natural_log runs, since the result takes its decimals
         // then. The width is 10 before the point, 1 for the point and 6 after: 17 characters.
         set_decimals_setting(6);
         const Text text = number_to_text(natural_log(integer_number(5)));
         // Put back here, not left to TearDown, because later rows of the same table expect 2
         // decimals, such as square_root of 0.
         set_decimals_setting(2);
         return shown(text);
       },
       "'·········1.609438'"},
      {"0.12345 width 6 decimals 3", [] { return shown(number_to_text(float_number(0.12345), 6, 3)); },
       "'·0.123'"},
      {"0.1236 width 6 decimals 3", [] { return shown(number_to_text(float_number(0.1236), 6, 3)); },
       "'·0.124'"},
      {"integer 0 width 6 decimals 3", [] { return shown(number_to_text(integer_number(0), 6, 3)); },
       "'·0.000'"},
      {"2.5 width 1", [] { return shown(number_to_text(float_number(2.5), 1)); }, "'3'"},
      {"0.125 width 5 decimals 2", [] { return shown(number_to_text(float_number(0.125), 5, 2)); },
       "'·0.13'"},
      {"8.995 width 4 decimals 2", [] { return shown(number_to_text(float_number(8.995), 4, 2)); },
       "'9.00'"},
      {"3.7 width 3", [] { return shown(number_to_text(float_number(3.7), 3)); }, "'··4'"},
      {"12345.6 width 6 decimals 1", [] { return shown(number_to_text(float_number(12345.6), 6, 1)); },
       "'******'"},
      {"123 width 2", [] { return shown(number_to_text(integer_number(123), 2)); }, "'**'"},
      {"any number divided by 0", [] { return shown(divide(float_number(7.5, 10, 1), integer_number(0))); },
       "integer 0"},
      {"divided by 0.0", [] { return shown(divide(integer_number(3), float_number(0.0))); }, "integer 0"},
      {"default text of a division by 0", [] { return shown(number_to_text(quotient(1, 0))); },
       "'·········0'"},
      {"square_root of 0", [] { return shown(square_root(integer_number(0))); },
       "floating 0.000000 decimals 2"},
      {"square_root of -4", [] { return shown(square_root(integer_number(-4))); },
       "floating 0.000000 decimals 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(c.actual(), c.expected) << c.operation;
  }
}

TEST_F(DecimalsSetting, SmallerOfGivesAnOperandUnchanged) {
  const Number two_point_zero = float_number(2.0, 10, 1);
  const Number two = integer_number(2);
  // Comparing addresses proves that a reference to an operand comes back, not a copy. 2.0 and 2
  // are equal, so this also fixes that a tie gives the first operand.
  EXPECT_EQ(&smaller_of(two_point_zero, two), &two_point_zero);
  // The chosen operand keeps its own display form: width 10 counts the places before the point, so
  // 10 + 1 + 1 gives 12 characters. The 1.5 below has 4 + 1 + 3 = 8.
  EXPECT_EQ(number_to_text(smaller_of(two_point_zero, two)), "         2.0");
  const Number one_and_a_half = float_number(1.5, 4, 3);
  EXPECT_EQ(&smaller_of(two, one_and_a_half), &one_and_a_half);
  EXPECT_EQ(number_to_text(smaller_of(two, one_and_a_half)), "   1.500");
}

// One number and the form to write it in; width and decimals together choose which number_to_text
// overload the loop calls.
struct Written {
  Number number;
  int width;     // 0: the default form
  int decimals;  // -1: the width-only form
  std::string expected;
};

TEST_F(DecimalsSetting, NumbersRoundHalfAwayFromZeroOverSixteenDigits) {
  const double infinity = std::numeric_limits<double>::infinity();
  // Rounding works on the decimal digits as written, not the exact binary value: 8.995 gives 9.00,
  // but 0.049999999999999, whose nines stop before the 16th digit, gives 0.0. Text that doesn't
  // fit becomes stars across the width: 7 with 2 decimals needs 4 characters, so width 3 gives
  // ***. Rounding comes before that check, so 9.96 with 1 decimal is 10.0 and overflows width 3. A
  // default width of 120 is cut to 90 characters.
  const Written cases[] = {
      {float_number(0.125), 6, 2, "  0.13"},
      {float_number(-0.125), 6, 2, " -0.13"},
      {float_number(-2.5), 2, -1, "-3"},
      {float_number(1.5), 1, -1, "2"},
      {float_number(0.5), 1, -1, "1"},
      // Stored just below the written value: 4 then nines up to the 16th digit.
      {float_number(8.995), 4, 2, "9.00"},
      {float_number(0.285), 4, 2, "0.29"},
      {float_number(1.005), 4, 2, "1.01"},
      {float_number(-8.995), 5, 2, "-9.00"},
      {float_number(8.9949), 4, 2, "8.99"},
      {float_number(8.99499999), 4, 2, "8.99"},
      {float_number(0.049999999999999), 4, 1, " 0.0"},
      // Digits beyond the 16th significant one are written as 0.
      {float_number(0.1), 22, 20, "0.10000000000000000000"},
      {divide(integer_number(1), integer_number(3)), 22, 20, "0.33333333333333330000"},
      {float_number(123456789012345678.0), 20, -1, "  123456789012345700"},
      // A carry can need one more digit before the point.
      {float_number(9.96), 4, 1, "10.0"},
      {float_number(9.96), 3, 1, "***"},
      {float_number(99999.5), 6, -1, "100000"},
      // No minus sign when nothing but zeros is shown.
      {float_number(-0.004), 5, 2, " 0.00"},
      {float_number(-0.4), 2, -1, " 0"},
      {float_number(-0.0), 3, -1, "  0"},
      {integer_number(-5), 3, -1, " -5"},
      {integer_number(-5), 1, -1, "*"},
      {float_number(-1.5), 4, 2, "****"},
      {integer_number(std::numeric_limits<std::int64_t>::min()), 20, -1, "-9223372036854775808"},
      // Widths and decimals of the explicit forms.
      {float_number(0.5), 0, -1, "         1"},
      {float_number(1.25), 1, 2, "1"},
      {float_number(1.25), 6, 0, "     1"},
      {float_number(1.25), 6, -3, "     1"},
      {integer_number(7), 3, 2, "***"},
      // Infinity, and a number too wide for its own default width.
      {float_number(infinity), 6, 2, "******"},
      {natural_log(integer_number(0)), 0, 0, "***********************"},
      {integer_number(123456, 4), 0, 0, "****"},
      {integer_number(5, 120), 0, 0, std::string(89, ' ') + "5"},
  };
  for (const Written& c : cases) {
    Text text;
    // Tested first, and on both fields: width 0 with decimals -1 must still reach the width-only
    // call, where 0 gives 10 characters, and width 6 with decimals 0 the three-argument one.
    if (c.width == 0 && c.decimals == 0) {
      text = number_to_text(c.number);
    } else if (c.decimals < 0) {
      text = number_to_text(c.number, c.width);
    } else {
      text = number_to_text(c.number, c.width, c.decimals);
    }
    // The message gives the number with its kind, since several rows differ just in sign, width or
    // decimals.
    EXPECT_EQ(text, c.expected) << shown(c.number) << " width " << c.width << " decimals " << c.decimals;
  }
}

TEST_F(DecimalsSetting, ComputedNumbersCarryTheirKindAndDisplayAttributes) {
  const Number one_decimal = float_number(1.5, 10, 1);
  const Number three_decimals = float_number(0.125, 10, 3);
  // The largest 64-bit integer, so adding 1 or doubling it leaves the integer range and the result
  // must turn floating rather than wrap round.
  const Number big = integer_number(std::numeric_limits<std::int64_t>::max());
  // Sums and differences take the larger count of decimals, products add them (1 + 3 = 4), and
  // quotients and powers use the setting. Width is 10 while the whole part fits in ten characters,
  // otherwise 20: 9,999,999,999 fits, but -1,000,000,000 needs eleven with its sign.
  struct Expected {
    const char* what;
    Number number;
    bool is_float;
    int width;
    int decimals;
  } cases[] = {
      {"sum of integers", add(integer_number(2), integer_number(3)), false, 10, 0},
      {"sum overflowing 64 bits", add(big, integer_number(1)), true, 20, 0},
      {"difference with a floating operand", subtract(one_decimal, three_decimals), true, 10, 3},
      {"product of integers", multiply(integer_number(4), integer_number(5)), false, 10, 0},
      {"product overflowing 64 bits", multiply(big, integer_number(2)), true, 20, 0},
      {"product with floating operands", multiply(one_decimal, three_decimals), true, 10, 4},
      {"quotient of integers dividing evenly", divide(integer_number(6), integer_number(3)), true, 10, 2},
      {"quotient by zero", divide(integer_number(6), integer_number(0)), false, 10, 0},
      {"power", power(integer_number(2), integer_number(3)), true, 10, 2},
      {"large floating sum", add(float_number(9'999'999'999.0), integer_number(1)), true, 20, 0},
      {"floating difference below -999,999,999", subtract(float_number(-999'999'999.0), integer_number(1)), true,
       20, 0},
      {"integer below -999,999,999", subtract(integer_number(-999'999'999), integer_number(1)), false, 20, 0},
      {"integer of ten digits", add(integer_number(9'999'999'998), integer_number(1)), false, 10, 0},
  };
  for (const Expected& c : cases) {
    EXPECT_EQ(c.number.is_float, c.is_float) << c.what;
    EXPECT_EQ(c.number.width, c.width) << c.what;
    EXPECT_EQ(c.number.decimals, c.decimals) << c.what;
  }
  // 2^63 is a power of two and exact as a double, so plain equality is right here.
  EXPECT_EQ(add(big, integer_number(1)).floating, 9223372036854775808.0);
  // 9 * 10^18 is just below the 64-bit limit of about 9.22 * 10^18, so large operands alone must
  // not push the product into floating.
  EXPECT_EQ(multiply(integer_number(3'000'000'000), integer_number(3'000'000'000)).integer,
            9'000'000'000'000'000'000);
}

TEST_F(DecimalsSetting, TheSettingGivesTheDecimalsAtTheMomentOfTheOperation) {
  EXPECT_EQ(decimals_setting(), 2);
  const Number before = divide(integer_number(1), integer_number(3));
  set_decimals_setting(6);
  const Number after = divide(integer_number(1), integer_number(3));
  EXPECT_EQ(number_to_text(before), "         0.33");
  EXPECT_EQ(number_to_text(after), "         0.333333");
  EXPECT_EQ(number_to_text(square_root(integer_number(2))), "         1.414214");
  // The setting decides here as well; the exponent's own single decimal plays no part.
  EXPECT_EQ(number_to_text(power(integer_number(2), float_number(0.5, 10, 1))), "         1.414214");
}

TEST(NumberComparison, IsExactForIntegersAndByDoubleOtherwise) {
  // A double can't hold this value and would round it to 2^53, making the two integers equal, so a
  // result of 1 shows they were compared as integers.
  const Number big = integer_number(9'007'199'254'740'993);  // 2^53 + 1
  EXPECT_EQ(compare_numbers(big, integer_number(9'007'199'254'740'992)), 1);
  // In doubles 0.1 + 0.2 lies slightly above 0.3, and the comparison must report that instead of
  // rounding to the displayed decimals.
  EXPECT_EQ(compare_numbers(float_number(0.1 + 0.2), float_number(0.3)), 1);
  EXPECT_EQ(compare_numbers(float_number(2.0, 10, 1), integer_number(2)), 0);
  EXPECT_EQ(compare_numbers(integer_number(-1), float_number(-0.5)), -1);
}

// The views cut the text itself: what they give lies inside it.
TEST(TextViews, CutTheTextWithoutACopy) {
  // 18 bytes with two blanks at either end. The views point into this string, so it has to outlive
  // them.
  const std::string text = "  Kuwait, Kuwait  ";
  const std::string_view all(text);
  const std::string_view city = substring_view(all, 3, 6);
  EXPECT_EQ(city, "Kuwait");
  // Position 3 is offset 2. Equal addresses, not just equal bytes, show that nothing was copied.
  EXPECT_EQ(city.data(), text.data() + 2);
  // Counting back 8 from 18 bytes gives offset 10, the second Kuwait.
  EXPECT_EQ(substring_view(all, -8).data(), text.data() + 10);
  EXPECT_EQ(trim_both_view(all), "Kuwait, Kuwait");
  EXPECT_EQ(trim_both_view(all).data(), text.data() + 2);
  EXPECT_EQ(first_bytes(all, 4), "  Ku");
  // A count beyond the end is cut to the length of the text, and a start beyond it gives an empty
  // view.
  EXPECT_EQ(first_bytes(all, 99), all);
  EXPECT_EQ(substring_view(all, 30), "");
}

// Two fast paths that must read as the general rules do.
TEST(TextViews, SortingAfterABlankMatchesCompareText) {
  // Inputs lie on both sides of the blank: empty and tab below it, ! just above. \x80 and \xff are
  // negative where char is signed, so they catch a signed comparison. "  x" must not sort after a
  // blank, because compare_text looks no further than its second text.
  for (const char* text : {"", " ", "  x", "!", "a", "\t", "\x7f", "\x80" "abc", "\xff"}) {
    EXPECT_EQ(sorts_after_blank(text), compare_text(text, " ") == 1) << text;
  }
}

TEST(TextViews, PositiveNumberReadingMatchesTextToNumber) {
  // Covers the spots where a shortcut could go astray: zeros in several spellings, 0.5 with its
  // first nonzero digit after the point, signs, leading white space, letters before or after the
  // digits, and twenty digits, which don't fit 64 bits.
  for (const char* text : {"", "    ", "2001", "0000", " 001", "-5", "+7", "0.5", ".5", "1.2.3", "12ab", "ab12",
                           "  0", "\t\r\n9", "-0", "+-5", "99999999999999999999", "0.000", "3456", "V 12"}) {
    // The expected answer is computed, not written down, so a change to text_to_number has to be
    // made in the fast path as well.
    EXPECT_EQ(reads_as_positive_number(text), text_to_number(text).as_double() > 0) << text;
  }
}

}  // namespace
}  // namespace wosnet
