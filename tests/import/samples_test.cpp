// The whole import over every real export: no failure, one core.dbf row per
// document, author rows that belong to documents and are numbered in order.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <set>
#include <string>
#include <vector>

#include "console/console.h"
#include "import/import.h"
#include "support/scratch.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "tables_reading.h"

namespace wosnet {
namespace {

// Only files lying directly in the samples folder count, and the extension is compared exactly, so
// a name ending in ".TXT" is passed over. An empty folder path gives an empty list, which the test
// below turns into a skip.
std::vector<std::filesystem::path> sample_files() {
  std::vector<std::filesystem::path> files;
  const std::filesystem::path folder = testing::samples_folder();
  if (folder.empty()) return files;
  for (const auto& entry : std::filesystem::directory_iterator(folder)) {
    const std::string extension = entry.path().extension().string();
    if (entry.is_regular_file() && (extension == ".txt" || extension == ".isi")) files.push_back(entry.path());
  }
  // A directory iterator promises no order, so sorting keeps the exports in the same sequence from
  // run to run.
  std::sort(files.begin(), files.end());
  return files;
}

// The first line has no line feed ahead of it, so it is tested apart: rfind from position 0 can
// match only at the very start. "PT J\nER\nPT J" gives 1 from that test and 1 from the loop.
std::size_t lines_beginning_with_pt(const std::string& bytes) {
  std::size_t count = bytes.rfind("PT ", 0) == 0 ? 1 : 0;
  for (std::size_t at = bytes.find("\nPT "); at != std::string::npos; at = bytes.find("\nPT ", at + 1)) ++count;
  return count;
}

// On an empty or all-blank text the search gives npos, and npos + 1 wraps to 0, so the whole text
// is erased.
std::string without_trailing_blanks(std::string text) {
  text.erase(text.find_last_not_of(' ') + 1);
  return text;
}

// Each document's abstract as the export holds it: the AB line and its
// continuation lines, joined by one blank.
std::vector<std::string> abstracts_in(std::string bytes) {
  // These bytes go before the lines are cut, since one standing ahead of the first tag would keep
  // "PT " from matching.
  std::erase_if(bytes, [](char byte) { return byte == '\xFF' || byte == '\xFE'; });
  std::vector<std::string> abstracts;
  bool in_abstract = false;
  std::size_t start = 0;
  while (start < bytes.size()) {
    std::size_t end = bytes.find('\n', start);
    // A last line without a line feed runs to the end of the bytes; start then passes the size and
    // the loop ends.
    if (end == std::string::npos) end = bytes.size();
    std::string line = bytes.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.pop_back();
    start = end + 1;
    const std::string tag = line.substr(0, 3);
    if (tag == "PT ") {
      // Every document gets an entry, even one without an AB line, so that entry i belongs to row
      // i of core.dbf.
      abstracts.emplace_back();
      in_abstract = false;
    } else if (abstracts.empty() || tag == "   ") {
      // Blanks at the end of the text so far go before the joining blank: "flow  " followed by "
      // in" gives "flow in". Continuation lines of other tags, and lines ahead of the first
      // document, are passed over.
      if (in_abstract) abstracts.back() = without_trailing_blanks(abstracts.back()) + " " + line.substr(3);
    } else {
      // Any other line, an empty one included, ends the abstract.
      in_abstract = tag == "AB ";
      if (in_abstract) abstracts.back() = line.substr(3);
    }
  }
  for (std::string& abstract : abstracts) abstract = without_trailing_blanks(abstract);
  return abstracts;
}

TEST(RealExports, ImportRunsThroughEveryExport) {
  const std::vector<std::filesystem::path> files = sample_files();
  if (files.empty()) GTEST_SKIP() << "no real exports on this machine";
  for (const std::filesystem::path& file : files) {
    SCOPED_TRACE(file.filename().string());
    testing::ScratchFolder scratch;
    const std::string input = testing::read_bytes(file);
    testing::write_bytes("data.txt", input);
    set_failure_handler([](const Failure& failure) -> FailureChoice {
      ADD_FAILURE() << failure_description(failure.kind) << ": " << failure.subject << " " << failure.detail;
      return FailureChoice::stop;
    });
    ASSERT_EQ(run_import(operating_system_files()), ImportResult::done);

    const auto documents = testing::table_rows("core.dbf", {"nr", "ab"});
    EXPECT_EQ(documents.size(), lines_beginning_with_pt(input));
    // Every abstract is the export's text, also where lines were cut.
    const std::vector<std::string> abstracts = abstracts_in(input);
    // This has to stop the test on a difference, because the loop below indexes both lists by the
    // same i.
    ASSERT_EQ(abstracts.size(), documents.size());
    for (std::size_t i = 0; i < documents.size(); ++i) {
      EXPECT_EQ(without_trailing_blanks(documents[i][1]), abstracts[i]) << documents[i][0];
    }
    std::set<std::string> record_numbers;
    for (const auto& row : documents) record_numbers.insert(row[0]);
    // The set drops duplicates, so equal sizes mean that no two documents share a number.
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
        // Numbers 1, 2, 3, 1, 2 within one document pass. A step from 1 to 3 fails, and so does a
        // new document whose list starts at 2.
        ASSERT_EQ(row[0], previous_record);
        ASSERT_EQ(number, previous_number + 1) << row[0];
      }
      previous_record = row[0];
      previous_number = number;
    }
  }
}

}  // namespace
}  // namespace wosnet
