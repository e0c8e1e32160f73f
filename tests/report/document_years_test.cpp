#include "report/document_years.h"

#include <gtest/gtest.h>

#include <array>
#include <map>
#include <string>
#include <vector>

#include "import/import_schemas.h"
#include "report/report_facts.h"
#include "support/scratch.h"
#include "table/field_spec.h"
#include "table/file_io.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace wosnet {
namespace {

// core.dbf with its NR and PY fields; the rows named in `deleted` carry a
// deletion mark.
void make_core(const std::vector<std::string>& years, const std::vector<int>& deleted) {
  FileSystem& files = operating_system_files();
  TableHandle structure = TableHandle::create_structure_table(files, "fixture.dbf");
  append_structure_rows(structure, std::array{field_spec(kCoreFields, "nr"), field_spec(kCoreFields, "py")});
  structure.close();
  TableHandle core = TableHandle::create_from_structure(files, "core.dbf", "fixture.dbf");
  for (std::size_t row = 0; row < years.size(); ++row) {
    core.append_row();
    core.write_field("NR", std::to_string(row + 1));
    core.write_field("PY", std::string_view(years[row]));
  }
  for (const int row : deleted) {
    core.go_to_row(row);
    core.mark_deleted();
  }
  core.close();
}

// Each PY as the report reads it, the rows with a deletion mark left out;
// the same counts whether a pass over core.dbf counted them as it went or the
// report reads core.dbf itself.
TEST(DocumentYears, CountsTheUndeletedRowsByTheFourDigitsAtTheStartOfPY) {
  testing::ScratchFolder folder;
  make_core({"2019", " 2021", "2019 MAY", "2021", "", "20190", "19", "ca. 2019", "2019", "2020"}, {9, 10});
  const std::map<int, std::int64_t> per_year = {{2019, 2}, {2021, 2}};
  const std::int64_t without_year = 4;  // "", "20190", "19", "ca. 2019"

  DocumentYearCount count;
  TableHandle core = TableHandle::open(operating_system_files(), "core.dbf");
  for (core.go_top(); !core.at_end(); core.skip_rows(1)) count.count_current_row(core);
  core.close();
  EXPECT_EQ(count.years().documents, 8);
  EXPECT_EQ(count.years().per_year, per_year);
  EXPECT_EQ(count.years().without_year, without_year);

  const ReportFacts read = gather_report_facts(operating_system_files(), {}, NetworkOutcome::no_city);
  EXPECT_EQ(read.documents, 8);
  EXPECT_EQ(read.documents_per_year, per_year);
  EXPECT_EQ(read.documents_without_year, without_year);
}

// Years counted in this run are taken as they are: core.dbf is not read again.
TEST(DocumentYears, CountedYearsStandForCoreDbf) {
  testing::ScratchFolder folder;
  make_core({"2019"}, {});
  DocumentYears counted;
  counted.documents = 5;
  counted.per_year = {{1999, 5}};
  const ReportFacts facts = gather_report_facts(operating_system_files(), {}, NetworkOutcome::no_city, &counted);
  EXPECT_EQ(facts.documents, 5);
  EXPECT_EQ(facts.documents_per_year, counted.per_year);
  EXPECT_EQ(facts.documents_without_year, 0);
}

}  // namespace
}  // namespace wosnet
