// The rule that finds the city an address names: the country from the last
// comma part, then the parts before it from the right, without postcodes,
// street numbers and post boxes, states and provinces skipped, the first that
// is a place of the country being the city.
#include <algorithm>
#include <array>
#include <map>
#include <string>
#include <vector>

#include "places/gazetteer.h"
#include "places/gazetteer_data.h"
#include "places/place_text.h"

namespace wosnet {

namespace {

using Data = Gazetteer::Data;

std::vector<std::string_view> split(std::string_view text, char separator) {
  std::vector<std::string_view> pieces;
  for (;;) {
    const std::size_t at = text.find(separator);
    pieces.push_back(text.substr(0, at));
    if (at == std::string_view::npos) return pieces;
    text.remove_prefix(at + 1);
  }
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '.')) text.remove_suffix(1);
  return text;
}

bool has_digit(std::string_view word) {
  return std::any_of(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
}

bool is_upper_code(std::string_view word) {
  return !word.empty() && std::all_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
}

bool one_of(std::string_view word, std::initializer_list<std::string_view> words) {
  return std::find(words.begin(), words.end(), word) != words.end();
}

// Territories whose places GeoNames keeps under a code of their own while
// addresses name the country they belong to ("Kowloon, Hong Kong, Peoples R China").
bool same_country(std::string_view place_iso, std::string_view address_iso) {
  if (place_iso == address_iso) return true;
  static const std::map<std::string_view, std::string_view> belongs_to = {
      {"HK", "CN"}, {"MO", "CN"}, {"PR", "US"}, {"GU", "US"}, {"VI", "US"}, {"AS", "US"}, {"MP", "US"},
      {"GG", "GB"}, {"JE", "GB"}, {"IM", "GB"}, {"GI", "GB"}, {"GP", "FR"}, {"MQ", "FR"}, {"GF", "FR"},
      {"RE", "FR"}, {"YT", "FR"}, {"NC", "FR"}, {"PF", "FR"}, {"CW", "NL"}, {"AW", "NL"}, {"GL", "DK"},
      {"FO", "DK"}, {"XK", "RS"}};
  const auto at = belongs_to.find(place_iso);
  return at != belongs_to.end() && at->second == address_iso;
}

// Words the Web of Science shortens in place names, with what they stand for.
const std::map<std::string_view, std::vector<std::string_view>>& abbreviations() {
  static const std::map<std::string_view, std::vector<std::string_view>> table = {
      {"ft", {"fort"}}, {"mt", {"mount", "mont", "monte"}}, {"pk", {"park"}}, {"hts", {"heights"}},
      {"stn", {"station"}}, {"n", {"north", "nord", "norte"}}, {"s", {"south", "sud", "sur"}},
      {"e", {"east", "este"}}, {"w", {"west"}}, {"pt", {"port", "point", "porto", "ponta"}},
      {"spgs", {"springs"}}, {"spg", {"springs"}}, {"bch", {"beach"}}, {"jct", {"junction"}},
      {"lk", {"lake"}}, {"is", {"island"}}, {"isl", {"island"}}, {"cty", {"city"}},
      {"ctr", {"center", "centre"}}, {"vlg", {"village"}}, {"sta", {"santa", "station"}}, {"sn", {"san"}},
      {"gen", {"general"}}, {"cd", {"ciudad"}}, {"sq", {"square"}}, {"bay", {"bay"}}, {"hbr", {"harbor"}},
      {"ctry", {"country"}}, {"vil", {"village"}}, {"cen", {"central"}}, {"gr", {"great", "grand"}},
      {"lt", {"little"}}, {"le", {"le"}}, {"hl", {"hill"}}, {"hls", {"hills"}}, {"fls", {"falls"}},
      {"grv", {"grove"}}, {"bg", {"burg"}}, {"vly", {"valley"}}, {"pl", {"place"}}, {"bl", {"bad"}}};
  return table;
}

// Words that make a part an institution, a department or a street, never a town.
bool names_no_town(const std::vector<std::string_view>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    if (one_of(w, {"univ", "dept", "inst", "hosp", "coll", "lab", "labs", "sch", "fac", "div", "res", "ctr",
                   "acad", "minist", "ltd", "inc", "corp", "co", "fdn", "assoc", "soc", "bur", "serv",
                   "grp", "off", "natl", "unit", "program", "prog", "sect", "cent", "clin", "med", "sci",
                   "engn", "technol", "dev", "museum", "observ", "hlth", "agcy", "univ", "gmbh", "ag",
                   "sa", "bv", "srl", "spa", "llc", "plc", "kk", "campus", "bldg", "room", "floor", "fl",
                   "suite", "ste", "box", "postbus", "postfach", "bag", "cp", "bp", "apdo", "apartado",
                   "casilla", "caixa", "pob", "pmb", "ave", "avda", "av", "avenida", "rd", "road", "blvd",
                   "street", "str", "strasse", "rua", "calle", "via", "viale", "piazza", "ul", "ulitsa",
                   "prospekt", "lane", "ln", "hwy", "dr", "rue", "jalan", "jl", "km", "carrera", "cra",
                   "calle", "plaza", "pza", "pr"})) {
      return true;
    }
    // "Main St": a street; "St Louis" is a saint's town.
    if (i > 0 && i + 1 == words.size() && one_of(w, {"st", "saint"}) && words.size() > 1) return true;
  }
  return false;
}

