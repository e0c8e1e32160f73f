// The rule that finds the city an address names: the country from the last
// comma part, then the parts before it from the right, without postcodes,
// street numbers and post boxes, states and provinces skipped, the first that
// is a place of the country being the city.
#include <algorithm>
#include <array>
#include <map>
#include <optional>
#include <string>
#include <unordered_map>
#include <unordered_set>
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

// A fixed set of words, looked up by hashing: the long lists are asked for
// every word of every address part.
class WordSet {
 public:
  WordSet(std::initializer_list<std::string_view> words) : words_(words) {}
  bool contains(std::string_view word) const { return words_.count(word) != 0; }

 private:
  std::unordered_set<std::string_view> words_;
};

// Words the Web of Science shortens in place names, with what they stand for.
const std::map<std::string_view, std::vector<std::string_view>>& abbreviations() {
  static const std::map<std::string_view, std::vector<std::string_view>> table = {
      {"ft", {"fort"}},
      {"mt", {"mount", "mont", "monte"}},
      {"pk", {"park"}},
      {"coll", {"college"}},
      {"hts", {"heights"}},
      {"stn", {"station"}},
      {"n", {"north", "nord", "norte"}},
      {"s", {"south", "sud", "sur"}},
      {"e", {"east", "este"}},
      {"w", {"west"}},
      {"pt", {"port", "point", "porto", "ponta"}},
      {"spgs", {"springs"}},
      {"spg", {"springs"}},
      {"bch", {"beach"}},
      {"jct", {"junction"}},
      {"lk", {"lake"}},
      {"is", {"island"}},
      {"isl", {"island"}},
      {"cty", {"city"}},
      {"ctr", {"center", "centre"}},
      {"vlg", {"village"}},
      {"sta", {"santa", "station"}},
      {"sn", {"san"}},
      {"gen", {"general"}},
      {"cd", {"ciudad"}},
      {"sq", {"square"}},
      {"hbr", {"harbor"}},
      {"ctry", {"country"}},
      {"vil", {"village"}},
      {"cen", {"central"}},
      {"gr", {"great", "grand"}},
      {"lt", {"little"}},
      {"hl", {"hill"}},
      {"hls", {"hills"}},
      {"fls", {"falls"}},
      {"grv", {"grove"}},
      {"bg", {"burg"}},
      {"vly", {"valley"}},
      {"pl", {"place"}},
      {"bl", {"bad"}}};
  return table;
}

// Words that make a part an institution, a department or a street, never a
// town: the Web of Science's abbreviations, and street words.
const WordSet kNoTownWords = {
    "univ",   "dept",   "inst",    "hosp",    "lab",     "labs",  "sch",    "fac",    "div",  "res",     "ctr",
    "acad",   "minist", "ltd",     "inc",     "corp",    "co",    "fdn",    "assoc",  "soc",  "bur",     "serv",
    "grp",    "natl",   "program", "prog",    "sect",    "clin",  "med",    "sci",    "engn", "technol", "dev",
    "observ", "hlth",   "agcy",    "gmbh",    "llc",     "plc",   "bldg",   "ave",    "avda", "av",      "avenida",
    "rd",     "blvd",   "str",     "strasse", "rua",     "calle", "viale",  "piazza", "ul",   "ulitsa",  "prospekt",
    "hwy",    "rue",    "jalan",   "jl",      "carrera", "cra",   "plaza",  "pza",    "blv",  "bulv",    "mh",
    "mah",    "sk",     "sok",     "calzada", "gatan",   "vagen", "straat", "laan",   "utca", "room",    "rm",
    "floor",  "flr",    "suite",   "bldg",    "campus"};

bool names_no_town(const std::vector<std::string_view>& words) {
  for (std::size_t i = 0; i < words.size(); ++i) {
    const std::string_view w = words[i];
    if (kNoTownWords.contains(w)) {
      return true;
    }
    // "Main St": a street; "St Louis" is a saint's town.
    if (i > 0 && i + 1 == words.size() && w == "saint") return true;
  }
  return false;
}

// Words of an institution written out, which rule out a town found inside a
// longer part ("Oulu" in "Oys Oulu", not "Nottingham" in "Nottingham Trent University").
const WordSet kInstitutionWords = {
    "coll",       "community",  "university",   "universidad", "universidade", "universite", "universitat",
    "universita", "department", "departamento", "faculty",     "facultad",     "school",     "institute",
    "instituto",  "institut",   "laboratory",   "laboratorio", "center",       "centre",     "centro",
    "hospital",   "college",    "division",     "academy",     "ministry",     "company",    "foundation",
    "campus",     "street",     "road",         "avenue",      "building",     "park",       "station",
    "office",     "unit",       "group",        "museum",      "society",      "council",    "agency",
    "service",    "services",   "clinic",       "research",    "science",      "sciences",   "national",
    "state",      "federal",    "technology",   "engineering", "medical"};

