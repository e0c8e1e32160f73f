#include "report/report_facts.h"

#include <algorithm>
#include <string_view>
#include <functional>
#include <unordered_map>

#include "table/plain_file.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

// Width of WORD in words.dbf: network labels are the address labels cut there.
constexpr std::size_t kWordWidth = 50;

// The table open when it exists; a handle that holds none otherwise.
TableHandle open_if_present(FileSystem& files, std::string_view name) {
  if (!file_exists(files, name)) return {};
  return TableHandle::open(files, name);
}

std::int64_t rows_of(FileSystem& files, std::string_view name) {
  TableHandle table = open_if_present(files, name);
  if (!table.is_open()) return 0;
  const std::int64_t rows = table.row_count();
  table.close();
  return rows;
}

// The documents per year, counted from core.dbf.
DocumentYears read_documents(FileSystem& files) {
  DocumentYearCount count;
  TableHandle core = open_if_present(files, "core.dbf");
  if (core.is_open()) {
    for (core.go_top(); !core.at_end(); core.skip_rows()) count.count_current_row(core);
    core.close();
  }
  return count.years();
}

// cs2.dbf holds every address with its label before the thresholds; the
// rows of the labels that the thresholds removed carry a deletion mark.
void read_labels(FileSystem& files, ReportFacts& facts) {
  TableHandle addresses = open_if_present(files, "cs2.dbf");
  if (!addresses.is_open()) return;
  const FieldRef label_field = addresses.find_field("COUNTRY");
  std::map<std::string, LabelCount> by_label;
  if (label_field.position) {
    for (addresses.go_top(); !addresses.at_end(); addresses.skip_rows()) {
      const std::string label(trim_right_view(addresses.read_text(label_field)));
      LabelCount& entry = by_label[label];
      entry.label = label;
      ++entry.addresses;
      if (!addresses.is_deleted()) entry.kept = true;
    }
  }
  addresses.close();
  for (auto& [label, entry] : by_label) facts.labels.push_back(std::move(entry));
}

void read_categories(FileSystem& files, ReportFacts& facts) {
  TableHandle profile = open_if_present(files, "wc10.dbf");
  if (!profile.is_open()) return;
  const FieldRef name_field = profile.find_field("SC");
  const FieldRef count_field = profile.find_field("NUMBER");
  if (name_field.position && count_field.position) {
    for (profile.go_top(); !profile.at_end(); profile.skip_rows()) {
      const std::int64_t count = static_cast<std::int64_t>(profile.read_number(count_field).as_double());
      if (count > 0) facts.categories.emplace_back(trim_right(profile.read_text(name_field)), count);
    }
  }
  profile.close();
}

void read_cities(FileSystem& files, ReportFacts& facts) {
  TableHandle words = open_if_present(files, "words.dbf");
  if (!words.is_open()) return;
  const FieldRef word_field = words.find_field("WORD");
  const FieldRef variable_field = words.find_field("VARNAME");
  if (word_field.position) {
    for (words.go_top(); !words.at_end(); words.skip_rows()) {
      if (words.is_deleted()) continue;
      NetworkCity city{trim_right(words.read_text(word_field)), 0, {}};
      if (variable_field.position) city.variable = trim_right(words.read_text(variable_field));
      facts.cities.push_back(std::move(city));
    }
  }
  words.close();
  // words.dbf holds the kept labels in label order, cut to the width of
  // WORD; labels that agree in their first 50 characters are rows of their
  // own, so the k-th kept label belongs to the k-th row.
  std::vector<const LabelCount*> kept;
  for (const LabelCount& label : facts.labels) {
    if (label.kept) kept.push_back(&label);
  }
  bool same_list = kept.size() == facts.cities.size();
  for (std::size_t k = 0; same_list && k < kept.size(); ++k) {
    same_list = trim_right(std::string_view(kept[k]->label).substr(0, kWordWidth)) == facts.cities[k].label;
  }
  if (same_list) {
    for (std::size_t k = 0; k < kept.size(); ++k) {
      facts.cities[k].addresses = kept[k]->addresses;
      facts.cities[k].country = country_of(kept[k]->label);
    }
    return;
  }
  // Otherwise (a table changed by hand) by name; equal names share their count.
  std::unordered_map<std::string, NetworkCity> by_word;
  for (const LabelCount* label : kept) {
    NetworkCity& city = by_word[trim_right(std::string_view(label->label).substr(0, kWordWidth))];
    city.addresses += label->addresses;
    if (city.country.empty()) city.country = country_of(label->label);
  }
  for (NetworkCity& city : facts.cities) {
    const auto found = by_word.find(city.label);
    if (found == by_word.end()) continue;
    city.addresses = found->second.addresses;
    city.country = found->second.country;
  }
}