struct Candidate {
  std::uint32_t name = UINT32_MAX;
  std::uint32_t place = UINT32_MAX;
  bool found() const { return place != UINT32_MAX; }
};

class AddressRule {
 public:
  explicit AddressRule(const Data& data) : data_(data) {}

  AddressPlace place(std::string_view address) {
    AddressPlace result;
    const std::vector<std::string_view> parts = split(address, ',');
    const std::string_view country_part = trimmed(parts.back());
    const int country = country_index(country_part);
    if (country < 0) return result;
    const auto& entry = data_.countries[static_cast<std::size_t>(country)];
    iso_ = entry.iso;
    result.iso = std::string(iso_);
    result.country = std::string(entry.label);
    state_ = us_state(country_part);

    Candidate fallback;
    Candidate city;
    for (std::size_t i = parts.size() - 1; i-- > 1;) {
      const Part part = clean(parts[i]);
      if (part.words.empty()) continue;
      if (part.division.empty() == false) {
        if (state_.empty()) state_ = part.division;
        if (!fallback.found()) fallback = lookup(part);
        continue;
      }
      if (part.no_town) continue;
      city = lookup(part);
      if (city.found()) break;
    }
    if (!city.found()) city = fallback;
    if (!city.found()) return result;
    fill(result, city);
    return result;
  }

  void fill(AddressPlace& result, Candidate city) const {
    const Data::Place& place = data_.places[city.place];
    result.found = true;
    result.city = display(data_.names[city.name].written);
    result.label = result.city + ", " + result.country;
    result.division = std::string(place.division);
    result.latitude = place.latitude / 10000.0;
    result.longitude = place.longitude / 10000.0;
    result.geonameid = place.geonameid;
  }

  int country_index(std::string_view country_part) {
    fold_place_name_into(country_part, folded_);
    const std::vector<std::string_view> words = split(folded_, ' ');
    // "USA" anywhere, or a state code and a ZIP code ("CT 06520").
    if (std::find(words.begin(), words.end(), "usa") != words.end() ||
        (words.size() == 2 && words[0].size() == 2 && has_digit(words[1]) && words[1].size() >= 5)) {
      return data_.country_index("usa");
    }
    std::string kept;
    for (const auto word : words) {
      if (has_digit(word)) continue;
      if (!kept.empty()) kept += ' ';
      kept += word;
    }
    // The longest end of the part that is a country ("1000 Brussels Belgium").
    for (std::string_view rest = kept;;) {
      const int index = data_.country_index(rest);
      if (index >= 0) return index;
      const std::size_t blank = rest.find(' ');
      if (blank == std::string_view::npos) return -1;
      rest.remove_prefix(blank + 1);
    }
  }

