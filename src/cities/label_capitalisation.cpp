// Label capitalisation and the pass that applies it to cs1.dbf.
#include "cities/label_capitalisation.h"

#include <string>

#include "cities/city_network.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

// What replace_all gives for a `to` as long as `from`, without a copy: the
// matches after a replaced one lie in bytes it left alone.
void replace_in_place(std::string& text, std::string_view from, std::string_view to) {
  for (std::size_t at = text.find(from); at != std::string::npos; at = text.find(from, at + from.size())) {
    text.replace(at, to.size(), to);
  }
}

}  // namespace

void capitalise_label_into(std::string_view label, std::string& w) {
  w.assign(trim_right_view(label));
  // The first character and every character right after a blank become
  // capitals, all others small letters. The at sign served as the marker for
  // a blank already handled, so any at sign of the label ends up a blank too,
  // and the character after it stays small.
  for (std::size_t i = 0; i < w.size(); ++i) {
    const bool starts_word = i == 0 || w[i - 1] == ' ';
    w[i] = starts_word ? upper_ascii(w[i]) : lower_ascii(w[i]);
  }
  for (char& c : w) {
    if (c == '@') c = ' ';
  }
  replace_in_place(w, " Usa", " USA");
  if (contains(" Uk", w) && !contains("Ukra", w)) replace_in_place(w, " Uk", " UK");
}

Text capitalise_label(std::string_view label) {
  Text display;
  capitalise_label_into(label, display);
  return display;
}

void capitalise_city_labels(FileSystem& files) {
  TableHandle labels = TableHandle::open(files, "cs1.dbf");
  const FieldRef country = labels.field_ref("country");
  std::string display;
  for (labels.go_top(); !labels.at_end(); labels.skip_rows(1)) {
    capitalise_label_into(labels.read_stored(country), display);
    labels.write_field(country, std::string_view(display));
  }
  labels.close();
}

}  // namespace wosnet