// The upper triangle of a square city table, one call per cell.
template <class Cell>
void read_upper_triangle(FileSystem& files, std::string_view name, std::size_t size, Cell cell) {
  TableHandle table = open_if_present(files, name);
  if (!table.is_open()) return;
  std::vector<FieldRef> columns;
  for (std::size_t j = 0; j < size; ++j) columns.push_back(table.find_field("V" + std::to_string(j + 1)));
  std::size_t row = 0;
  for (table.go_top(); !table.at_end() && row < size; table.skip_rows(), ++row) {
    for (std::size_t column = row + 1; column < size; ++column) {
      if (columns[column].position == 0) continue;
      cell(static_cast<int>(row), static_cast<int>(column), table.read_number(columns[column]).as_double());
    }
  }
  table.close();
}

void read_pairs(FileSystem& files, ReportFacts& facts) {
  const std::size_t size = facts.cities.size();
  read_upper_triangle(files, "coocc.dbf", size, [&](int row, int column, double value) {
    if (value > 0) facts.pairs.push_back({row, column, static_cast<std::int64_t>(value), 0.0});
  });
  if (!facts.answers.cosines || !file_exists(files, "cosine.dbf")) return;
  facts.has_cosines = true;
  std::map<std::pair<int, int>, double> cosines;
  read_upper_triangle(files, "cosine.dbf", size, [&](int row, int column, double value) {
    if (value > 0) cosines[{row, column}] = value;
  });
  for (CityPair& pair : facts.pairs) {
    const auto found = cosines.find({pair.one, pair.other});
    if (found != cosines.end()) pair.cosine = found->second;
  }
}

// An address by its NR and CSNR in one number: the record numbers the import
// writes ("n" and digits) exactly, anything else by its hash.
std::uint64_t address_key(std::string_view nr, std::int64_t csnr) {
  std::uint64_t number = 0;
  bool digits = nr.size() > 1 && nr[0] == 'n' && nr.size() <= 14;
  for (std::size_t i = 1; digits && i < nr.size(); ++i) {
    digits = nr[i] >= '0' && nr[i] <= '9';
    number = number * 10 + static_cast<std::uint64_t>(nr[i] - '0');
  }
  if (!digits) number = std::hash<std::string_view>{}(nr) >> 21;
  return (number << 21) ^ static_cast<std::uint64_t>(csnr & 0x1FFFFF);
}

// One row of places.dbf, small: a --places run of 300,000 records has about
// a million of them.
struct PlacesRow {
  std::uint64_t key = 0;
  double latitude = 0.0, longitude = 0.0;
  std::int64_t geonameid = 0;
  char iso[2] = {' ', ' '};
  bool found = false;
  bool placed = false;  // found, with coordinates

  CityPlace place() const {
    std::string code(iso, 2);
    return {placed, latitude, longitude, geonameid, trim_right(code)};
  }
};

// The rows of places.dbf in the order of their keys.
std::vector<PlacesRow> read_places_rows(FileSystem& files, PlacementFacts& placement) {
  std::vector<PlacesRow> rows;
  TableHandle places = open_if_present(files, "places.dbf");
  if (!places.is_open()) return rows;
  placement.present = true;
  const FieldRef nr = places.find_field("NR"), csnr = places.find_field("CSNR"), iso = places.find_field("ISO");
  const FieldRef latitude = places.find_field("LAT"), longitude = places.find_field("LON");
  const FieldRef geonameid = places.find_field("GEONAMEID"), found = places.find_field("FOUND");
  if (nr.position && csnr.position && found.position) {
    rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(places.row_count(), 0)));
    for (places.go_top(); !places.at_end(); places.skip_rows()) {
      PlacesRow row;
      row.key = address_key(trim_right_view(places.read_stored(nr)),
                            static_cast<std::int64_t>(places.read_number(csnr).as_double()));
      row.found = trim_right_view(places.read_stored(found)) == "Y";
      if (row.found && latitude.position && longitude.position) {
        row.placed = true;
        row.latitude = places.read_number(latitude).as_double();
        row.longitude = places.read_number(longitude).as_double();
        if (geonameid.position) row.geonameid = static_cast<std::int64_t>(places.read_number(geonameid).as_double());
        if (iso.position) {
          const std::string_view code = places.read_stored(iso);
          for (std::size_t i = 0; i < 2 && i < code.size(); ++i) row.iso[i] = code[i];
        }
      }
      ++placement.addresses;
      if (row.found) ++placement.found;
      rows.push_back(row);
    }
  }
  places.close();
  // The import numbers the records and their addresses in order: mostly there is nothing to sort.
  const auto by_key = [](const PlacesRow& a, const PlacesRow& b) { return a.key < b.key; };
  if (!std::is_sorted(rows.begin(), rows.end(), by_key)) std::stable_sort(rows.begin(), rows.end(), by_key);
  return rows;
}

// `next` is where the row after the one found last is: cs2.dbf keeps the
// order of cs.dbf, so the row looked for is mostly there.
const PlacesRow* find_places_row(const std::vector<PlacesRow>& rows, std::uint64_t key, std::size_t& next) {
  if (next < rows.size() && rows[next].key == key) return &rows[next++];
  const auto found = std::lower_bound(rows.begin(), rows.end(), key,
                                      [](const PlacesRow& row, std::uint64_t value) { return row.key < value; });
  if (found == rows.end() || found->key != key) return nullptr;
  next = static_cast<std::size_t>(found - rows.begin()) + 1;
  return &*found;
}

