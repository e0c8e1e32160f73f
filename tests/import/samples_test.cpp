// The whole import over every real export: no failure, one core.dbf row per
// document, author rows that belong to documents and are numbered in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "app/console.h"
#include "import/import.h"
#include "support/scratch.h"
#include "table/failure.h"
#include "tables_reading.h"

namespace wosnet {
namespace {

std::vector<std::filesystem::path> sample_files() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path folder = testing::samples_folder();
  if (folder.empty()) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".txt" || extension == ".isi")) files.push_back(entry.path());
  }
  std::sort(files.begin(), files.end());
  return files;
}

std::size_t lines_beginning_with_pt(const std::string& bytes) {
  std::size_t count = bytes.rfind("PT ", 0) == 0 ? 1 : 0;
  for (std::size_t at = bytes.find("\nPT "); at != std::string::npos; at = bytes.find("\nPT ", at + 1)) ++count;
  return count;
}

TEST(RealExports, ImportRunsThroughEveryExport) {
  const std::vector<std::filesystem::path> files = sample_files();
  if (files.empty()) GTEST_SKIP() << "no real exports on this machine";
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    testing::ScratchFolder scratch;
    const std::string input = testing::read_bytes(file);
    testing::write_bytes("data.txt", input);
    reset_console();
    set_failure_handler([](const Failure& failure) -> FailureChoice {
      ADD_FAILURE() << failure_description(failure.kind) << ": " << failure.subject << " " << failure.detail;
      return FailureChoice::stop;
    });
    ASSERT_EQ(run_import(), ImportResult::done);

    const auto documents = testing::table_rows("core.dbf", {"nr"});
    EXPECT_EQ(documents.size(), lines_beginning_with_pt(input));
    std::set<std::string> record_numbers;
    for (const auto& row : documents) record_numbers.insert(row[0]);
    EXPECT_EQ(record_numbers.size(), documents.size());

    const auto authors = testing::table_rows("au.dbf", {"nr", "aunr"});
    EXPECT_FALSE(authors.empty());
    std::string previous_record;
    long previous_number = 0;
    for (const auto& row : authors) {
      ASSERT_TRUE(record_numbers.count(row[0])) << row[0];
      const long number = std::stol(row[1]);
      // A list starts at 1 (also a second list of one document); otherwise
      // the numbers run on by one.
      if (number != 1) {
        ASSERT_EQ(row[0], previous_record);
        ASSERT_EQ(number, previous_number + 1) << row[0];
      }
      previous_record = row[0];
      previous_number = number;
    }
  }
  reset_console();
}

}  // namespace
}  // namespace wosnet
