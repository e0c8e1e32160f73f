// report.html: one page that shows a run's results to a person (figures,
// answers, the city network drawn, top cities and pairs, categories, years,
// suspicious city labels). Written from the tables in the folder at the end
// of a run; it opens in any browser without a network or a script.
#pragma once

#include <string_view>

#include "report/category_coverage.h"
#include "report/document_years.h"
#include "table/value.h"

namespace wosnet {

class FileSystem;

// How the city network part of the run ended.
enum class NetworkOutcome {
  built,            // matrix and co-occurrence files were written in this run
  too_many_cities,  // the vocabulary exceeded the matrix limit; cities.txt is the last result
  no_city,          // no label to build a matrix from (no address, or the thresholds removed all)
};

// What the run asks of its report.
struct ReportOptions {
  // Off makes write_run_report write no page (for --no-report).
  bool enabled = true;
  // On in a --places run: the report draws the map, and the run writes
  // cities.geojson (in any other run an earlier one goes).
  bool places = false;
};

struct ReportFacts;  // report_facts.h

// Writes report.html from the tables of this run (read through `files`, with
// all tables closed), and
// with a network VOSviewer's map and network files (positions from the page's
// drawing, none without a page; longitudes and latitudes in a --places run)
// and in a --places run cities.geojson. vthresh, voccur and vcos are the user's
// answers; `years`, when given, were counted over core.dbf in this run and
// spare reading it again; `coverage`, when given, the rows of wc.dbf outside
// the profile. `figures`, when given, gets the figures it gathered (none
// when turned off and without a network). A file that cannot be created or written is reported
// as for every other result file. The program's own files (the gazetteer,
// the country outlines, the layout module) are found and read through `files` too.
void write_run_report(FileSystem& files, const ReportOptions& options, const Number& vthresh, const Number& voccur,
                      const Text& vcos, NetworkOutcome outcome, const DocumentYears* years = nullptr,
                      const CategoryCoverage* coverage = nullptr, ReportFacts* figures = nullptr);

// report.html as a short page that says the results in the folder are
// incomplete, with `reason` (plain text, one or two sentences) and what to
// do. Written whether or not the report is enabled, with the plain file
// operations only: it is the last word of a run that may have failed for
// want of disk space, so a failure to write it is not reported. False then.
bool write_incomplete_report(FileSystem& files, std::string_view reason);

}  // namespace wosnet
