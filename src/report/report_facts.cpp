#include "report/report_facts.h"

#include <algorithm>
#include <string_view>
#include <functional>
#include <unordered_map>

#include "table/plain_file.h"
#include "table/table.h"

namespace wosnet {

namespace {

// Width of WORD in words.dbf: network labels are the address labels cut there.
constexpr std::size_t kWordWidth = 50;

// Opens the table in area 1 when it exists.
bool open_if_present(std::string_view name) {
  if (!file_exists(name)) return false;
  select_area(1);
  open_table(name);
  return true;
}

std::int64_t rows_of(std::string_view name) {
  if (!open_if_present(name)) return 0;
  const std::int64_t rows = row_count();
  close_table();
  return rows;
}

// The documents per year, counted from core.dbf.
DocumentYears read_documents() {
  DocumentYearCount count;
  if (open_if_present("core.dbf")) {
    for (go_top(); !at_end(); skip_rows()) count.count_current_row();
    close_table();
  }
  return count.years();
}

// cs2.dbf holds every address with its label before the thresholds; the
// rows of the labels that the thresholds removed carry a deletion mark.
void read_labels(ReportFacts& facts) {
  if (!open_if_present("cs2.dbf")) return;
  const FieldRef label_field = find_field("COUNTRY");
  std::map<std::string, LabelCount> by_label;
  if (label_field.position) {
    for (go_top(); !at_end(); skip_rows()) {
      const std::string label(trim_right_view(read_text(label_field)));
      LabelCount& entry = by_label[label];
      entry.label = label;
      ++entry.addresses;
      if (!is_deleted()) entry.kept = true;
    }
  }
  close_table();
  for (auto& [label, entry] : by_label) facts.labels.push_back(std::move(entry));
}

void read_categories(ReportFacts& facts) {
  if (!open_if_present("wc10.dbf")) return;
  const FieldRef name_field = find_field("SC");
  const FieldRef count_field = find_field("NUMBER");
  if (name_field.position && count_field.position) {
    for (go_top(); !at_end(); skip_rows()) {
      const std::int64_t count = static_cast<std::int64_t>(read_number(count_field).as_double());
      if (count > 0) facts.categories.emplace_back(trim_right(read_text(name_field)), count);
    }
  }
  close_table();
}

void read_cities(ReportFacts& facts) {
  if (!open_if_present("words.dbf")) return;
  const FieldRef word_field = find_field("WORD");
  const FieldRef variable_field = find_field("VARNAME");
  if (word_field.position) {
    for (go_top(); !at_end(); skip_rows()) {
      if (is_deleted()) continue;
      NetworkCity city{trim_right(read_text(word_field)), 0, {}};
      if (variable_field.position) city.variable = trim_right(read_text(variable_field));
      facts.cities.push_back(std::move(city));
    }
  }
  close_table();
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
void read_upper_triangle(std::string_view name, std::size_t size, Cell cell) {
  if (!open_if_present(name)) return;
  std::vector<FieldRef> columns;
  for (std::size_t j = 0; j < size; ++j) columns.push_back(find_field("V" + std::to_string(j + 1)));
  std::size_t row = 0;
  for (go_top(); !at_end() && row < size; skip_rows(), ++row) {
    for (std::size_t column = row + 1; column < size; ++column) {
      if (columns[column].position == 0) continue;
      cell(static_cast<int>(row), static_cast<int>(column), read_number(columns[column]).as_double());
    }
  }
  close_table();
}

void read_pairs(ReportFacts& facts) {
  const std::size_t size = facts.cities.size();
  read_upper_triangle("coocc.dbf", size, [&](int row, int column, double value) {
    if (value > 0) facts.pairs.push_back({row, column, static_cast<std::int64_t>(value), 0.0});
  });
  if (!facts.answers.cosines || !file_exists("cosine.dbf")) return;
  facts.has_cosines = true;
  std::map<std::pair<int, int>, double> cosines;
  read_upper_triangle("cosine.dbf", size, [&](int row, int column, double value) {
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
std::vector<PlacesRow> read_places_rows(PlacementFacts& placement) {
  std::vector<PlacesRow> rows;
  if (!open_if_present("places.dbf")) return rows;
  placement.present = true;
  const FieldRef nr = find_field("NR"), csnr = find_field("CSNR"), iso = find_field("ISO");
  const FieldRef latitude = find_field("LAT"), longitude = find_field("LON");
  const FieldRef geonameid = find_field("GEONAMEID"), found = find_field("FOUND");
  if (nr.position && csnr.position && found.position) {
    rows.reserve(static_cast<std::size_t>(std::max<std::int64_t>(row_count(), 0)));
    for (go_top(); !at_end(); skip_rows()) {
      PlacesRow row;
      row.key = address_key(trim_right_view(read_stored(nr)), static_cast<std::int64_t>(read_number(csnr).as_double()));
      row.found = trim_right_view(read_stored(found)) == "Y";
      if (row.found && latitude.position && longitude.position) {
        row.placed = true;
        row.latitude = read_number(latitude).as_double();
        row.longitude = read_number(longitude).as_double();
        if (geonameid.position) row.geonameid = static_cast<std::int64_t>(read_number(geonameid).as_double());
        if (iso.position) {
          const std::string_view code = read_stored(iso);
          for (std::size_t i = 0; i < 2 && i < code.size(); ++i) row.iso[i] = code[i];
        }
      }
      ++placement.addresses;
      if (row.found) ++placement.found;
      rows.push_back(row);
    }
  }
  close_table();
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
void read_placement(ReportFacts& facts) {
  const std::vector<PlacesRow> rows = read_places_rows(facts.placement);
  if (rows.empty() || !open_if_present("cs2.dbf")) return;
  struct Candidate {
    std::int64_t addresses = 0;
    CityPlace place;
  };
  std::map<std::string, std::map<std::int64_t, Candidate>, std::less<>> candidates;  // label -> geonameid -> ...
  std::map<std::string, UnplacedLabel, std::less<>> unplaced;
  const FieldRef nr = find_field("NR"), csnr = find_field("CSNR");
  const FieldRef label_field = find_field("COUNTRY"), address = find_field("CS");
  if (nr.position && csnr.position && label_field.position) {
    std::size_t next = 0;
    for (go_top(); !at_end(); skip_rows()) {
      const PlacesRow* row = find_places_row(
          rows, address_key(trim_right_view(read_stored(nr)), static_cast<std::int64_t>(read_number(csnr).as_double())),
          next);
      if (row == nullptr) continue;
      if (row->placed) {
        const std::string_view label = trim_right_view(read_stored(label_field));
        auto of_label = candidates.find(label);
        if (of_label == candidates.end()) of_label = candidates.try_emplace(std::string(label)).first;
        Candidate& candidate = of_label->second[row->geonameid];
        if (candidate.addresses++ == 0) candidate.place = row->place();
      } else if (!row->found) {
        const std::string_view label = trim_right_view(read_stored(label_field));
        auto entry = unplaced.find(label);
        if (entry == unplaced.end()) entry = unplaced.try_emplace(std::string(label), UnplacedLabel{std::string(label), 0, {}}).first;
        ++entry->second.addresses;
        if (entry->second.example.empty() && address.position) entry->second.example = trim_right(read_text(address));
      }
    }
  }
  close_table();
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

ReportFacts gather_report_facts(const ReportAnswers& answers, NetworkOutcome outcome, const DocumentYears* counted,
                                const CategoryCoverage* coverage) {
  ReportFacts facts;
  if (coverage != nullptr) facts.coverage = *coverage;
  facts.answers = answers;
  facts.outcome = outcome;
  close_all_tables();
  const DocumentYears years = counted != nullptr ? *counted : read_documents();
  facts.documents = years.documents;
  facts.documents_per_year = years.per_year;
  facts.documents_without_year = years.without_year;
  facts.addresses = rows_of("cs.dbf");
  facts.author_rows = rows_of("au.dbf");
  facts.references = rows_of("cr.dbf");
  read_labels(facts);
  read_categories(facts);
  if (outcome == NetworkOutcome::built) {
    read_cities(facts);
    read_pairs(facts);
  }
  if (answers.places) read_placement(facts);
  close_all_tables();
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