  std::string_view us_state(std::string_view country_part) const {
    if (iso_ != "US") return {};
    const std::vector<std::string_view> words = split(country_part, ' ');
    if (words.size() < 2 || words[0].size() != 2 || !is_upper_code(words[0])) return {};
    std::string code(words[0]);
    for (char& c : code) c = static_cast<char>(c - 'A' + 'a');
    return data_.division_code(iso_, code);
  }

 private:
  struct Part {
    std::vector<std::string> keys;       // folded forms to look up, best first
    std::vector<std::string_view> words;  // the part's words as written, postcodes removed
    std::string_view division;            // the division the part names, if any
    bool no_town = false;
  };

  Part clean(std::string_view text) {
    Part part;
    const std::vector<std::string_view> written = split(trimmed(text), ' ');
    const bool numbered = std::any_of(written.begin(), written.end(), has_digit);
    bool after_number = false;
    for (const auto word : written) {
      if (word.empty()) continue;
      if (has_digit(word)) {
        after_number = true;
        continue;
      }
      std::string lower = fold_place_name(word);
      // CEDEX and, beside a number, the post-box words.
      if (lower == "cedex" ||
          (numbered && one_of(lower, {"pob", "po", "box", "bp", "cp", "cs", "cx", "postbus", "postfach", "pf",
                                      "apdo", "apartado", "casilla", "caixa", "postal", "pmb", "private",
                                      "bag", "locked", "sl"}))) {
        continue;
      }
      // The letters of a Dutch postcode ("9700 CC").
      if (after_number && word.size() <= 2 && is_upper_code(word)) {
        after_number = false;
        continue;
      }
      after_number = false;
      part.words.push_back(word);
    }
    if (part.words.empty()) return part;
    std::string joined;
    for (const auto word : part.words) {
      if (!joined.empty()) joined += ' ';
      joined += word;
    }
    const std::string folded = fold_place_name(joined);
    const std::vector<std::string_view> folded_words = split(folded, ' ');
    part.division = division(folded_words);
    part.no_town = names_no_town(folded_words) ||
                   (folded.size() <= 3 && part.words.size() == 1 && is_upper_code(part.words[0]));
    add_keys(part, folded_words);
    return part;
  }

  std::string_view division(std::vector<std::string_view> words) const {
    while (!words.empty()) {
      std::string key;
      for (const auto word : words) {
        if (!key.empty()) key += ' ';
        key += word;
      }
      const std::string_view code = data_.division_code(iso_, key);
      if (!code.empty()) return code;
      // "Zhejiang Prov", "Gyeonggi Do", "Hokkaido Pref".
      if (words.size() > 1 && one_of(words.back(), {"prov", "province", "state", "pref", "prefecture", "region",
                                                    "do", "oblast", "governorate", "territory", "dist"})) {
        words.pop_back();
        continue;
      }
      return {};
    }
    return {};
  }

  // The part as written, its abbreviations spelt out, and without a trailing
  // word for a city or a ward ("Sendai Shi", "Quebec City", "Copenhagen O").
  void add_keys(Part& part, const std::vector<std::string_view>& words) const {
    std::vector<std::string> spelt = {std::string()};
    for (const auto word : words) {
      std::vector<std::string_view> options = {word};
      if (const auto at = abbreviations().find(word); at != abbreviations().end()) {
        options.insert(options.end(), at->second.begin(), at->second.end());
      }
      std::vector<std::string> next;
      for (const auto& start : spelt) {
        for (const auto option : options) {
          if (next.size() >= 16) break;
          next.push_back(start.empty() ? std::string(option) : start + ' ' + std::string(option));
        }
      }
      spelt = std::move(next);
    }
    for (auto& key : spelt) part.keys.push_back(std::move(key));
    if (words.size() > 1 &&
        (one_of(words.back(), {"shi", "si", "city", "ku", "gu", "gun", "qu", "dist", "district", "cedex", "town"}) ||
         words.back().size() == 1)) {
      std::string shorter;
      for (std::size_t i = 0; i + 1 < words.size(); ++i) {
        if (!shorter.empty()) shorter += ' ';
        shorter += words[i];
      }
      part.keys.push_back(shorter);
    }
    // "S Korea" style first letters: "N Shields" tries "north shields" above.
  }

