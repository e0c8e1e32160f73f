#include "report/report.h"

#include <utility>

#include "console/console.h"
#include "console/progress.h"
#include "places/gazetteer.h"
#include "report/city_geojson.h"
#include "report/label_check.h"
#include "report/network_layout.h"
#include "report/report_facts.h"
#include "report/report_html.h"
#include "report/vosviewer_files.h"
#include "report/world_outlines.h"
#include "table/output_file.h"
#include "table/plain_file.h"

namespace wosnet {

namespace {

constexpr std::string_view kReportFile = "report.html";

NetworkLayout network_layout(FileSystem& files, const ReportFacts& facts) {
  std::vector<LayoutEdge> edges;
  edges.reserve(facts.pairs.size());
  for (const CityPair& pair : facts.pairs) {
    edges.push_back({pair.one, pair.other, static_cast<double>(pair.cooccurrence)});
  }
  return force_directed_layout(files, static_cast<int>(facts.cities.size()), edges);
}

// Without --places the page tells how many addresses the gazetteer would
// place otherwise; a gazetteer that cannot be read only leaves that out.
void look_up_labels(FileSystem& files, ReportFacts& facts) {
  try {
    const Gazetteer gazetteer = Gazetteer::load(files, Gazetteer::program_path(files));
    look_up_label_places(facts.labels, gazetteer);
    facts.labels_looked_up = true;
  } catch (const GazetteerError& error) {
    facts.gazetteer_problem = error.what();
  }
}

}  // namespace

void write_run_report(FileSystem& files, const ReportOptions& options, const Number& vthresh, const Number& voccur,
                      const Text& vcos, NetworkOutcome outcome, const DocumentYears* years,
                      const CategoryCoverage* coverage, ReportFacts* figures) {
  const bool enabled = options.enabled;
  const bool places = options.places;
  const bool network = outcome == NetworkOutcome::built;
  // A map of an earlier run would stand beside other results.
  if (!(network && places) && file_exists(files, kCityGeojsonFile)) file_delete(files, kCityGeojsonFile);
  if (!enabled && !network) return;
  const ReportAnswers answers{vthresh.as_double(), static_cast<std::int64_t>(voccur.as_double()),
                              vcos == "Y" || vcos == "y", places};
  ReportFacts facts =
      in_phase("tables", [&] { return gather_report_facts(files, answers, outcome, years, coverage); });
  if (enabled && !places) look_up_labels(files, facts);
  // Without a page there is no drawing to take the positions from.
  NetworkLayout layout;
  if (enabled) layout = in_phase("layout", [&] { return network_layout(files, facts); });
  if (network) write_vosviewer_files(files, facts, vosviewer_positions(facts, layout.points));
  if (network && places) write_city_geojson(files, facts);
  if (!enabled) {
    if (figures != nullptr) *figures = std::move(facts);
    return;
  }
  if (!layout.circle_reason.empty()) line_output("report.html: the cities are drawn on a circle: " + layout.circle_reason);
  WorldOutlines outlines;
  if (places && network) outlines = read_world_outlines(files, program_outlines_path(files));
  const std::string page =
      in_phase("page", [&] {
        return render_report(facts, layout.points, layout.circle_reason, outlines, layout.far_cities_moved_inwards);
      });
  const FileHandle file = create_output_file(files, kReportFile);
  write_output(file, page, kReportFile);
  close_output_file(file, kReportFile);
  facts.circle_reason = layout.circle_reason;
  if (figures != nullptr) *figures = std::move(facts);
}

bool write_incomplete_report(FileSystem& files, std::string_view reason) {
  std::string page =
      "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
      "<title>wosnet: the results are incomplete</title>\n</head>\n<body>\n"
      "<h1>The results in this folder are incomplete</h1>\n<p>";
  page += html_escape(reason);
  page +=
      "</p>\n<p>The files beside this page are not the results of one complete run: some may be missing, "
      "some cut short. Mend the cause and run wosnet again in this folder; a complete run replaces this page "
      "with its report.</p>\n<footer><p>Written by wosnet " WOSNET_VERSION ".</p></footer>\n</body>\n</html>\n";
  FileHandle file = file_create(files, kReportFile);
  if (file < 0) {
    // An earlier page that may not be replaced (a read-only one) would go on
    // describing results that are no longer there.
    file_delete(files, kReportFile);
    file = file_create(files, kReportFile);
  }
  if (file < 0) return false;
  const bool written = file_write(file, page) == static_cast<std::int64_t>(page.size());
  return file_close(file) && written;
}

}  // namespace wosnet
