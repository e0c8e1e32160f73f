// The city-label rule chain and the pass that applies it to cs1.dbf.
#include "cities/city_label.h"

#include <string>
#include <utility>

#include "cities/city_network.h"
#include "table/plain_file.h"
#include "table/row_layout.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

// Text terms of the rules, as views into the text they cut. "Before" is
// empty and "after" is the whole text when the separator does not occur.
std::string_view before_last(std::string_view text, std::string_view separator) {
  return substring_view(text, 1, find_last(separator, text) - 1);
}
std::string_view after_last(std::string_view text, std::string_view separator) {
  return substring_view(text, find_last(separator, text) + 1);
}
std::string_view before_first(std::string_view text, std::string_view separator) {
  return substring_view(text, 1, find_first(separator, text) - 1);
}
std::string_view after_first(std::string_view text, std::string_view separator) {
  return substring_view(text, find_first(separator, text) + 1);
}
std::string_view last_word(std::string_view text) { return after_last(text, " "); }
std::string_view trimmed(std::string_view text) { return trim_both_view(text); }
bool has_blank(std::string_view text) { return contains(" ", text); }
bool positive_value(std::string_view text) { return text_to_number(text).as_double() > 0; }
// A word like 100871 or 6068501: a number of more than five characters.
bool long_number(std::string_view word) { return positive_value(word) && text_length(word) > 5; }

// prefix_equals(to_upper(text), upper_prefix) without the upper-case copy.
bool upper_begins_with(std::string_view text, std::string_view upper_prefix) {
  if (text.size() < upper_prefix.size()) return false;
  for (std::size_t i = 0; i < upper_prefix.size(); ++i) {
    if (upper_ascii(text[i]) != upper_prefix[i]) return false;
  }
  return true;
}
// contains(upper_needle, to_upper(text)) without the copy.
bool upper_contains(std::string_view text, std::string_view upper_needle) {
  for (std::size_t from = 0; from + upper_needle.size() <= text.size(); ++from) {
    if (upper_begins_with(text.substr(from), upper_needle)) return true;
  }
  return false;
}

// The city text as the rules cut it: a view into the address, or into
// `owned` once a rule has put parts together.
struct CityText {
  std::string_view view;
  std::string owned;
  void assign(std::string joined) {
    owned = std::move(joined);
    view = owned;
  }
};

std::string joined(std::string_view first, std::string_view separator, std::string_view second) {
  std::string text;
  text.reserve(first.size() + separator.size() + second.size());
  text.append(first).append(separator).append(second);
  return text;
}

// China and Korea: drop a province part that follows the town and its
// postcode, or that says PROV.
std::string_view drop_province(std::string_view city) {
  const std::string_view p1 = after_last(city, ",");
  const std::string_view p2 = before_last(city, ",");
  std::string_view result = city;
  if (!long_number(last_word(p1)) && long_number(last_word(p2))) result = p2;
  if (upper_contains(p1, "PROV")) result = p2;
  return result;
}

// Australia: drop a "STATE 2006" or a three-letter state part.
std::string_view drop_australian_state(std::string_view city) {
  const std::string_view p1 = substring_view(city, find_last(",", city) + 2);
  const std::string_view p2 = after_first(p1, " ");
  if (positive_value(p2) && text_length(p2) == 4) city = before_last(city, ",");
  if (text_length(p1) == 3) city = before_last(city, ",");
  return city;
}

// Netherlands: "1012 CX AMSTERDAM" keeps only its last word as the town.
void drop_dutch_postcode(CityText& city) {
  const std::string_view p1 = trim_left_view(after_last(city.view, ","));
  if (positive_value(substring_view(p1, 1, 4))) city.assign(joined(before_last(city.view, ","), ", ", last_word(city.view)));
}