  Candidate lookup(const Part& part) const {
    for (const auto& key : part.keys) {
      Candidate best;
      Candidate in_state;
      data_.for_each_named(key, [&](std::uint32_t name, std::uint32_t place) {
        const Data::Place& p = data_.places[place];
        if (!same_country(std::string_view(p.iso, 2), iso_)) return;
        if (!best.found() || place < best.place) best = {name, place};
        if (!state_.empty() && p.division == state_ && (!in_state.found() || place < in_state.place)) {
          in_state = {name, place};
        }
      });
      if (in_state.found()) return prefer_own_name(in_state, key);
      if (best.found()) return prefer_own_name(best, key);
    }
    return {};
  }

  // Of the names that fold alike ("Xi'an", "Xian"), the place's own.
  Candidate prefer_own_name(Candidate candidate, std::string_view key) const {
    const std::uint32_t own = data_.places[candidate.place].own_name;
    if (data_.name_keys[own] == key) candidate.name = own;
    return candidate;
  }

  // A gazetteer spelling as labels show it: "St. Louis" as exports write it, "St Louis".
  static std::string display(std::string_view written) {
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i] == '.' && (i + 1 == written.size() || written[i + 1] == ' ')) continue;
      text += written[i];
    }
    return text;
  }

  const Data& data_;
  std::string_view iso_;
  std::string_view state_;
  std::string folded_;

  friend class wosnet::Gazetteer;
};

}  // namespace

AddressPlace Gazetteer::place_address(std::string_view address) const {
  AddressRule rule(*data_);
  return rule.place(address);
}

std::vector<AddressPlace> Gazetteer::place_addresses(const std::vector<std::string_view>& addresses) const {
  std::vector<AddressPlace> placed;
  placed.reserve(addresses.size());
  AddressRule rule(*data_);
  // One spelling per place: the one these addresses write most often (of
  // equally frequent ones, the first in byte order).
  std::map<std::int64_t, std::map<std::string, std::size_t>> spellings;
  for (const auto address : addresses) {
    placed.push_back(rule.place(address));
    const AddressPlace& place = placed.back();
    if (place.found) ++spellings[place.geonameid][place.city];
  }
  std::map<std::int64_t, std::string> chosen;
  for (const auto& [id, counts] : spellings) {
    const std::string* best = nullptr;
    std::size_t best_count = 0;
    for (const auto& [spelling, count] : counts) {
      if (count > best_count) {
        best = &spelling;
        best_count = count;
      }
    }
    chosen[id] = *best;
  }
  for (auto& place : placed) {
    if (!place.found) continue;
    place.city = chosen[place.geonameid];
    place.label = place.city + ", " + place.country;
  }
  return placed;
}

std::string Gazetteer::country_code(std::string_view country) const {
  AddressRule rule(*data_);
  const int index = rule.country_index(trimmed(country));
  return index < 0 ? std::string() : std::string(data_->countries[static_cast<std::size_t>(index)].iso);
}

bool Gazetteer::label_names_place(std::string_view label) const {
  const std::size_t comma = label.rfind(", ");
  if (comma == std::string_view::npos) return false;
  // The label's city and country read as an address of one town.
  const std::string address = "-, " + std::string(label.substr(0, comma)) + ", " + std::string(label.substr(comma + 2));
  return place_address(address).found;
}

}  // namespace wosnet
