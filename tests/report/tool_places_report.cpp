// Writes the tables of a small --places run (places_fixture.h) into the
// working folder and makes the run's report from them: report.html,
// cities.geojson and the VOSviewer files, for tests that read them with
// other programs.
//
//   report_tool_places_report
#include <cstdio>
#include <exception>
#include <string_view>

#include "report/places_fixture.h"
#include "report/report.h"
#include "table/file_io.h"

int main(int argc, char** argv) {
  try {
    wosnet::FileSystem& files = wosnet::operating_system_files();
    wosnet::testing::write_places_fixture(files);
    wosnet::write_run_report(files, wosnet::ReportOptions{.enabled = true, .places = true}, wosnet::integer_number(0),
                             wosnet::integer_number(2), "Y", wosnet::NetworkOutcome::built);
  } catch (const std::exception& error) {
    std::fprintf(stderr, "%s: %s\n", argc > 0 ? argv[0] : "tool", error.what());
    return 1;
  }
  return 0;
}