bool names_institution(const std::vector<std::string_view>& words) {
  for (const auto w : words) {
    if (kInstitutionWords.contains(w)) {
      return true;
    }
  }
  return false;
}

struct Candidate {
  std::uint32_t name = UINT32_MAX;
  std::uint32_t place = UINT32_MAX;
  int rank = 0;  // -1: of the territory the address names; 0: of the country itself; 1: of a territory or successor
  bool found() const { return place != UINT32_MAX; }
  // Places are stored by country and by falling population: the lower number is the larger town.
  bool better_than(const Candidate& other) const {
    return !other.found() || rank < other.rank || (rank == other.rank && place < other.place);
  }
};

std::string joined_words(const std::vector<std::string_view>& words, std::size_t from, std::size_t to) {
  std::string text;
  for (std::size_t i = from; i < to; ++i) {
    if (!text.empty()) text += ' ';
    text += words[i];
  }
  return text;
}

class AddressRule {
 public:
  explicit AddressRule(const Data& data) : data_(data) {}

  AddressPlace place(std::string_view address) {
    AddressPlace result;
    const std::vector<std::string_view> parts = split(address, ',');
    const std::string_view country_part = trimmed(parts.back());
    int country = country_index(country_part);
    state_ = {};
    if (country < 0 && parts.size() > 1) {
      // Older exports end a US address with its state alone ("Sarasota, FL").
      country = us_state_alone(country_part);
    }
    if (country < 0) return result;
    country_ = &data_.countries[static_cast<std::size_t>(country)];
    result.iso = std::string(country_->iso);
    result.country = std::string(country_->label);
    if (state_.empty()) state_ = us_state(country_part);
    territory_ = us_territory(country_part);

    std::vector<Part> candidates;
    Candidate fallback;
    bool fallback_numbered = false;      // the fallback part carries a number ("Beijing 100871", "Prague 8")
    bool town_left_of_fallback = false;  // an unknown part with a postcode, left of the fallback
    Candidate city;
    bool city_postcode = false;
    for (std::size_t i = parts.size() - 1; i-- > 1;) {
      // Once the city is found, only a part with a postcode may take its place.
      if (city.found() && (city_postcode || !has_digit(parts[i]))) continue;
      Part part = clean(parts[i]);
      if (part.folded_words.empty()) continue;
      // A state's name where the address has named its state already
      // ("New York, NY 10021 USA") is the town of that name.
      if (!state_.empty()) part.division = {};
      if (!part.division.empty() || part.names_country) {
        if (city.found()) continue;
        if (state_.empty()) state_ = part.division;
        // A state or territory that is also a town ("Tokyo", "Beijing",
        // "Singapore") is the city when no other part is one.
        if (!fallback.found()) {
          fallback = lookup(part.keys, part.spellings);
          fallback_numbered = part.postcode || part.street_number;
        }
        continue;
      }
      if (part.no_town) continue;
      if (city.found()) {
        // "Glasgow G12 8QQ, Lanark": the town with the postcode, not the county after it.
        if (!city_postcode && part.postcode) {
          const Candidate with_postcode = lookup(part.keys, part.spellings);
          if (with_postcode.found()) {
            city = with_postcode;
            city_postcode = true;
          }
        }
        continue;
      }
      city = lookup(part.keys, part.spellings);
      city_postcode = part.postcode;
      if (fallback.found() && part.postcode && !fallback_numbered) town_left_of_fallback = true;
      candidates.push_back(std::move(part));
    }
    // Not "Selangor" for "Serdang 43400, Selangor": the postcode marks the
    // town, which the gazetteer lacks.
    if (!city.found() && !town_left_of_fallback) city = fallback;
    // Last, a town inside a longer part ("Oys Oulu", "Lund S"), from the right.
    for (std::size_t i = 0; i < candidates.size() && !city.found(); ++i) city = lookup_inside(candidates[i]);
    if (!city.found()) return result;
    fill(result, city);
    return result;
  }

