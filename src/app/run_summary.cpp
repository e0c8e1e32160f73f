#include "app/run_summary.h"

#include <algorithm>
#include <cstdint>
#include <utility>
#include <vector>

#include "report/report_html.h"

namespace wosnet {

namespace {

using SummaryLines = std::vector<std::pair<std::string, std::string>>;

std::string report_path(const std::string& folder) {
  return folder + (folder.ends_with('/') ? "" : "/") + "report.html";
}

std::int64_t kept_labels(const ReportFacts& figures) {
  return std::count_if(figures.labels.begin(), figures.labels.end(),
                       [](const LabelCount& label) { return label.kept; });
}

std::string first_line(NetworkEnd network) {
  switch (network) {
    case NetworkEnd::built: return "wosnet: run complete";
    case NetworkEnd::too_many_cities: return "wosnet: run ended without the network: too many cities";
    case NetworkEnd::no_city: return "wosnet: run ended without the network: no city";
    case NetworkEnd::zero_column: return "wosnet: run ended without the network: a column of zeros";
  }
  return "wosnet: run complete";
}

// The minimum occurrence line, when --min-occurrence auto chose it.
void add_chosen_minimum(SummaryLines& lines, const CityVocabulary& vocabulary) {
  if (!vocabulary.minimum_choice_asked) return;
  const std::string minimum = std::to_string(vocabulary.minimum_used);
  lines.emplace_back("minimum occurrence",
                     vocabulary.minimum_raised
                         ? minimum + " (chosen by --min-occurrence auto: the smallest that leaves at most " +
                               std::to_string(kMaxCityLabels) + " of the " +
                               std::to_string(vocabulary.labels_before_raise) + " cities)"
                         : minimum + " (--min-occurrence auto: all " + std::to_string(vocabulary.labels) +
                               " cities fit)");
}

void add_network(SummaryLines& lines, const RunFacts& facts) {
  const ReportFacts* figures = facts.figures ? &*facts.figures : nullptr;
  if (figures != nullptr) {
    lines.emplace_back("city labels", std::to_string(figures->labels.size()));
    lines.emplace_back("cities kept", std::to_string(kept_labels(*figures)));
  }
  if (facts.vocabulary) add_chosen_minimum(lines, *facts.vocabulary);
  switch (facts.network) {
    case NetworkEnd::built:
      if (figures != nullptr) lines.emplace_back("links", std::to_string(figures->pairs.size()));
      break;
    case NetworkEnd::too_many_cities:
      if (facts.vocabulary) {
        lines.emplace_back("network", "none: " + std::to_string(facts.vocabulary->labels) +
                                          " cities passed the thresholds, more than the " +
                                          std::to_string(kMaxCityLabels) + " the matrix holds");
        lines.emplace_back("fitting minimum", std::to_string(facts.vocabulary->fitting.minimum) + " keeps " +
                                                  std::to_string(facts.vocabulary->fitting.labels_kept) +
                                                  " cities (--min-occurrence " +
                                                  std::to_string(facts.vocabulary->fitting.minimum) + " or auto)");
      }
      break;
    case NetworkEnd::no_city:
      // As on the screen: a download without addresses is told apart from
      // thresholds that left out every city, since its answer differs.
      lines.emplace_back("network", figures != nullptr && figures->addresses == 0
                                        ? "none: the addresses hold no city name"
                                        : "none: no city name remains after the thresholds");
      break;
    case NetworkEnd::zero_column:
      lines.emplace_back("network", "none: a column of matrix.dbf adds up to zero");
      break;
  }
}

void add_cosines(SummaryLines& lines, const RunFacts& facts) {
  if (!facts.cosines) return;
  const CosineReport& cosines = *facts.cosines;
  lines.emplace_back("mean cosine", report_number(cosines.mean_of_all));
  lines.emplace_back("mean cosine above 0", report_number(cosines.mean_of_positive));
  lines.emplace_back("Pearson's r = 0 for",
                     report_number(cosines.lower_bound) + " < cosine < " + report_number(cosines.upper_bound));
}

}  // namespace

std::string batch_summary(const RunFacts& facts, const std::string& folder) {
  SummaryLines lines;
  if (facts.figures) {
    lines.emplace_back("documents", std::to_string(facts.figures->documents));
    lines.emplace_back("addresses", std::to_string(facts.figures->addresses));
  }
  add_network(lines, facts);
  if (facts.figures && !facts.figures->circle_reason.empty()) {
    lines.emplace_back("drawing", "the cities of report.html are on a circle: " + facts.figures->circle_reason);
  }
  add_cosines(lines, facts);
  const std::string categories = categories_left_out_line(facts.categories);
  if (!categories.empty()) lines.emplace_back("categories left out", categories);
  lines.emplace_back("report", facts.report_written ? report_path(folder) : "none (--no-report)");

  std::string block = first_line(facts.network) + "\n";
  for (const auto& [name, value] : lines) block += name + ": " + value + "\n";
  return block;
}

std::string closing_lines(const RunFacts& facts) {
  std::string lines;
  const std::string categories = categories_left_out_line(facts.categories);
  if (!categories.empty()) lines += "wosnet: " + categories + "\n";
  lines += facts.report_written ? "wosnet: done; report.html in this folder shows the results at a glance\n"
                                : "wosnet: done; the results are in this folder\n";
  return lines;
}

std::string city_limit_line(const CityVocabulary& vocabulary) {
  return "wosnet: " + std::to_string(vocabulary.labels) + " city labels passed the thresholds, more than the " +
         std::to_string(kMaxCityLabels) + " the matrix holds; a minimum occurrence of " +
         std::to_string(vocabulary.fitting.minimum) + " (the smallest that fits) keeps " +
         std::to_string(vocabulary.fitting.labels_kept) + " cities: run again with --min-occurrence " +
         std::to_string(vocabulary.fitting.minimum) + " or --min-occurrence auto\n";
}

}  // namespace wosnet
