// The tables a --places run leaves for its report: nine cities, six of them
// in western Europe, four addresses that the gazetteer did not place ("Qld,
// Australia", a city of the network without coordinates) and two below the
// thresholds, with the co-occurrences and cosines of their documents.
#pragma once

#include <algorithm>
#include <cmath>
#include <tuple>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "cities/city_schemas.h"
#include "import/import_schemas.h"
#include "table/field_spec.h"
#include "table/table.h"
#include "table/value.h"

namespace wosnet::testing {

struct FixtureAddress {
  std::string label;
  std::string cs;
  bool found;
  double latitude, longitude;
  std::int64_t geonameid;
  std::string iso;
};

inline std::vector<std::vector<FixtureAddress>> places_fixture_documents() {
  const FixtureAddress amsterdam{"Amsterdam, Netherlands", "Vrije Univ, Dept Phys, Amsterdam, Netherlands", true,
                                 52.3740, 4.8897, 2759794, "NL"};
  const FixtureAddress berlin{"Berlin, Germany", "Humboldt Univ, D-10099 Berlin, Germany", true, 52.5244, 13.4105,
                              2950159, "DE"};
  const FixtureAddress brisbane{"Brisbane, Australia", "Univ Queensland, Brisbane, Qld 4072, Australia", true,
                                -27.4679, 153.0281, 2174003, "AU"};
  const FixtureAddress brussels{"Brussels, Belgium", "Vrije Univ Brussel, B-1050 Brussels, Belgium", true, 50.8505,
                                4.3488, 2800866, "BE"};
  const FixtureAddress leiden{"Leiden, Netherlands", "Leiden Univ, CWTS, NL-2300 RA Leiden, Netherlands", true,
                              52.1583, 4.4931, 2751773, "NL"};
  const FixtureAddress paris{"Paris, France", "Sorbonne Univ, F-75005 Paris, France", true, 48.8534, 2.3488,
                             2988507, "FR"};
  const FixtureAddress qld{"Qld, Australia", "Griffith Univ, Nathan Campus, Qld 4111, Australia", false, 0, 0, 0, ""};
  const FixtureAddress sao_paulo{"S\xC3\xA3o Paulo, Brazil", "Univ Sao Paulo, BR-05508 Sao Paulo, SP, Brazil", true,
                                 -23.5475, -46.6361, 3448439, "BR"};
  const FixtureAddress utrecht{"Utrecht, Netherlands", "Univ Utrecht, Utrecht, Netherlands", true, 52.0908, 5.1222,
                               2745912, "NL"};
  const FixtureAddress lone{"Ox1 3pj, UK", "Univ Oxford, Oxford OX1 3PJ, England", false, 0, 0, 0, ""};
  const FixtureAddress state{"Punjab, India", "Panjab Univ, Dept Chem, Punjab, India", false, 0, 0, 0, ""};
  return {{amsterdam, leiden, leiden},  {amsterdam, paris},           {amsterdam, utrecht, brussels},
          {berlin, paris, amsterdam},   {brisbane, qld, amsterdam},   {brussels, paris},
          {leiden, utrecht},            {paris, berlin},              {sao_paulo, paris, leiden},
          {utrecht, brussels, berlin},  {brisbane, qld},              {amsterdam, lone},
          {sao_paulo, berlin},          {state}};
}

// The kept labels in label order (the network's cities).
inline std::vector<std::string> places_fixture_labels() {
  std::map<std::string, int> counts;
  for (const auto& document : places_fixture_documents()) {
    for (const auto& address : document) ++counts[address.label];
  }
  std::vector<std::string> labels;
  for (const auto& [label, count] : counts) {
    if (count >= 2) labels.push_back(label);  // the run's minimum occurrence is 2
  }
  return labels;
}

inline void create_fixture_table(const std::string& name, const std::vector<std::tuple<std::string, char, int, int>>& fields) {
  select_area(1);
  create_structure_table("fixture.dbf");
  for (const auto& [field, type, width, decimals] : fields) {
    append_row();
    write_field("FIELD_NAME", field);
    write_field("FIELD_TYPE", std::string(1, type));
    write_field("FIELD_LEN", integer_number(width));
    write_field("FIELD_DEC", integer_number(decimals));
  }
  create_table_from(name, "fixture.dbf");
}

// A table with the fields the program declares for it.
inline void create_fixture_table(const std::string& name, FieldSpecs fields) {
  select_area(1);
  create_structure_table("fixture.dbf");
  append_structure_rows(fields);
  create_table_from(name, "fixture.dbf");
}

// cs.dbf, cs2.dbf (minimum occurrence 2), places.dbf, words.dbf, coocc.dbf
// and cosine.dbf in the working folder; all tables closed.
inline void write_places_fixture() {
  const auto documents = places_fixture_documents();
  const auto labels = places_fixture_labels();
  std::map<std::string, int> column;
  for (std::size_t i = 0; i < labels.size(); ++i) column[labels[i]] = static_cast<int>(i);
  const std::size_t n = labels.size();
  create_fixture_table("cs.dbf", kAddressFields);
  for (std::size_t d = 0; d < documents.size(); ++d) {
    for (std::size_t a = 0; a < documents[d].size(); ++a) {
      append_row();
      write_field("NR", "n" + std::to_string(d + 1));
      write_field("CSNR", integer_number(static_cast<std::int64_t>(a + 1)));
      write_field("CS", documents[d][a].cs);
    }
  }
  close_all_tables();
  struct Row {
    std::string nr;
    std::int64_t csnr;
    FixtureAddress address;
  };
  std::vector<Row> rows;
  for (std::size_t d = 0; d < documents.size(); ++d) {
    for (std::size_t a = 0; a < documents[d].size(); ++a) {
      rows.push_back({"n" + std::to_string(d + 1), static_cast<std::int64_t>(a + 1), documents[d][a]});
    }
  }
  create_fixture_table("places.dbf", kPlaceFields);
  for (const Row& row : rows) {
    append_row();
    write_field("NR", row.nr);
    write_field("CSNR", integer_number(row.csnr));
    write_field("CITY", row.address.label.substr(0, row.address.label.rfind(", ")));
    write_field("ISO", row.address.iso);
    write_field("LAT", float_number(row.address.latitude, 9, 4));
    write_field("LON", float_number(row.address.longitude, 9, 4));
    write_field("GEONAMEID", integer_number(row.address.geonameid));
    write_field("FOUND", row.address.found ? "Y" : "N");
  }
  close_all_tables();
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.address.label < b.address.label; });
  create_fixture_table("cs2.dbf", kAddressFields);
  for (const Row& row : rows) {
    append_row();
    write_field("NR", row.nr);
    write_field("CSNR", integer_number(row.csnr));
    write_field("CS", row.address.cs);
    write_field("COUNTRY", row.address.label);
    if (!column.contains(row.address.label)) mark_deleted();
  }
  close_all_tables();
  create_fixture_table("words.dbf", kVocabularyFields);
  for (std::size_t i = 0; i < n; ++i) {
    append_row();
    write_field("WORD", labels[i]);
    write_field("VARNAME", "v" + std::to_string(i + 1));
  }
  close_all_tables();
  // Occurrences per document, then co-occurrences and cosines as the similarity phase computes them.
  std::vector<std::vector<double>> occurrence;
  for (const auto& document : documents) {
    std::vector<double> row(n, 0.0);
    for (const auto& address : document) {
      if (column.contains(address.label)) row[static_cast<std::size_t>(column[address.label])] += 1;
    }
    occurrence.push_back(row);
  }
  std::vector<std::vector<double>> coocc(n, std::vector<double>(n, 0.0));
  std::vector<double> squares(n, 0.0);
  for (const auto& row : occurrence) {
    for (std::size_t i = 0; i < n; ++i) {
      squares[i] += row[i] * row[i];
      for (std::size_t j = 0; j < n; ++j) {
        if (i != j) coocc[i][j] += row[i] * row[j];
      }
    }
  }
  for (const bool cosines : {false, true}) {
    std::vector<std::tuple<std::string, char, int, int>> fields;
    for (std::size_t j = 0; j < n; ++j) fields.push_back({"v" + std::to_string(j + 1), 'n', cosines ? 10 : 6, cosines ? 6 : 0});
    create_fixture_table(cosines ? "cosine.dbf" : "coocc.dbf", fields);
    for (std::size_t i = 0; i < n; ++i) {
      append_row();
      for (std::size_t j = 0; j < n; ++j) {
        if (i == j) continue;
        const double value = cosines ? coocc[i][j] / std::sqrt(squares[i] * squares[j]) : coocc[i][j];
        write_field("V" + std::to_string(j + 1), cosines ? float_number(value, 10, 6) : integer_number(static_cast<std::int64_t>(value), 6));
      }
    }
    close_all_tables();
  }
}

}  // namespace wosnet::testing
