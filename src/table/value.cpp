#include "table/value.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstring>
#include <limits>

namespace wosnet {

namespace {

int run_decimals = 2;

constexpr int kDefaultWidth = 10;
constexpr int kWideWidth = 20;
constexpr int kMaxDefaultWidth = 90;
constexpr int kSignificantDigits = 16;

// Computed values far outside the usual range get a default width of 20 so
// that their default text still fits.
bool needs_wide_width(double value) { return value > 9'999'999'999.0 || value < -999'999'999.0; }
bool needs_wide_width(std::int64_t value) {
  return value > 9'999'999'999LL || value < -999'999'999LL;
}

Number computed_float(double value, int decimals) {
  Number n;
  n.is_float = true;
  n.floating = value;
  n.width = needs_wide_width(value) ? kWideWidth : kDefaultWidth;
  n.decimals = decimals;
  return n;
}

Number computed_integer(std::int64_t value) {
  Number n;
  n.integer = value;
  n.width = needs_wide_width(value) ? kWideWidth : kDefaultWidth;
  return n;
}

bool is_white(unsigned char byte) {
  return byte == ' ' || byte == '\t' || byte == '\n' || byte == '\r';
}

std::uint64_t magnitude(std::int64_t value) {
  return value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
}

// A value ready to be written: its shown digits are `digits` (no leading
// zeros, empty for zero), the last of which stands at decimal place
// `last_place` (0 = units, -1 = tenths, ...); all lower places are 0.
struct DecimalDigits {
  char digits[24];
  int length = 0;
  int last_place = 0;
  bool negative = false;

  bool is_zero() const { return length == 0; }
  // The digit at a decimal place, '0' outside the shown digits.
  char at(int place) const {
    const int index = (last_place + length - 1) - place;
    return (index >= 0 && index < length) ? digits[index] : '0';
  }
  // How many digits the part before the point needs (at least one).
  int integer_digits() const {
    if (is_zero()) return 1;
    return std::max(last_place + length, 1);
  }
};

void strip_leading_zeros(DecimalDigits& d) {
  int skip = 0;
  while (skip < d.length && d.digits[skip] == '0') ++skip;
  if (skip == 0) return;
  std::memmove(d.digits, d.digits + skip, static_cast<std::size_t>(d.length - skip));
  d.length -= skip;
}

// Rounds a finite double to `decimals` places, half away from zero, over its
// first 16 significant digits; a 4 followed by nines up to the 16th digit
// (the 16th may be 2 or more) rounds up, so decimal values stored just below
// their written form (8.995) round as written.
DecimalDigits float_digits_of(double value, int decimals) {
  DecimalDigits out;
  out.negative = std::signbit(value);
  if (value == 0.0) return out;

  // d.ddddddddddddddde+XXX: 16 correctly rounded significant digits.
  char text[32];
  const auto result = std::to_chars(text, text + sizeof text, std::fabs(value),
                                    std::chars_format::scientific, kSignificantDigits - 1);
  char significant[kSignificantDigits];
  significant[0] = text[0];
  std::memcpy(significant + 1, text + 2, kSignificantDigits - 1);
  const char* exponent_text = text + 2 + (kSignificantDigits - 1) + 1;  // after 'e'
  int exponent = 0;
  std::from_chars(exponent_text + (*exponent_text == '+' ? 1 : 0), result.ptr, exponent);

  // significant[i] stands at place exponent - i; the first dropped digit is
  // the one at place -(decimals + 1).
  const int first_dropped = exponent + decimals + 1;
  if (first_dropped >= kSignificantDigits) {
    std::memcpy(out.digits, significant, kSignificantDigits);
    out.length = kSignificantDigits;
    out.last_place = exponent - (kSignificantDigits - 1);
    return out;
  }
  if (first_dropped < 0) return out;  // below half a unit of the last place

  const char dropped = significant[first_dropped];
  bool round_up = dropped >= '5';
  if (dropped == '4' && first_dropped < kSignificantDigits - 1) {
    round_up = significant[kSignificantDigits - 1] >= '2';
    for (int i = first_dropped + 1; round_up && i < kSignificantDigits - 1; ++i) {
      round_up = significant[i] == '9';
    }
  }
  // Kept digits with one spare position in front for a carry.
  out.digits[0] = '0';
  std::memcpy(out.digits + 1, significant, static_cast<std::size_t>(first_dropped));
  out.length = first_dropped + 1;
  out.last_place = -decimals;
  if (round_up) {
    int i = out.length - 1;
    while (out.digits[i] == '9') out.digits[i--] = '0';
    ++out.digits[i];
  }
  strip_leading_zeros(out);
  return out;
}

Text asterisks(int count) { return Text(static_cast<std::size_t>(std::max(count, 0)), '*'); }

// Writes right-aligned into `total` positions with `decimals` after a point.
Text layout(const DecimalDigits& d, int total, int decimals) {
  const int before_point = decimals > 0 ? total - decimals - 1 : total;
  const bool show_sign = d.negative && !d.is_zero();
  const int needed = d.integer_digits() + (show_sign ? 1 : 0);
  if (needed > before_point) return asterisks(total);

  Text out(static_cast<std::size_t>(total), ' ');
  int pos = total - 1;
  for (int place = -decimals; place < 0; ++place) out[static_cast<std::size_t>(pos--)] = d.at(place);
  if (decimals > 0) out[static_cast<std::size_t>(pos--)] = '.';
  for (int place = 0; place < d.integer_digits(); ++place) {
    out[static_cast<std::size_t>(pos--)] = d.at(place);
  }
  if (show_sign) out[static_cast<std::size_t>(pos)] = '-';
  return out;
}

// The integer case of layout, straight from the binary value.
Text layout_integer(std::int64_t value, int total, int decimals) {
  const int before_point = decimals > 0 ? total - decimals - 1 : total;
  std::uint64_t rest = magnitude(value);
  int digit_count = 1;
  for (std::uint64_t r = rest; r >= 10; r /= 10) ++digit_count;
  if (digit_count + (value < 0 ? 1 : 0) > before_point) return asterisks(total);

  Text out(static_cast<std::size_t>(total), ' ');
  char* pos = out.data() + total;
  if (decimals > 0) {
    pos -= decimals;
    std::memset(pos, '0', static_cast<std::size_t>(decimals));
    *--pos = '.';
  }
  do {
    *--pos = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *--pos = '-';
  return out;
}

Text write_number(const Number& n, int total, int decimals) {
  if (total < 1) return Text();
  if (!n.is_float) return layout_integer(n.integer, total, decimals);
  if (!std::isfinite(n.floating)) return asterisks(total);
  // Whole values within 15 digits are written exactly without the decimal
  // expansion; this is the common case of counts.
  const double v = n.floating;
  if (v >= -1e15 && v <= 1e15 && v == std::trunc(v)) {
    return layout_integer(static_cast<std::int64_t>(v), total, decimals);
  }
  return layout(float_digits_of(v, decimals), total, decimals);
}

}  // namespace

Number integer_number(std::int64_t value, int width) {
  Number n;
  n.integer = value;
  n.width = (width == kDefaultWidth && needs_wide_width(value)) ? kWideWidth : width;
  return n;
}

Number float_number(double value, int width, int decimals) {
  Number n;
  n.is_float = true;
  n.floating = value;
  n.width = width;
  n.decimals = decimals;
  return n;
}

Number add(const Number& a, const Number& b) {
  if (!a.is_float && !b.is_float) {
    std::int64_t sum = 0;
    if (__builtin_add_overflow(a.integer, b.integer, &sum)) {
      return computed_float(static_cast<double>(a.integer) + static_cast<double>(b.integer), 0);
    }
    return computed_integer(sum);
  }
  return computed_float(a.as_double() + b.as_double(), std::max(a.decimals, b.decimals));
}

Number subtract(const Number& a, const Number& b) {
  if (!a.is_float && !b.is_float) {
    std::int64_t difference = 0;
    if (__builtin_sub_overflow(a.integer, b.integer, &difference)) {
      return computed_float(static_cast<double>(a.integer) - static_cast<double>(b.integer), 0);
    }
    return computed_integer(difference);
  }
  return computed_float(a.as_double() - b.as_double(), std::max(a.decimals, b.decimals));
}

Number multiply(const Number& a, const Number& b) {
  if (!a.is_float && !b.is_float) {
    std::int64_t product = 0;
    if (__builtin_mul_overflow(a.integer, b.integer, &product)) {
      return computed_float(static_cast<double>(a.integer) * static_cast<double>(b.integer), 0);
    }
    return computed_integer(product);
  }
  return computed_float(a.as_double() * b.as_double(), a.decimals + b.decimals);
}

Number divide(const Number& a, const Number& b) {
  const double divisor = b.as_double();
  if (divisor == 0.0) return integer_number(0);
  return computed_float(a.as_double() / divisor, run_decimals);
}

Number power(const Number& base, const Number& exponent) {
  return computed_float(std::pow(base.as_double(), exponent.as_double()), run_decimals);
}

Number square_root(const Number& n) {
  const double v = n.as_double();
  return computed_float(v > 0.0 ? std::sqrt(v) : 0.0, run_decimals);
}

Number natural_log(const Number& n) {
  const double v = n.as_double();
  return computed_float(v > 0.0 ? std::log(v) : -std::numeric_limits<double>::infinity(),
                        run_decimals);
}

int compare_numbers(const Number& a, const Number& b) {
  if (!a.is_float && !b.is_float) return (a.integer > b.integer) - (a.integer < b.integer);
  const double x = a.as_double();
  const double y = b.as_double();
  return (x > y) - (x < y);
}

const Number& smaller_of(const Number& a, const Number& b) {
  return compare_numbers(b, a) < 0 ? b : a;
}

int decimals_setting() { return run_decimals; }
void set_decimals_setting(int decimals) { run_decimals = decimals; }

// --- Texts -----------------------------------------------------------------

std::string_view substring_view(std::string_view text, std::int64_t start) {
  return substring_view(text, start, text_length(text));
}

std::string_view substring_view(std::string_view text, std::int64_t start, std::int64_t length) {
  const std::int64_t n = text_length(text);
  std::int64_t begin = 0;  // 0-based
  if (start < 0) {
    begin = std::max<std::int64_t>(n + start, 0);
  } else if (start > 0) {
    begin = start - 1;
  }
  if (begin >= n || length <= 0) return {};
  const std::int64_t count = std::min(length, n - begin);
  return text.substr(static_cast<std::size_t>(begin), static_cast<std::size_t>(count));
}

Text substring(std::string_view text, std::int64_t start) { return Text(substring_view(text, start)); }

Text substring(std::string_view text, std::int64_t start, std::int64_t length) {
  return Text(substring_view(text, start, length));
}

std::int64_t find_first(std::string_view needle, std::string_view text) {
  if (needle.empty() || needle.size() > text.size()) return 0;
  if (needle.size() == 1) {
    const void* at = std::memchr(text.data(), needle[0], text.size());
    return at == nullptr ? 0 : static_cast<const char*>(at) - text.data() + 1;
  }
  // Short needles (", DOI" in every cited reference): the first byte found
  // with memchr, the rest compared in place rather than by a call per candidate.
  if (needle.size() <= 8) {
    const char* const last = text.data() + (text.size() - needle.size());
    for (const char* from = text.data(); from <= last;) {
      const auto* at = static_cast<const char*>(std::memchr(from, needle[0], static_cast<std::size_t>(last - from) + 1));
      if (at == nullptr) return 0;
      std::size_t i = 1;
      while (i < needle.size() && at[i] == needle[i]) ++i;
      if (i == needle.size()) return at - text.data() + 1;
      from = at + 1;
    }
    return 0;
  }
  const auto at = text.find(needle);
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

std::int64_t find_last(std::string_view needle, std::string_view text) {
  if (needle.empty() || needle.size() > text.size()) return 0;
  if (needle.size() == 1) {
    const void* at = ::memrchr(text.data(), needle[0], text.size());
    return at == nullptr ? 0 : static_cast<const char*>(at) - text.data() + 1;
  }
  const auto at = text.rfind(needle);
  return at == std::string_view::npos ? 0 : static_cast<std::int64_t>(at) + 1;
}

bool contains(std::string_view needle, std::string_view text) {
  return find_first(needle, text) > 0;
}

std::string_view trim_right_view(std::string_view text) {
  // Stored fields end in long runs of blanks: eight at a time first.
  constexpr std::uint64_t kEightBlanks = 0x2020202020202020;
  std::size_t end = text.size();
  while (end >= 8) {
    std::uint64_t word = 0;
    std::memcpy(&word, text.data() + end - 8, 8);
    if (word != kEightBlanks) break;
    end -= 8;
  }
  while (end > 0 && text[end - 1] == ' ') --end;
  return text.substr(0, end);
}

std::string_view trim_left_view(std::string_view text) {
  std::size_t begin = 0;
  while (begin < text.size() && is_white(static_cast<unsigned char>(text[begin]))) ++begin;
  return text.substr(begin);
}

Text trim_right(std::string_view text) { return Text(trim_right_view(text)); }
Text trim_left(std::string_view text) { return Text(trim_left_view(text)); }

Text to_upper(std::string_view text) {
  Text out(text);
  for (char& c : out) c = upper_ascii(c);
  return out;
}

void append_lower(std::string& to, std::string_view text) {
  // Appended first and lowered in place: a loop the compiler vectorises.
  const std::size_t start = to.size();
  to.append(text);
  for (char* c = to.data() + start; c != to.data() + to.size(); ++c) *c = lower_ascii(*c);
}

Text to_lower(std::string_view text) {
  Text out;
  append_lower(out, text);
  return out;
}

Text control_bytes_as_blanks(std::string_view text) {
  Text out(text);
  for (char& byte : out) {
    const auto code = static_cast<unsigned char>(byte);
    if (code < 0x20 || code == 0x7F) byte = ' ';
  }
  return out;
}

Text replace_all(std::string_view text, std::string_view search, std::string_view replacement) {
  if (search.empty() || search.size() > text.size()) return Text(text);
  Text out;
  std::size_t from = 0;
  std::size_t at = text.find(search);
  if (at == std::string_view::npos) return Text(text);
  out.reserve(text.size());
  while (at != std::string_view::npos) {
    out.append(text.substr(from, at - from));
    out.append(replacement);
    from = at + search.size();
    at = text.find(search, from);
  }
  out.append(text.substr(from));
  return out;
}

Text blanks(std::int64_t count) {
  return count <= 0 ? Text() : Text(static_cast<std::size_t>(count), ' ');
}

// --- Numbers as text -------------------------------------------------------

bool reads_as_positive_number(std::string_view text) {
  text = trim_left_view(text);
  bool negative = false;
  if (!text.empty() && (text.front() == '-' || text.front() == '+')) {
    negative = text.front() == '-';
    text.remove_prefix(1);
  }
  bool point_seen = false;
  bool nonzero_digit = false;
  for (char c : text) {
    if (c >= '0' && c <= '9') {
      if (c != '0') nonzero_digit = true;
    } else if (c == '.' && !point_seen) {
      point_seen = true;
    } else {
      break;
    }
  }
  return nonzero_digit && !negative;
}

Number text_to_number(std::string_view text) {
  const char* p = text.data();
  const char* const end = p + text.size();
  while (p < end && is_white(static_cast<unsigned char>(*p))) ++p;
  bool negative = false;
  if (p < end && (*p == '-' || *p == '+')) negative = *p++ == '-';

  const char* const number_begin = p;
  std::uint64_t whole = 0;
  bool overflow = false;
  while (p < end && *p >= '0' && *p <= '9') {
    const auto digit = static_cast<std::uint64_t>(*p - '0');
    if (whole > (std::numeric_limits<std::uint64_t>::max() - digit) / 10) overflow = true;
    if (!overflow) whole = whole * 10 + digit;
    ++p;
  }
  bool has_digits = p != number_begin;
  int decimals = 0;
  const bool has_point = p < end && *p == '.';
  if (has_point) {
    ++p;
    while (p < end && *p >= '0' && *p <= '9') {
      ++decimals;
      ++p;
    }
    has_digits = has_digits || decimals > 0;
  }
  if (!has_digits) return integer_number(0);

  constexpr std::uint64_t kLargestPositive = std::numeric_limits<std::int64_t>::max();
  if (!has_point && !overflow && whole <= kLargestPositive + (negative ? 1 : 0)) {
    return integer_number(negative ? static_cast<std::int64_t>(0 - whole)
                                   : static_cast<std::int64_t>(whole));
  }
  // A decimal fraction or a whole number beyond 64 bits: the nearest double.
  double value = 0.0;
  std::from_chars(number_begin, p, value, std::chars_format::fixed);
  return float_number(negative ? -value : value, kDefaultWidth, decimals);
}

Text number_to_text(const Number& n) {
  const int width = std::min(n.width, kMaxDefaultWidth);
  const int decimals = std::clamp(n.decimals, 0, kMaxDefaultWidth);
  return write_number(n, decimals > 0 ? width + 1 + decimals : width, decimals);
}

Text number_to_text(const Number& n, int width) {
  return write_number(n, width < 1 ? kDefaultWidth : width, 0);
}

Text number_to_text(const Number& n, int width, int decimals) {
  if (width < 1) width = kDefaultWidth;
  if (width == 1 || decimals < 0) decimals = 0;
  if (decimals > 0 && decimals >= width - 1) return asterisks(width);  // no digit before the point
  return write_number(n, width, decimals);
}

// --- Comparison --------------------------------------------------------------

bool prefix_equals(std::string_view a, std::string_view b) {
  return b.size() <= a.size() && (b.empty() || std::memcmp(a.data(), b.data(), b.size()) == 0);
}

bool exact_equals(std::string_view a, std::string_view b) { return a == b; }

int compare_text(std::string_view a, std::string_view b) {
  const std::size_t common = std::min(a.size(), b.size());
  const int order = common == 0 ? 0 : std::memcmp(a.data(), b.data(), common);
  if (order != 0) return order < 0 ? -1 : 1;
  return a.size() < b.size() ? -1 : 0;
}

}  // namespace wosnet
