// What the end of a run tells the user: the summary block that a --batch
// run writes to standard output, and the closing lines of a run without it.
// Both are made here from the facts the run gathered, in one place, so that
// a new fact is added once.
#pragma once

#include <optional>
#include <string>

#include "cities/city_network.h"
#include "report/category_coverage.h"
#include "report/report_facts.h"
#include "similarity/cosine.h"

namespace wosnet {

// How the city network part of a run ended, as the summary tells it.
enum class NetworkEnd { built, too_many_cities, no_city, zero_column };

// The facts a run gathers for its end; filled by run_sequence as it goes.
struct RunFacts {
  NetworkEnd network = NetworkEnd::built;
  std::optional<CityVocabulary> vocabulary;  // once the vocabulary was built
  std::optional<CosineReport> cosines;       // when the cosines were computed
  CategoryCoverage categories;
  std::optional<ReportFacts> figures;  // the tables' figures, when gathered for the report or the summary
  bool report_written = false;
};

// The summary block of a --batch run: a first line, then one "name: value"
// line per fact. `folder` is the working folder's path.
std::string batch_summary(const RunFacts& facts, const std::string& folder);

// The lines a run without --batch ends with, after the terminal is handed
// back: the categories left out (when any), then that report.html in the
// working folder shows the results.
std::string closing_lines(const RunFacts& facts);

// The line for standard error when a --batch run has more city labels than
// the matrix holds: how many, and the minimum occurrence that fits.
std::string city_limit_line(const CityVocabulary& vocabulary);

}  // namespace wosnet