// The places of the labels (by their words.dbf spelling) and the labels of
// the addresses that were not placed, from places.dbf joined with the labels
// of cs2.dbf on NR and CSNR.
void read_placement(FileSystem& files, ReportFacts& facts) {
  const std::vector<PlacesRow> rows = read_places_rows(files, facts.placement);
  if (rows.empty()) return;
  TableHandle cs2 = open_if_present(files, "cs2.dbf");
  if (!cs2.is_open()) return;
  struct Candidate {
    std::int64_t addresses = 0;
    CityPlace place;
  };
  std::map<std::string, std::map<std::int64_t, Candidate>, std::less<>> candidates;  // label -> geonameid -> ...
  std::map<std::string, UnplacedLabel, std::less<>> unplaced;
  const FieldRef nr = cs2.find_field("NR"), csnr = cs2.find_field("CSNR");
  const FieldRef label_field = cs2.find_field("COUNTRY"), address = cs2.find_field("CS");
  if (nr.position && csnr.position && label_field.position) {
    std::size_t next = 0;
    for (cs2.go_top(); !cs2.at_end(); cs2.skip_rows()) {
      const std::uint64_t key = address_key(trim_right_view(cs2.read_stored(nr)),
                                            static_cast<std::int64_t>(cs2.read_number(csnr).as_double()));
      const PlacesRow* row = find_places_row(rows, key, next);
      if (row == nullptr) continue;
      if (row->placed) {
        const std::string_view label = trim_right_view(cs2.read_stored(label_field));
        auto of_label = candidates.find(label);
        if (of_label == candidates.end()) of_label = candidates.try_emplace(std::string(label)).first;
        Candidate& candidate = of_label->second[row->geonameid];
        if (candidate.addresses++ == 0) candidate.place = row->place();
      } else if (!row->found) {
        const std::string_view label = trim_right_view(cs2.read_stored(label_field));
        auto entry = unplaced.find(label);
        if (entry == unplaced.end()) entry = unplaced.try_emplace(std::string(label), UnplacedLabel{std::string(label), 0, {}}).first;
        ++entry->second.addresses;
        if (entry->second.example.empty() && address.position) {
          entry->second.example = trim_right(cs2.read_text(address));
        }
      }
    }
  }
  cs2.close();
  // A label takes the place most of its addresses were given; labels cut to
  // the same words.dbf spelling share the first (in label order).
  std::map<std::string, CityPlace> by_word;
  for (const auto& [label, places] : candidates) {
    const auto best = std::max_element(places.begin(), places.end(), [](const auto& a, const auto& b) {
      return a.second.addresses < b.second.addresses;
    });
    by_word.try_emplace(trim_right(std::string_view(label).substr(0, kWordWidth)), best->second.place);
  }
  for (NetworkCity& city : facts.cities) {
    const auto found = by_word.find(city.label);
    if (found != by_word.end()) city.place = found->second;
  }
  for (auto& [label, entry] : unplaced) facts.placement.unplaced.push_back(std::move(entry));
  std::stable_sort(facts.placement.unplaced.begin(), facts.placement.unplaced.end(),
                   [](const UnplacedLabel& a, const UnplacedLabel& b) { return a.addresses > b.addresses; });
}

}  // namespace

std::string country_of(std::string_view label) {
  const std::size_t separator = label.rfind(", ");
  return std::string(separator == std::string_view::npos ? std::string_view() : label.substr(separator + 2));
}

ReportFacts gather_report_facts(FileSystem& files, const ReportAnswers& answers, NetworkOutcome outcome,
                                const DocumentYears* counted, const CategoryCoverage* coverage) {
  ReportFacts facts;
  if (coverage != nullptr) facts.coverage = *coverage;
  facts.answers = answers;
  facts.outcome = outcome;
  const DocumentYears years = counted != nullptr ? *counted : read_documents(files);
  facts.documents = years.documents;
  facts.documents_per_year = years.per_year;
  facts.documents_without_year = years.without_year;
  facts.addresses = rows_of(files, "cs.dbf");
  facts.author_rows = rows_of(files, "au.dbf");
  facts.references = rows_of(files, "cr.dbf");
  read_labels(files, facts);
  read_categories(files, facts);
  if (outcome == NetworkOutcome::built) {
    read_cities(files, facts);
    read_pairs(files, facts);
  }
  if (answers.places) read_placement(files, facts);
  return facts;
}

std::int64_t minimum_occurrence_for(const std::vector<LabelCount>& labels, std::size_t limit) {
  std::vector<std::int64_t> counts;
  for (const LabelCount& label : labels) {
    if (label.kept) counts.push_back(label.addresses);
  }
  if (counts.size() <= limit) return 0;
  std::sort(counts.begin(), counts.end(), std::greater<>());
  // Every label with as many addresses as the first one beyond the limit must go.
  return counts[limit] + 1;
}

}  // namespace wosnet
