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
#include <string_view>
#include <utility>
#include <vector>

#include "cities/city_schemas.h"
#include "import/import_schemas.h"
#include "table/field_spec.h"
#include "table/table_handle.h"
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

inline void append_structure_row(TableHandle& structure, std::string_view name, char type, int width, int decimals) {
  structure.append_row();
  structure.write_field("FIELD_NAME", name);
  structure.write_field("FIELD_TYPE", std::string(1, type));
  structure.write_field("FIELD_LEN", integer_number(width));
  structure.write_field("FIELD_DEC", integer_number(decimals));
}

inline TableHandle create_fixture_table(FileSystem& files, const std::string& name,
                                        const std::vector<std::tuple<std::string, char, int, int>>& fields) {
  TableHandle structure = TableHandle::create_structure_table(files, "fixture.dbf");
  for (const auto& [field, type, width, decimals] : fields) {
    append_structure_row(structure, field, type, width, decimals);
  }
  structure.close();
  return TableHandle::create_from_structure(files, name, "fixture.dbf");
}

// A table with the fields the program declares for it.
inline TableHandle create_fixture_table(FileSystem& files, const std::string& name, FieldSpecs fields) {
  TableHandle structure = TableHandle::create_structure_table(files, "fixture.dbf");
  append_structure_rows(structure, fields);
  structure.close();
  return TableHandle::create_from_structure(files, name, "fixture.dbf");
}

// cs.dbf, cs2.dbf (minimum occurrence 2), places.dbf, words.dbf, coocc.dbf
// and cosine.dbf in the working folder; all tables closed.
inline void write_places_fixture(FileSystem& files) {
  const auto documents = places_fixture_documents();
  const auto labels = places_fixture_labels();
  std::map<std::string, int> column;
  for (std::size_t i = 0; i < labels.size(); ++i) column[labels[i]] = static_cast<int>(i);
  const std::size_t n = labels.size();
  TableHandle addresses = create_fixture_table(files, "cs.dbf", kAddressFields);
  for (std::size_t d = 0; d < documents.size(); ++d) {
    for (std::size_t a = 0; a < documents[d].size(); ++a) {
      addresses.append_row();
      addresses.write_field("NR", "n" + std::to_string(d + 1));
      addresses.write_field("CSNR", integer_number(static_cast<std::int64_t>(a + 1)));
      addresses.write_field("CS", documents[d][a].cs);
    }
  }
  addresses.close();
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
  TableHandle places = create_fixture_table(files, "places.dbf", kPlaceFields);
  for (const Row& row : rows) {
    places.append_row();
    places.write_field("NR", row.nr);
    places.write_field("CSNR", integer_number(row.csnr));
    places.write_field("CITY", row.address.label.substr(0, row.address.label.rfind(", ")));
    places.write_field("ISO", row.address.iso);
    places.write_field("LAT", float_number(row.address.latitude, 9, 4));
    places.write_field("LON", float_number(row.address.longitude, 9, 4));
    places.write_field("GEONAMEID", integer_number(row.address.geonameid));
    places.write_field("FOUND", row.address.found ? "Y" : "N");
  }
  places.close();
  std::stable_sort(rows.begin(), rows.end(), [](const Row& a, const Row& b) { return a.address.label < b.address.label; });
  TableHandle labelled = create_fixture_table(files, "cs2.dbf", kAddressFields);
  for (const Row& row : rows) {
    labelled.append_row();
    labelled.write_field("NR", row.nr);
    labelled.write_field("CSNR", integer_number(row.csnr));
    labelled.write_field("CS", row.address.cs);
    labelled.write_field("COUNTRY", row.address.label);
    if (!column.contains(row.address.label)) labelled.mark_deleted();
  }
  labelled.close();
  TableHandle words = create_fixture_table(files, "words.dbf", kVocabularyFields);
  for (std::size_t i = 0; i < n; ++i) {
    words.append_row();
    words.write_field("WORD", labels[i]);
    words.write_field("VARNAME", "v" + std::to_string(i + 1));
  }
  words.close();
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
    TableHandle matrix = create_fixture_table(files, cosines ? "cosine.dbf" : "coocc.dbf", fields);
    for (std::size_t i = 0; i < n; ++i) {
      matrix.append_row();
      for (std::size_t j = 0; j < n; ++j) {
        if (i == j) continue;
        const double value = cosines ? coocc[i][j] / std::sqrt(squares[i] * squares[j]) : coocc[i][j];
        matrix.write_field("V" + std::to_string(j + 1), cosines ? float_number(value, 10, 6) : integer_number(static_cast<std::int64_t>(value), 6));
      }
    }
    matrix.close();
  }
}

}  // namespace wosnet::testing