// UK: a town with a full postcode ("Oxford OX1 3PS") followed by a county.
std::string_view drop_county_after_postcode(std::string_view city) {
  const std::string_view p1 = trim_left_view(before_last(city, ","));
  const std::string_view p2 = trim_left_view(after_first(trim_left_view(after_last(p1, ",")), " "));
  if (text_length(p2) == 7 && substring_view(p2, 4, 1) == " ") {
    city = before_last(city, ",");
    city = before_last(city, " ");
    city = before_last(city, " ");
  }
  return city;
}

// UK: "N Shields NE29 6DE" keeps the one-letter word and the next one.
void keep_one_letter_prefix(CityText& city) {
  const std::string_view w1 = before_first(city.view, " ");
  const std::string_view rest = trimmed(after_first(city.view, " "));
  if (text_length(w1) == 1 && has_blank(rest)) city.assign(joined(w1, " ", before_first(rest, " ")));
}

std::string_view drop_trailing_numbers(std::string_view city) {
  while (has_blank(city) && positive_value(last_word(city))) city = before_last(city, " ");
  return city;
}

// A first word of one or two characters goes; a rest of one or two
// characters leaves only the first word.
std::string_view drop_short_part(std::string_view city) {
  const std::string_view first = trimmed(before_first(city, " "));
  const std::string_view rest = trimmed(after_first(city, " "));
  if (text_length(first) < 3) city = rest;
  if (text_length(rest) < 3) city = first;
  return city;
}

}  // namespace

std::string_view folded_uk_country(std::string_view country) {
  for (const std::string_view part : {"ENGLAND", "SCOTLAND", "WALES", "NORTH IRELAND"}) {
    if (upper_begins_with(country, part)) return "UK";
  }
  return country;
}

Text fold_uk_country(std::string_view country) { return Text(folded_uk_country(country)); }

Text city_label(std::string_view address, std::string_view country) {
  const std::string_view t = trim_right_view(country);

  // The stored address's trailing blanks hold no comma.
  CityText city{trim_right_view(before_last(trim_right_view(address), ",")), {}};
  if (upper_begins_with(t, "PEOPLES R CHINA") || upper_begins_with(t, "SOUTH KOREA")) {
    city.view = drop_province(city.view);
  }
  if (prefix_equals(t, "CANADA")) city.view = before_last(city.view, ",");
  if (prefix_equals(t, "AUSTRALIA")) city.view = drop_australian_state(city.view);
  if (prefix_equals(t, "NETHERLANDS")) drop_dutch_postcode(city);
  const bool uk = exact_equals(t, "UK");
  if (uk) city.view = drop_county_after_postcode(city.view);

  city.view = trimmed(after_last(city.view, ","));

  if (uk && has_blank(city.view)) keep_one_letter_prefix(city);
  if (has_blank(city.view) && contains("-", before_first(city.view, " "))) {
    city.view = trimmed(after_first(city.view, " "));
  }
  city.view = drop_trailing_numbers(city.view);
  if (has_blank(city.view)) city.view = drop_short_part(city.view);

  Text label;
  label.reserve(city.view.size() + 2 + t.size());
  append_lower(label, city.view);
  label += ", ";
  append_lower(label, t);
  if (label.size() > static_cast<std::size_t>(kCityLabelWidth)) label.resize(kCityLabelWidth);
  return label;
}

void cut_city_labels(FileSystem& files) {
  TableHandle addresses = TableHandle::open(files, "cs.dbf");
  file_delete(files, "cs1.dbf");
  // The UK fold and the label in the copy itself: the label of a row only
  // depends on that row's own folded country.
  const RowLayout layout = RowLayout::of(addresses);
  const FieldRef address = addresses.field_ref("cs");
  const FieldRef country = addresses.field_ref("country");
  addresses.copy_rows_changing("cs1.dbf", [&](char* row) {
    const Text label = city_label(layout.stored(row, address), folded_uk_country(layout.stored(row, country)));
    layout.put_text(row, country, label);
  });
  addresses.close();
}

}  // namespace wosnet