  void fill(AddressPlace& result, Candidate city) const {
    const Data::Place& place = data_.places[city.place];
    result.found = true;
    result.iso = std::string(place.iso, 2);
    // The label names the country of the place: one label per place also
    // where addresses name a territory's country or a former country.
    if (const Data::Country* own = data_.country_of(result.iso); own != nullptr)
      result.country = std::string(own->label);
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
    std::vector<std::string_view> kept;
    for (const auto word : words) {
      if (!has_digit(word)) kept.push_back(word);
    }
    // The longest end of the part that is a country ("1000 Brussels Belgium").
    for (std::size_t from = 0; from < kept.size(); ++from) {
      const int index = data_.country_index(joined_words(kept, from, kept.size()));
      if (index >= 0) return index;
    }
    return -1;
  }

  // Whether a label's city, as it stands, is a place of its country:
  // "Oxford Ox1" and "M5s" are not, "St Louis" and "Ft Collins" are.
  bool names_place(std::string_view city, std::string_view country_part) {
    const int country = country_index(trimmed(country_part));
    if (country < 0) return false;
    country_ = &data_.countries[static_cast<std::size_t>(country)];
    state_ = {};
    territory_ = {};
    const std::string folded = fold_place_name(city);
    if (folded.empty()) return false;
    return lookup(spelt_out(split(folded, ' '))).found();
  }

 private:
  struct Part {
    std::vector<std::string> keys;          // folded forms to look up, best first
    std::size_t spellings = 0;              // the first keys: the whole part, abbreviations spelt out
    std::vector<std::string> folded_words;  // the part folded, postcodes removed
    std::string_view division;              // the division the part names, if any
    bool no_town = false;
    bool names_country = false;  // the part is a country's or territory's name ("Hong Kong")
    bool postcode = false;       // a postcode was removed: four digits or more, or digits and capitals ("G12")
    bool street_number = false;  // a number of at most three digits stands alone
  };

  int us_state_alone(std::string_view country_part) {
    if (country_part.size() != 2 || !is_upper_code(country_part)) return -1;
    const int us = data_.country_index("usa");
    if (us < 0) return -1;
    const std::string code = fold_place_name(country_part);
    state_ = data_.division_code("US", code);
    return state_.empty() ? -1 : us;
  }

  // "San Juan, PR 00931 USA": the code of a territory with places of its own
  // (Puerto Rico, Guam), whose towns come before the states' namesakes.
  std::string_view us_territory(std::string_view country_part) const {
    if (country_->iso != "US" || country_part.size() < 2 || !is_upper_code(country_part.substr(0, 2))) return {};
    if (country_part.size() > 2 && country_part[2] != ' ') return {};
    const std::string_view code = country_part.substr(0, 2);
    return code != "US" && country_->also.find(code) != std::string_view::npos ? code : std::string_view();
  }

  std::string_view us_state(std::string_view country_part) const {
    if (country_->iso != "US") return {};
    const std::vector<std::string_view> words = split(country_part, ' ');
    if (words.size() < 2 || words[0].size() != 2 || !is_upper_code(words[0])) return {};
    return data_.division_code("US", fold_place_name(words[0]));
  }

