// The city-label rule chain and the pass that applies it to cs1.dbf.
#include "cities/city_label.h"

#include "cities/city_network.h"
#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet {

namespace {

// Text terms of the rules. "Before" is empty and "after" is the whole text
// when the separator does not occur.
Text before_last(std::string_view text, std::string_view separator) {
  return substring(text, 1, find_last(separator, text) - 1);
}
Text after_last(std::string_view text, std::string_view separator) {
  return substring(text, find_last(separator, text) + 1);
}
Text before_first(std::string_view text, std::string_view separator) {
  return substring(text, 1, find_first(separator, text) - 1);
}
Text after_first(std::string_view text, std::string_view separator) {
  return substring(text, find_first(separator, text) + 1);
}
Text last_word(std::string_view text) { return after_last(text, " "); }
Text trimmed(std::string_view text) { return trim_left(trim_right(text)); }
bool has_blank(std::string_view text) { return contains(" ", text); }
bool positive_value(std::string_view text) { return text_to_number(text).as_double() > 0; }
// A word like 100871 or 6068501: a number of more than five characters.
bool long_number(std::string_view word) { return positive_value(word) && text_length(word) > 5; }

// China and Korea: drop a province part that follows the town and its
// postcode, or that says PROV.
Text drop_province(const Text& city) {
  const Text p1 = after_last(city, ",");
  const Text p2 = before_last(city, ",");
  Text result = city;
  if (!long_number(last_word(p1)) && long_number(last_word(p2))) result = p2;
  if (contains("PROV", to_upper(p1))) result = p2;
  return result;
}

// Australia: drop a "STATE 2006" or a three-letter state part.
Text drop_australian_state(Text city) {
  const Text p1 = substring(city, find_last(",", city) + 2);
  const Text p2 = after_first(p1, " ");
  if (positive_value(p2) && text_length(p2) == 4) city = before_last(city, ",");
  if (text_length(p1) == 3) city = before_last(city, ",");
  return city;
}

// Netherlands: "1012 CX AMSTERDAM" keeps only its last word as the town.
Text drop_dutch_postcode(Text city) {
  const Text p1 = trim_left(after_last(city, ","));
  if (positive_value(substring(p1, 1, 4))) city = before_last(city, ",") + ", " + last_word(city);
  return city;
}

// UK: a town with a full postcode ("Oxford OX1 3PS") followed by a county.
Text drop_county_after_postcode(Text city) {
  const Text p1 = trim_left(before_last(city, ","));
  const Text p2 = trim_left(after_first(trim_left(after_last(p1, ",")), " "));
  if (text_length(p2) == 7 && substring(p2, 4, 1) == " ") {
    city = before_last(city, ",");
    city = before_last(city, " ");
    city = before_last(city, " ");
  }
  return city;
}

// UK: "N Shields NE29 6DE" keeps the one-letter word and the next one.
Text keep_one_letter_prefix(Text city) {
  const Text w1 = before_first(city, " ");
  const Text rest = trimmed(after_first(city, " "));
  if (text_length(w1) == 1 && has_blank(rest)) city = w1 + " " + before_first(rest, " ");
  return city;
}

Text drop_trailing_numbers(Text city) {
  while (has_blank(city) && positive_value(last_word(city))) city = before_last(city, " ");
  return city;
}

// A first word of one or two characters goes; a rest of one or two
// characters leaves only the first word.
Text drop_short_part(Text city) {
  const Text first = trimmed(before_first(city, " "));
  const Text rest = trimmed(after_first(city, " "));
  if (text_length(first) < 3) city = rest;
  if (text_length(rest) < 3) city = first;
  return city;
}

}  // namespace

Text fold_uk_country(std::string_view country) {
  const Text upper = to_upper(country);
  for (const char* part : {"ENGLAND", "SCOTLAND", "WALES", "NORTH IRELAND"}) {
    if (prefix_equals(upper, part)) return "UK";
  }
  return Text(country);
}

Text city_label(std::string_view address, std::string_view country) {
  const Text t = trim_right(country);
  const Text upper_t = to_upper(t);

  Text city = trim_right(before_last(address, ","));
  if (prefix_equals(upper_t, "PEOPLES R CHINA") || prefix_equals(upper_t, "SOUTH KOREA")) {
    city = drop_province(city);
  }
  if (prefix_equals(t, "CANADA")) city = before_last(city, ",");
  if (prefix_equals(t, "AUSTRALIA")) city = drop_australian_state(city);
  if (prefix_equals(t, "NETHERLANDS")) city = drop_dutch_postcode(city);
  const bool uk = exact_equals(t, "UK");
  if (uk) city = drop_county_after_postcode(city);

  city = trimmed(after_last(city, ","));

  if (uk && has_blank(city)) city = keep_one_letter_prefix(city);
  if (has_blank(city) && contains("-", before_first(city, " "))) city = trimmed(after_first(city, " "));
  city = drop_trailing_numbers(city);
  if (has_blank(city)) city = drop_short_part(city);

  return substring(to_lower(city) + ", " + to_lower(t), 1, kCityLabelWidth);
}

void cut_city_labels() {
  select_area(1);
  open_table("cs.dbf");
  file_delete("cs1.dbf");
  copy_rows("cs1.dbf");
  open_table("cs1.dbf");

  // The UK fold and the label pass in one walk: the label of a row only
  // depends on that row's own folded country.
  const FieldRef address = field_ref("cs");
  const FieldRef country = field_ref("country");
  for (go_top(); !at_end(); skip_rows(1)) {
    const Text folded = fold_uk_country(read_stored(country));
    const Text label = city_label(read_stored(address), folded);
    write_field(country, std::string_view(label));
  }
}

}  // namespace wosnet
