#include "import/addresses_text.h"

#include "import/import_schemas.h"
#include "table/value.h"

namespace wosnet {

namespace {

constexpr auto kAddressWidth = static_cast<std::size_t>(field_width(kAddressFields, "cs"));
constexpr auto kCountryWidth = static_cast<std::size_t>(field_width(kAddressFields, "country"));

std::string padded(std::string_view text, std::size_t width) {
  std::string field(first_bytes(text, width));
  field.resize(width, ' ');
  return field;
}

// Drops a final period of the text without its trailing blanks.
std::string without_final_period(std::string_view field) {
  std::string_view text = trim_right_view(field);
  if (text.ends_with(".")) text.remove_suffix(1);
  return std::string(text);
}

bool looks_like_state_and_postal_code(std::string_view country_field) {
  // For "NY 10027" the third character is the blank and characters 4 to 8, "10027", are the
  // number. The size test must come first, as it guards the index.
  return country_field.size() >= 3 && country_field[2] == ' ' &&
         reads_as_positive_number(substring_view(country_field, 4, 5));
}

// The first part of an address names a place in capitals or digits (or
// letters beyond ASCII) and more parts follow after a comma.
bool begins_like_address(std::string_view text) {
  if (text.empty()) return false;
  const auto first = static_cast<unsigned char>(text.front());
  const bool capital_or_digit = (first >= 'A' && first <= 'Z') || (first >= '0' && first <= '9') || first >= 0x80;
  const std::size_t comma = text.find(',');
  return capital_or_digit && comma != std::string_view::npos && comma + 1 < text.size();
}

}  // namespace

bool continues_address(std::string_view address, std::string_view line) {
  const std::string_view before = trim_right_view(address);
  const std::string_view piece = trim_both_view(line);
  if (before.empty() || piece.empty() || before.ends_with('.')) return false;
  return before.ends_with(',') || before.ends_with('&') || !begins_like_address(piece);
}

BracketedAddress split_bracket_list(std::string_view text) {
  const std::int64_t closing = find_first("]", text);
  BracketedAddress result;
  // In "[Quorn, A] Univ X" the "]" is at 10, so the list is characters 1 to 9 and the address
  // starts at 11. Without "]" the address is the whole text.
  result.bracket_text = std::string(substring_view(text, 1, closing - 1));
  result.address = std::string(trim_both_view(substring_view(text, closing + 1)));
  return result;
}

SettledAddress settle_address(std::string_view address) {
  const std::string cs_field = padded(address, kAddressWidth);
  // The comma is sought in the field already cut to 254 characters, so the country comes from what
  // is stored. Without a comma the whole field is taken.
  const std::string_view after_last_comma = substring_view(cs_field, find_last(",", cs_field) + 1);
  std::string country_field = padded(trim_left_view(after_last_comma), kCountryWidth);

  country_field = padded(without_final_period(country_field), kCountryWidth);
  SettledAddress result;
  result.cs = without_final_period(cs_field);
  if (contains("USA", country_field) || looks_like_state_and_postal_code(country_field)) {
    result.country = "USA";
  } else {
    result.country = std::string(trim_right_view(country_field));
  }
  return result;
}

std::string reduce_reprint_address(std::string_view joined_text) {
  std::string text = replace_all(joined_text, "|||", "");

  const std::int64_t parenthesis = find_first(")", text);
  if (parenthesis > 0) text = std::string(substring_view(text, parenthesis + 3));

  // A last part that repeats the part before it, as in "Safat, Kuwait, Kuwait".
  // The positions follow the substring rules exactly: without a comma the
  // "repetition" is the whole text, which leaves a leading blank and so no row.
  const std::int64_t last_comma = find_last(",", text);
  const std::string last_part(trim_left_view(substring_view(text, last_comma + 1)));
  const auto part_length = static_cast<std::int64_t>(last_part.size());
  // In "Safat, Kuwait, Kuwait" the last comma is at 14 and the last part has 6 characters, so the
  // comparison starts at 8 and finds "Kuwait". Characters 1 to 7, trimmed, then give "Safat," and
  // the result is "Safat, Kuwait".
  const std::int64_t repeat_start = last_comma - part_length;
  const std::string_view before_comma = substring_view(text, repeat_start, part_length);
  if (before_comma == last_part && !contains("LUXEMB", to_upper(last_part))) {
    text = std::string(trim_right_view(substring_view(text, 1, repeat_start - 1))) + " " + last_part;
  }

  const std::int64_t period = find_first(".", text);
  if (period > 0) text = std::string(substring_view(text, 1, period - 1));
  return text;
}

std::string_view city_segment(std::string_view cs) {
  // "Univ X, Boston, MA 02139" is first cut to "Univ X, Boston", whose last comma then leaves "
  // Boston".
  const std::string_view before_last_comma = substring_view(cs, 1, find_last(",", cs) - 1);
  return substring_view(before_last_comma, find_last(",", before_last_comma) + 1);
}

std::vector<bool> repeated_reprint_rows(const std::vector<DocumentAddress>& rows) {
  std::vector<bool> repeated(rows.size(), false);
  // Each C1 row is compared with the reprint rows after it only: a document
  // with many addresses has one or two reprint rows.
  std::vector<std::size_t> reprints;
  for (std::size_t j = 0; j < rows.size(); ++j) {
    if (rows[j].csnr == kReprintAddressNumber) reprints.push_back(j);
  }
  if (reprints.empty()) return repeated;
  for (std::size_t i = 0; i < reprints.back(); ++i) {
    if (rows[i].csnr == kReprintAddressNumber) continue;
    const std::string_view segment = city_segment(rows[i].cs);
    if (segment.empty()) continue;
    const std::string_view country = trim_right_view(rows[i].country);
    for (const std::size_t j : reprints) {
      if (j > i && contains(segment, rows[j].cs) && trim_right_view(rows[j].country) == country) repeated[j] = true;
    }
  }
  return repeated;
}

}  // namespace wosnet