  Part clean(std::string_view text) const {
    Part part;
    const std::vector<std::string_view> written = split(trimmed(text), ' ');
    const bool numbered = std::any_of(written.begin(), written.end(), has_digit);
    bool after_number = false;
    std::string kept;
    for (const auto word : written) {
      if (word.empty()) continue;
      if (has_digit(word)) {
        after_number = true;
        const auto digits = std::count_if(word.begin(), word.end(), [](char c) { return c >= '0' && c <= '9'; });
        const bool letters = std::any_of(word.begin(), word.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
        if (digits >= 4 || letters) part.postcode = true;
        if (digits <= 3 &&
            std::all_of(word.begin(), word.end(), [](char c) { return (c >= '0' && c <= '9') || c == '-'; })) {
          part.street_number = true;
        }
        continue;
      }
      const std::string lower = fold_place_name(word);
      // CEDEX and, beside a number, the post-box words.
      if (lower == "cedex" ||
          (numbered && one_of(lower, {"pob",     "po",       "box",     "bp",   "cp",       "cs",      "cx",
                                      "postbus", "postfach", "pf",      "apdo", "apartado", "casilla", "caixa",
                                      "postal",  "pmb",      "private", "bag",  "locked",   "sl"}))) {
        continue;
      }
      // The letters of a Dutch postcode ("9700 CC").
      if (after_number && word.size() <= 2 && is_upper_code(word)) {
        after_number = false;
        continue;
      }
      after_number = false;
      if (!kept.empty()) kept += ' ';
      kept += word;
    }
    const std::string folded = fold_place_name(kept);
    if (folded.empty()) return part;
    for (const auto word : split(folded, ' ')) part.folded_words.emplace_back(word);
    const std::vector<std::string_view> words(part.folded_words.begin(), part.folded_words.end());
    part.keys = spelt_out(words);
    // Syllables written apart ("Tao Yuan", "Seong Nam").
    if (words.size() > 1 && words.size() <= 3) {
      std::string together;
      for (const auto word : words) together += word;
      part.keys.push_back(std::move(together));
    }
    part.spellings = part.keys.size();
    part.division = division(part.keys);
    part.names_country = names_own_country(folded);
    const bool short_code = words.size() == 1 && words[0].size() <= 3 && is_upper_code(trimmed(kept));
    part.no_town = names_no_town(words) || short_code;
    // Without a trailing word for a city or a ward ("Sendai Shi", "Quebec
    // City"), or a trailing letter ("Copenhagen O").
    if (words.size() > 1 &&
        (one_of(words.back(), {"shi", "si", "city", "ku", "gu", "gun", "qu", "dist", "district", "town"}) ||
         words.back().size() == 1)) {
      for (auto& key : spelt_out({words.begin(), words.end() - 1})) part.keys.push_back(std::move(key));
    }
    return part;
  }

  // The words as written and with the Web of Science's abbreviations spelt
  // out ("Ft Collins": "ft collins", "fort collins").
  static std::vector<std::string> spelt_out(const std::vector<std::string_view>& words) {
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
    return spelt;
  }

  // The division a part names: by name or code, also with a trailing word
  // that says what it is ("Zhejiang Prov", "Gyeonggi Do", "Moscow Region").
  std::string_view division(const std::vector<std::string>& keys) const {
    for (const auto& key : keys) {
      std::vector<std::string_view> words = split(key, ' ');
      while (!words.empty()) {
        const std::string_view code = data_.division_code(country_->iso, joined_words(words, 0, words.size()));
        if (!code.empty()) return code;
        if (words.size() < 2 || !one_of(words.back(), {"prov", "province", "state", "pref", "prefecture", "region",
                                                       "do", "oblast", "governorate", "territory", "dist"})) {
          break;
        }
        words.pop_back();
      }
    }
    return {};
  }

  // Whether a part names the address's country or one of its territories
  // ("Hong Kong" before "Peoples R China"), not another country ("St Lucia" in Australia).
  bool names_own_country(std::string_view folded) const {
    const int index = data_.country_index(folded);
    if (index < 0) return false;
    const std::string_view iso = data_.countries[static_cast<std::size_t>(index)].iso;
    return iso == country_->iso || country_->also.find(iso) != std::string_view::npos;
  }

  // Whether a place counts as one of the address's country, and how closely.
  std::optional<int> rank_of(const Data::Place& place) const {
    const std::string_view iso(place.iso, 2);
    if (!territory_.empty() && iso == territory_) return -1;
    if (iso == country_->iso) return 0;
    for (std::string_view also = country_->also; !also.empty();) {
      const std::size_t comma = also.find(',');
      const std::string_view entry = also.substr(0, comma);
      also = comma == std::string_view::npos ? std::string_view() : also.substr(comma + 1);
      const std::size_t slash = entry.find('/');
      if (entry.substr(0, slash) != iso) continue;
      if (slash == std::string_view::npos || entry.substr(slash + 1) == place.division) return 1;
    }
    return std::nullopt;
  }

  // The place of the first key that names one; `spellings` of the keys (the
  // first ones) are the whole part's own spellings, of which the place's own
  // name is preferred.
  Candidate lookup(const std::vector<std::string>& keys, std::size_t spellings = SIZE_MAX) const {
    for (const auto& key : keys) {
      Candidate best;
      Candidate in_state;
      data_.for_each_named(key, [&](std::uint32_t name, std::uint32_t place) {
        const Data::Place& p = data_.places[place];
        const std::optional<int> rank = rank_of(p);
        if (!rank) return;
        const Candidate candidate{name, place, *rank};
        if (candidate.better_than(best)) best = candidate;
        if (!state_.empty() && p.division == state_ && candidate.better_than(in_state)) in_state = candidate;
      });
      const std::vector<std::string> own_spellings(
          keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(std::min(spellings, keys.size())));
      if (in_state.found()) return prefer_own_name(in_state, own_spellings);
      if (best.found()) return prefer_own_name(best, own_spellings);
    }
    return {};
  }

  // A run of the part's words that is a place, the longest first, then the
  // rightmost; single words of four letters or more.
  Candidate lookup_inside(const Part& part) const {
    const std::vector<std::string_view> words(part.folded_words.begin(), part.folded_words.end());
    if (words.size() < 2 || part.street_number || names_institution(words)) return {};
    for (std::size_t length = words.size() - 1; length > 0; --length) {
      for (std::size_t from = words.size() - length + 1; from-- > 0;) {
        if (length == 1 && words[from].size() < 4) continue;
        const std::vector<std::string_view> run(words.begin() + static_cast<std::ptrdiff_t>(from),
                                                words.begin() + static_cast<std::ptrdiff_t>(from + length));
        const Candidate found = lookup(spelt_out(run));
        if (found.found()) return found;
      }
    }
    return {};
  }

  // The place's own name when it is one of the part's spellings: "Xi'an"
  // for "Xian", "Fort Collins" for "Ft Collins".
  Candidate prefer_own_name(Candidate candidate, const std::vector<std::string>& keys) const {
    const std::uint32_t own = data_.places[candidate.place].own_name;
    if (std::find(keys.begin(), keys.end(), data_.name_keys[own]) != keys.end()) candidate.name = own;
    return candidate;
  }

  // A gazetteer spelling as labels show it: "St. Louis" as exports write it,
  // "St Louis"; a name the gazetteer has in small letters only ("tai an")
  // with capitals at the start of its words.
  static std::string display(std::string_view written) {
    const bool has_capital = std::any_of(written.begin(), written.end(), [](char c) { return c >= 'A' && c <= 'Z'; });
    std::string text;
    for (std::size_t i = 0; i < written.size(); ++i) {
      if (written[i] == '.' && (i + 1 == written.size() || written[i + 1] == ' ')) continue;
      char c = written[i];
      if (!has_capital && c >= 'a' && c <= 'z' && (i == 0 || written[i - 1] == ' ' || written[i - 1] == '-')) {
        c = static_cast<char>(c - 'a' + 'A');
      }
      text += c;
    }
    return text;
  }

  const Data& data_;
  const Data::Country* country_ = nullptr;
  std::string_view state_;
  std::string_view territory_;
  std::string folded_;
};

}  // namespace

