// Texts and numbers as every phase of wosnet sees them.
//
// A text is a byte string; positions count from 1 and 0 means "not found".
// A number is an integer or a double that carries a display width and a
// number of decimals, which decide how number_to_text writes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace wosnet {

using Text = std::string;

struct Number {
  bool is_float = false;
  std::int64_t integer = 0;  // the value when !is_float
  double floating = 0.0;     // the value when is_float
  int width = 10;            // floating: positions before the point, sign included
  int decimals = 0;

  double as_double() const { return is_float ? floating : static_cast<double>(integer); }
};

// An integer of display width 10 (constants, counters, row numbers, positions);
// with the default width, a value above 9,999,999,999 or below -999,999,999
// takes width 20, as computed results do.
Number integer_number(std::int64_t value, int width = 10);
// A floating value with the given display width (before the point) and decimals.
Number float_number(double value, int width = 10, int decimals = 0);

// Arithmetic with the result kinds and display attributes of the value rules.
// Computed results take width 10, or 20 when above 9,999,999,999 or below
// -999,999,999; integer results that overflow 64 bits become floating.
Number add(const Number& a, const Number& b);
Number subtract(const Number& a, const Number& b);
Number multiply(const Number& a, const Number& b);
// Always floating with the current decimals setting; a zero divisor gives the integer 0.
Number divide(const Number& a, const Number& b);
Number power(const Number& base, const Number& exponent);
Number square_root(const Number& n);  // 0 for arguments <= 0
Number natural_log(const Number& n);  // -infinity for arguments <= 0
const Number& smaller_of(const Number& a, const Number& b);  // the first when equal
int compare_numbers(const Number& a, const Number& b);       // -1, 0, 1 by value

// The run-wide decimals setting: 2 at the start of a run, 6 in the similarity phase.
int decimals_setting();
void set_decimals_setting(int decimals);

// 1-based start; 0 counts as 1; a negative start counts from the end; a
// length of 0 or less gives the empty text.
Text substring(std::string_view text, std::int64_t start);
Text substring(std::string_view text, std::int64_t start, std::int64_t length);
// An empty needle is found nowhere.
std::int64_t find_first(std::string_view needle, std::string_view text);
std::int64_t find_last(std::string_view needle, std::string_view text);
bool contains(std::string_view needle, std::string_view text);
Text trim_right(std::string_view text);  // blanks only
Text trim_left(std::string_view text);   // blank, tab, LF, CR

// The same rules as views into the text, without a copy, for the loops over
// many rows (the import's texts).
std::string_view substring_view(std::string_view text, std::int64_t start);
std::string_view substring_view(std::string_view text, std::int64_t start, std::int64_t length);
std::string_view trim_right_view(std::string_view text);
std::string_view trim_left_view(std::string_view text);
inline std::string_view trim_both_view(std::string_view text) { return trim_left_view(trim_right_view(text)); }
// The first `count` bytes: what a field of that width keeps.
inline std::string_view first_bytes(std::string_view text, std::size_t count) {
  return text.substr(0, count < text.size() ? count : text.size());
}
// compare_text(text, " ") == 1: not empty, and its first byte is above a blank.
inline bool sorts_after_blank(std::string_view text) {
  return !text.empty() && static_cast<unsigned char>(text.front()) > 0x20;
}
// A hash of texts for maps keyed by Text that are searched with views,
// without making a Text for each search (with std::equal_to<>).
struct TextHash {
  using is_transparent = void;
  std::size_t operator()(std::string_view text) const { return std::hash<std::string_view>{}(text); }
};
// text_to_number(text) is above 0, read without making the number.
bool reads_as_positive_number(std::string_view text);

// One ASCII letter in the other case; every other byte as it is.
inline char upper_ascii(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
inline char lower_ascii(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

Text to_upper(std::string_view text);    // ASCII letters only
Text to_lower(std::string_view text);
// to_lower(text) appended to `to`, without a text of its own.
void append_lower(std::string& to, std::string_view text);
Text replace_all(std::string_view text, std::string_view search, std::string_view replacement);
// The text with each control byte (0 to 31, and 127: CR, LF, tab, escape
// ...) as a blank, for a line that a reader splits at them.
Text control_bytes_as_blanks(std::string_view text);
Text blanks(std::int64_t count);
inline std::int64_t text_length(std::string_view text) { return static_cast<std::int64_t>(text.size()); }

Number text_to_number(std::string_view text);
// Default form: the number's own width and decimals.
Text number_to_text(const Number& n);
// Width only: no decimals (a width below 1 counts as 10).
Text number_to_text(const Number& n, int width);
// Width and decimals; d <= 0 means no decimals, width 1 ignores decimals.
Text number_to_text(const Number& n, int width, int decimals);

// `=`: true when a begins with b (an empty b equals everything).
bool prefix_equals(std::string_view a, std::string_view b);
// `==`: same length, same bytes.
bool exact_equals(std::string_view a, std::string_view b);
// -1, 0, 1 under the prefix rule, unsigned bytes.
int compare_text(std::string_view a, std::string_view b);

}  // namespace wosnet
