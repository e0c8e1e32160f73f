// Label capitalisation and the pass that applies it to cs1.dbf.
#include "cities/label_capitalisation.h"

#include "cities/city_network.h"
#include "table/table.h"

namespace wosnet {

namespace {

char upper_letter(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }
char lower_letter(char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; }

}  // namespace

Text capitalise_label(std::string_view label) {
  Text w = trim_right(label);
  // The first character and every character right after a blank become
  // capitals, all others small letters. The at sign served as the marker for
  // a blank already handled, so any at sign of the label ends up a blank too,
  // and the character after it stays small.
  for (std::size_t i = 0; i < w.size(); ++i) {
    const bool starts_word = i == 0 || w[i - 1] == ' ';
    w[i] = starts_word ? upper_letter(w[i]) : lower_letter(w[i]);
  }
  for (char& c : w) {
    if (c == '@') c = ' ';
  }
  if (contains(" Usa", w)) w = replace_all(w, " Usa", " USA");
  if (contains(" Uk", w) && !contains("Ukra", w)) w = replace_all(w, " Uk", " UK");
  return w;
}

void capitalise_city_labels() {
  select_area(1);
  const FieldRef country = field_ref("country");
  for (go_top(); !at_end(); skip_rows(1)) {
    const Text display = capitalise_label(read_text(country));
    write_field(country, std::string_view(display));
  }
}

}  // namespace wosnet
