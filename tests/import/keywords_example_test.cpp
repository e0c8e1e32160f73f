// The keyword and category tables, the abstract files and the closing steps.
#include <gtest/gtest.h>

#include <filesystem>

#include "import2_tables.h"

namespace wosnet::testing {
namespace {

std::vector<std::string> item_row(std::string nr, std::string item, std::size_t width, std::string position) {
  return {c_field(nr, 8), c_field(item, width), n_field(position, 4)};
}

const char kAbstract[] = "We measured the dispersion of a dye tracer released at the head of a model estuary.";

void run_two_documents() {
  run_import_passes(crlf_lines({
      "PT J",
      "AU Quorn, AB",
      "TI Tracer flow in a model estuary",
      "DE estuary; tracer; flushing time",
      "ID DISPERSION; MIXING",
      std::string("AB ") + kAbstract,
      "WC Water Resources; Engineering, Civil",
      "ER",
      "",
      "PT J",
      "AU Pelmet, C",
      "DE mixing",
      "WC Oceanography",
      "ER",
      "",
      "EF",
  }));
}

TEST(KeywordsExample, ListsAreSplitIntoOneRowPerItem) {
  ScratchFolder scratch;
  run_two_documents();

  const DbfTable de = read_dbf("de.dbf");
  ASSERT_EQ(de.fields.size(), 3u);
  EXPECT_EQ(de.fields[1].name, "AU");
  EXPECT_EQ(de.rows, (std::vector<std::vector<std::string>>{
                         item_row("n1", "estuary", 80, "1"),
                         item_row("n1", "tracer", 80, "2"),
                         item_row("n1", "flushing time", 80, "3"),
                         item_row("n2", "mixing", 80, "1"),
                     }));
  EXPECT_EQ(read_dbf("id.dbf").rows, (std::vector<std::vector<std::string>>{
                                         item_row("n1", "DISPERSION", 80, "1"),
                                         item_row("n1", "MIXING", 80, "2"),
                                     }));
  const DbfTable wc = read_dbf("wc.dbf");
  ASSERT_EQ(wc.fields.size(), 3u);
  EXPECT_EQ(wc.fields[1].name, "WC");
  EXPECT_EQ(wc.fields[1].width, 60);
  EXPECT_EQ(wc.fields[2].name, "WCNR");
  EXPECT_EQ(wc.rows, (std::vector<std::vector<std::string>>{
                         item_row("n1", "Water Resources", 60, "1"),
                         item_row("n1", "Engineering, Civil", 60, "2"),
                         item_row("n2", "Oceanography", 60, "1"),
                     }));
}

TEST(KeywordsExample, AbstractFilesAndWhatTheClosingStepsLeave) {
  ScratchFolder scratch;
  run_two_documents();
  const std::string line = std::string("n1      | ") + kAbstract;
  EXPECT_EQ(read_bytes("temp.txt"), "\r\n" + line);
  EXPECT_EQ(read_bytes("abstract.txt"), line);
  for (const char* gone : {"nr.ntx", "au8.ntx", "au9.ntx"}) EXPECT_FALSE(std::filesystem::exists(gone)) << gone;
  EXPECT_TRUE(std::filesystem::exists("temp.dbf"));
  const DbfTable structure = read_dbf("temp.dbf");
  EXPECT_EQ(structure.trimmed_rows(), (std::vector<std::vector<std::string>>{
                                          {"NR", "C", "8", "0"},
                                          {"WC", "C", "60", "0"},
                                          {"WCNR", "N", "4", "0"},
                                      }));
}

TEST(KeywordsExample, NoAbstractGivesEmptyFiles) {
  ScratchFolder scratch;
  run_import_passes(crlf_lines({"PT J", "AU Quorn, AB", "ER", "", "EF"}));
  EXPECT_EQ(read_bytes("temp.txt"), "");
  EXPECT_EQ(read_bytes("abstract.txt"), "");
}

TEST(KeywordsExample, LongItemsAreCutAndSemicolonsWithoutBlankSplitWholeItems) {
  ScratchFolder scratch;
  const std::string long_keyword(90, 'k');
  const std::string long_category(70, 'c');
  run_import_passes(crlf_lines({
      "PT J",
      "DE estuary;tracer; " + long_keyword,
      "ID ; MIXING;",
      "WC " + long_category + "; Oceanography",
      "ER",
      "",
      "EF",
  }));
  EXPECT_EQ(read_dbf("de.dbf").rows, (std::vector<std::vector<std::string>>{
                                         item_row("n1", "estuary", 80, "1"),
                                         // The item keeps its first character (it was once "racer").
                                         item_row("n1", "tracer", 80, "2"),
                                         item_row("n1", long_keyword, 80, "3"),
                                     }));
  EXPECT_EQ(read_dbf("id.dbf").rows, (std::vector<std::vector<std::string>>{
                                         item_row("n1", "MIXING", 80, "1"),
                                     }));
  EXPECT_EQ(read_dbf("wc.dbf").rows, (std::vector<std::vector<std::string>>{
                                         item_row("n1", long_category, 60, "1"),
                                         item_row("n1", "Oceanography", 60, "2"),
                                     }));
}

// Empty items give no row and take no position in any of the three tables.
TEST(KeywordsExample, EmptyItemsGiveNoRowInAnyList) {
  ScratchFolder scratch;
  run_import_passes(crlf_lines({
      "PT J",
      "DE Chlorophyll & alpha;; Fluorescence lifetime; Oxidation",
      "ID ; DISPERSION; ; MIXING",
      "WC ; Oceanography;  ; Limnology",
      "ER",
      "",
      "EF",
  }));
  EXPECT_EQ(read_dbf("de.dbf").rows, (std::vector<std::vector<std::string>>{
                                         item_row("n1", "Chlorophyll & alpha", 80, "1"),
                                         item_row("n1", "Fluorescence lifetime", 80, "2"),
                                         item_row("n1", "Oxidation", 80, "3"),
                                     }));
  EXPECT_EQ(read_dbf("id.dbf").rows, (std::vector<std::vector<std::string>>{
                                         item_row("n1", "DISPERSION", 80, "1"),
                                         item_row("n1", "MIXING", 80, "2"),
                                     }));
  EXPECT_EQ(read_dbf("wc.dbf").rows, (std::vector<std::vector<std::string>>{
                                         item_row("n1", "Oceanography", 60, "1"),
                                         item_row("n1", "Limnology", 60, "2"),
                                     }));
}

TEST(AbstractsFile, LongAbstractsCrossBlocksUnchanged) {
  ScratchFolder scratch;
  std::string first(700, 'a');
  std::string second;
  for (int i = 0; i < 60; ++i) second += "word" + std::to_string(i) + " ";
  std::vector<std::string> lines = {"PT J"};
  // The AB line of 700 characters is cut by the rewrite and joined again.
  lines.push_back("AB " + first);
  lines.push_back("PT J");
  lines.push_back("AB " + second);
  lines.push_back("   continued   ");
  lines.push_back("EF");
  run_import_passes(crlf_lines(lines));
  const std::string expected = "n1      | " + first + "\r\nn2      | " + second + "continued";
  EXPECT_EQ(read_bytes("temp.txt"), "\r\n" + expected);
  EXPECT_EQ(read_bytes("abstract.txt"), expected);
}

}  // namespace
}  // namespace wosnet::testing
