// What the report shows, gathered from the run's tables.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "report/category_coverage.h"
#include "report/report.h"

namespace wosnet {

struct ReportAnswers {
  double threshold_percent = 0.0;
  std::int64_t minimum_occurrence = 0;
  bool cosines = false;
  bool places = false;  // the addresses were placed from the gazetteer (--places)
};

// A distinct city label of the addresses (before the thresholds) and how many
// addresses carry it; kept: it passed the thresholds.
struct LabelCount {
  std::string label;
  std::int64_t addresses = 0;
  bool kept = false;
  bool place = true;  // names a place of its country in the gazetteer (true when not looked up)
};

// Where a city of a --places run lies: the place of the gazetteer that most
// of its addresses were given.
struct CityPlace {
  bool placed = false;  // none of its addresses was found: no coordinates
  double latitude = 0.0;
  double longitude = 0.0;
  std::int64_t geonameid = 0;
  std::string iso;  // ISO 3166 code of its country
};

struct NetworkCity {
  std::string label;  // as in words.dbf
  std::int64_t addresses = 0;
  std::string country;  // from the whole address label (words.dbf may cut it)
  std::string variable{};  // VARNAME of words.dbf: its column in matrix.dbf, its name in varlbl.sps
  CityPlace place{};  // only in a --places run
};

// Addresses of one label that the gazetteer did not place.
struct UnplacedLabel {
  std::string label;
  std::int64_t addresses = 0;
  std::string example;  // the CS text of one of them
};

// How the addresses of a --places run were placed (places.dbf).
struct PlacementFacts {
  bool present = false;  // places.dbf was there to read
  std::int64_t addresses = 0;
  std::int64_t found = 0;  // FOUND "Y"
  std::vector<UnplacedLabel> unplaced;  // the labels with the most unplaced addresses first
};

// A pair of cities (indexes into cities, one < other) with a non-zero co-occurrence.
struct CityPair {
  int one = 0;
  int other = 0;
  std::int64_t cooccurrence = 0;
  double cosine = 0.0;  // only when the cosines were computed
};

struct ReportFacts {
  ReportAnswers answers;
  NetworkOutcome outcome = NetworkOutcome::built;
  std::int64_t documents = 0;
  std::int64_t addresses = 0;
  std::int64_t author_rows = 0;
  std::int64_t references = 0;
  std::vector<LabelCount> labels;   // ascending label order
  std::vector<NetworkCity> cities;  // the network's vertices, words.dbf order (empty unless built)
  std::vector<CityPair> pairs;
  bool has_cosines = false;
  std::vector<std::pair<std::string, std::int64_t>> categories;  // non-zero, in list order
  std::optional<CategoryCoverage> coverage;  // the rows of wc.dbf outside the list, when counted
  std::map<int, std::int64_t> documents_per_year;
  std::int64_t documents_without_year = 0;
  // Set when the page was written: why its drawing puts the cities on a
  // circle instead of laying them out (empty when it lays them out).
  std::string circle_reason;
  PlacementFacts placement;  // only in a --places run
  // Without --places: whether the labels were looked up in the gazetteer,
  // or why they could not be.
  bool labels_looked_up = false;
  std::string gazetteer_problem;
};

// Reads core.dbf (unless its years were `counted` already), cs.dbf, au.dbf,
// cr.dbf, cs2.dbf, wc10.dbf, in a --places run places.dbf, and, when the
// network was built, words.dbf, coocc.dbf and (with cosines) cosine.dbf,
// through `files`; none of them may be open. A table that is missing counts
// as empty. Leaves all tables closed.
ReportFacts gather_report_facts(FileSystem& files, const ReportAnswers& answers, NetworkOutcome outcome,
                                const DocumentYears* counted = nullptr, const CategoryCoverage* coverage = nullptr);

// The country of a city label: what follows its last ", " ("" without one).
std::string country_of(std::string_view label);

// The smallest minimum occurrence that leaves at most `limit` of the kept
// labels; 0 when they already fit.
std::int64_t minimum_occurrence_for(const std::vector<LabelCount>& labels, std::size_t limit);

}  // namespace wosnet
