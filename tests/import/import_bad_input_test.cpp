// The whole import over inputs that are not Web of Science exports: it runs
// to its end without any failure.
#include <gtest/gtest.h>

#include <filesystem>
#include <random>
#include <string>

#include "console/console.h"
#include "import/import.h"
#include "support/scratch.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "tables_reading.h"

namespace wosnet {
namespace {

// Runs the import on the input in the current (scratch) folder.
void import_without_failure(const std::string& input) {
  reset_console();
  testing::write_bytes("data.txt", input);
  set_failure_handler([](const Failure& failure) -> FailureChoice {
    ADD_FAILURE() << failure_description(failure.kind) << ": " << failure.subject << " " << failure.detail;
    return FailureChoice::stop;
  });
  EXPECT_EQ(run_import(operating_system_files()), ImportResult::done);
  reset_console();
}

std::string random_bytes(std::size_t size, unsigned seed, int line_end_every) {
  std::mt19937 random(seed);
  std::string bytes;
  bytes.reserve(size);
  while (bytes.size() < size) {
    const int pick = static_cast<int>(random() % static_cast<unsigned>(line_end_every));
    if (pick == 0) {
      bytes += "\n";
    } else if (pick == 1) {
      // A tag of the input at a line start now and then.
      static const char* const tags[] = {"PT ", "AU ", "AF ", "EM ", "TI ", "AB ", "SO ", "C1 ", "RP ",
                                         "CR ", "DE ", "ID ", "WC ", "   ", "EFP", "PY ", "J9 ", "DI "};
      bytes += "\n";
      bytes += tags[random() % 18];
    } else {
      bytes.push_back(static_cast<char>(random() % 256));
    }
  }
  return bytes;
}

TEST(BadInput, BinaryJunk) {
  testing::ScratchFolder scratch;
  import_without_failure(random_bytes(1'500'000, 1, 1'000'000));
}

TEST(BadInput, JunkWithTaggedLines) {
  testing::ScratchFolder scratch;
  import_without_failure(random_bytes(1'500'000, 2, 90));
}

TEST(BadInput, NoDocumentAtAll) {
  testing::ScratchFolder scratch;
  import_without_failure("FN Clarivate Analytics Web of Science\nVR 1.0\nTI no PT line here\nEF");
  EXPECT_TRUE(testing::table_rows("core.dbf", {"nr"}).empty());
}

TEST(BadInput, AbstractOfOneHugeLineIsKeptWholeAndStoredOnce) {
  testing::ScratchFolder scratch;
  std::string line;
  for (int i = 0; line.size() < 3'000'000; ++i) line += "word" + std::to_string(i) + " ";
  import_without_failure("PT J\nAB " + line);
  const std::string abstract = testing::table_rows("core.dbf", {"ab"}).at(0).at(0);
  // The whole line, joined exactly over its 30,000 cut pieces.
  EXPECT_EQ(abstract.substr(0, abstract.find_last_not_of(' ') + 1), line.substr(0, line.size() - 1));
  // Once in the memo file: the header block, the text and its two end bytes.
  EXPECT_EQ(std::filesystem::file_size("core.dbt"), 512u + abstract.size() + 2u);
}

TEST(BadInput, EveryFieldOneHugeLine) {
  testing::ScratchFolder scratch;
  // 500,000 bytes a line: cut into 5,000 pieces, within the 4-digit author numbers.
  std::string input = "PT J\n";
  for (const char* tag : {"AU ", "AF ", "TI ", "SO ", "SE ", "DE ", "ID ", "WC ", "SC ", "FU ", "FX ", "AB ",
                          "C1 ", "RP ", "EM ", "CR ", "PY ", "J9 ", "DI "}) {
    input += tag;
    for (int i = 0; i < 50'000; ++i) input += "; [a] b, c";
    input += "\n";
  }
  import_without_failure(input + "ER\nEF\n");
  EXPECT_EQ(testing::table_rows("core.dbf", {"nr"}).size(), 1u);
}

TEST(BadInput, NulBytesAndHighBytes) {
  testing::ScratchFolder scratch;
  std::string input = "PT J\nAU ";
  input += std::string("\0\xE9\x80\xFF\xFE\x1A", 6);
  input += "\nTI \x01\x02\x1A title\nAB " + std::string(500, '\0') + "\nER\n";
  import_without_failure(input);
}

}  // namespace
}  // namespace wosnet
