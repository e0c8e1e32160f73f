#include "report/report.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch.h"
#include "table/file_io.h"

namespace wosnet {
namespace {

class ReportSwitch : public ::testing::Test {
 protected:
  FileSystem& files = operating_system_files();
  testing::ScratchFolder folder;
};

TEST_F(ReportSwitch, WritesThePageWithWhatExistsAndNothingWhenTurnedOff) {
  ASSERT_TRUE(ReportOptions{}.enabled);
  write_run_report(files, ReportOptions{.enabled = false}, integer_number(0), integer_number(0), "N",
                   NetworkOutcome::no_city);
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "report.html"));

  // a folder without any table: every count is 0
  write_run_report(files, ReportOptions{.enabled = true}, float_number(1.5, 10, 1), integer_number(3), "y",
                   NetworkOutcome::no_city);
  const std::string page = testing::read_bytes(folder.path() / "report.html");
  EXPECT_NE(page.find("holds no addresses"), std::string::npos);
  EXPECT_NE(page.find("<td class=\"n\">1.5 %</td>"), std::string::npos);
  EXPECT_NE(page.find("compute the cosines</th><td class=\"n\">Y</td>"), std::string::npos);
}

}  // namespace
}  // namespace wosnet