AddressPlace Gazetteer::place_address(std::string_view address) const {
  AddressRule rule(*data_);
  return rule.place(address);
}

std::vector<AddressPlace> Gazetteer::place_addresses(const std::vector<std::string_view>& addresses) const {
  // Addresses repeat (an institution's authors write it alike): each
  // distinct one is placed once and counted as often as it occurs.
  std::vector<std::string_view> distinct;
  std::vector<std::size_t> occurrences;
  std::vector<std::size_t> distinct_of(addresses.size());
  std::unordered_map<std::string_view, std::size_t> first_of;
  first_of.reserve(addresses.size());
  for (std::size_t i = 0; i < addresses.size(); ++i) {
    const auto [first, fresh] = first_of.try_emplace(addresses[i], distinct.size());
    if (fresh) {
      distinct.push_back(addresses[i]);
      occurrences.push_back(0);
    }
    distinct_of[i] = first->second;
    ++occurrences[first->second];
  }
  const std::vector<AddressPlace> placed_distinct = place_distinct_addresses(distinct, occurrences);
  std::vector<AddressPlace> placed;
  placed.reserve(addresses.size());
  for (const std::size_t d : distinct_of) placed.push_back(placed_distinct[d]);
  return placed;
}

std::vector<AddressPlace> Gazetteer::place_distinct_addresses(const std::vector<std::string_view>& addresses,
                                                              const std::vector<std::size_t>& occurrences) const {
  AddressRule rule(*data_);
  std::vector<AddressPlace> placed;
  placed.reserve(addresses.size());
  for (const auto address : addresses) placed.push_back(rule.place(address));
  // One spelling per place: the one these addresses write most often (of
  // equally frequent ones, the first in byte order).
  std::unordered_map<std::int64_t, std::map<std::string, std::size_t>> spellings;
  for (std::size_t d = 0; d < placed.size(); ++d) {
    if (placed[d].found) spellings[placed[d].geonameid][placed[d].city] += d < occurrences.size() ? occurrences[d] : 1;
  }
  for (auto& place : placed) {
    if (!place.found) continue;
    const auto& counts = spellings[place.geonameid];
    const auto best = std::max_element(counts.begin(), counts.end(),
                                       [](const auto& a, const auto& b) { return a.second < b.second; });
    if (best->first == place.city) continue;
    place.city = best->first;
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
  AddressRule rule(*data_);
  return rule.names_place(label.substr(0, comma), label.substr(comma + 2));
}

}  // namespace wosnet
