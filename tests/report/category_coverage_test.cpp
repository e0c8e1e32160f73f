#include "report/category_coverage.h"

#include <gtest/gtest.h>

#include <array>
#include <string>
#include <utility>
#include <vector>

#include "import/import_schemas.h"
#include "report/report_html.h"
#include "support/scratch.h"
#include "table/field_spec.h"
#include "table/file_io.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace wosnet {
namespace {

// wc.dbf with its NR and WC fields, one row per (record number, category).
void make_categories(const std::vector<std::pair<std::string, std::string>>& rows) {
  FileSystem& files = operating_system_files();
  TableHandle structure = TableHandle::create_structure_table(files, "fixture.dbf");
  append_structure_rows(structure,
                        std::array{field_spec(kCategoryListFields, "nr"), field_spec(kCategoryListFields, "wc")});
  structure.close();
  TableHandle categories = TableHandle::create_from_structure(files, "wc.dbf", "fixture.dbf");
  for (const auto& [record, category] : rows) {
    categories.append_row();
    categories.write_field("NR", std::string_view(record));
    categories.write_field("WC", std::string_view(category));
  }
  categories.close();
}

// The rows outside the profile by their capitalised text, the documents with
// one by record number, and those with no row inside the profile.
TEST(CategoryCoverage, CountsTheRowsOutsideAndTheDocumentsTheyLeaveOut) {
  testing::ScratchFolder folder;
  make_categories({{"n1", "Archaeology"}, {"n2", "ARCHAEOLOGY"}, {"n2", "Physics, Applied"},
                   {"n3", "Philosophy"}, {"n3", "Archaeology"}, {"n4", "Ecology"}, {"n5", ""}});
  // What the category vector's lookup says of each row, in row order.
  const bool listed[] = {false, false, true, false, false, true, false};
  CategoryCoverageCount count;
  TableHandle categories = TableHandle::open(operating_system_files(), "wc.dbf");
  int row = 0;
  for (categories.go_top(); !categories.at_end(); categories.skip_rows(1)) {
    count.count_current_row(categories, listed[row++]);
  }
  categories.close();

  const CategoryCoverage coverage = count.coverage();
  EXPECT_EQ(coverage.rows, 6);  // the blank row names no category
  EXPECT_EQ(coverage.rows_outside, 4);
  ASSERT_EQ(coverage.outside.size(), 2u);
  EXPECT_EQ(coverage.outside[0].name, "ARCHAEOLOGY");
  EXPECT_EQ(coverage.outside[0].rows, 3);
  EXPECT_EQ(coverage.outside[1].name, "PHILOSOPHY");
  EXPECT_EQ(coverage.documents_with_outside, 3);  // n1, n2, n3
  EXPECT_EQ(coverage.documents_left_out, 2);      // n1, n3: n2 also has a listed row
}

TEST(CategoryCoverage, TheLineForTheEndOfARun) {
  const auto coverage = [](std::vector<OutsideCategory> outside) {
    CategoryCoverage result;
    for (const OutsideCategory& category : outside) result.rows_outside += category.rows;
    result.outside = std::move(outside);
    return result;
  };
  const std::pair<CategoryCoverage, std::string> cases[] = {
      {coverage({}), ""},
      {coverage({{"ARCHAEOLOGY", 1001}}), "1,001 category rows name 1 category outside the profile's 224: ARCHAEOLOGY"},
      {coverage({{"PHILOSOPHY", 1}}), "1 category row names 1 category outside the profile's 224: PHILOSOPHY"},
      {coverage({{"ARCHAEOLOGY", 1001}, {"PHILOSOPHY", 402}}),
       "1,403 category rows name 2 categories outside the profile's 224: ARCHAEOLOGY (1,001), PHILOSOPHY (402)"},
      {coverage({{"ARCHAEOLOGY", 1001}, {"PHILOSOPHY", 402}, {"GREEN & SUSTAINABLE SCIENCE & TECHNOLOGY", 164},
                 {"ETHICS", 20}, {"RELIGION", 200}}),
       "1,787 category rows name 5 categories outside the profile's 224: ARCHAEOLOGY (1,001), PHILOSOPHY (402), "
       "GREEN & SUSTAINABLE SCIENCE & TECHNOLOGY (164) and 2 more"},
  };
  for (const auto& [given, line] : cases) EXPECT_EQ(categories_left_out_line(given), line);
}

TEST(CategoryCoverage, TheReportListsEveryCategoryAndMarksThoseOutside) {
  ReportFacts facts;
  facts.outcome = NetworkOutcome::no_city;
  facts.categories = {{"ANTHROPOLOGY", 11}};
  CategoryCoverage coverage;
  coverage.rows = 511;
  coverage.outside = {{"ARCHAEOLOGY", 500}};
  coverage.rows_outside = 500;
  coverage.documents_with_outside = 500;
  coverage.documents_left_out = 490;
  facts.coverage = coverage;
  const std::string page = render_report(facts, {});
  const std::string section = page.substr(page.find("<section id=\"categories\">"));
  EXPECT_NE(section.find("<strong>500 of the 511 category rows</strong> of wc.dbf, in 500 documents, name 1 "
                         "category outside the profile's 224"),
            std::string::npos);
  EXPECT_NE(section.find("490 documents have no category in the profile at all"), std::string::npos);
  // The largest first, whether in the profile or not.
  const auto archaeology = section.find("<tr class=\"outside\"><td>ARCHAEOLOGY</td><td class=\"n\">500</td>");
  const auto anthropology = section.find("<tr><td>ANTHROPOLOGY</td><td class=\"n\">11</td><td>wc10.dbf</td>");
  ASSERT_NE(archaeology, std::string::npos);
  ASSERT_NE(anthropology, std::string::npos);
  EXPECT_LT(archaeology, anthropology);

  // Without rows outside, no notice and no mark.
  facts.coverage = CategoryCoverage{};
  const std::string plain = render_report(facts, {});
  EXPECT_EQ(plain.find("outside the profile"), std::string::npos);
  EXPECT_EQ(plain.find("class=\"outside\""), std::string::npos);
}

}  // namespace
}  // namespace wosnet
