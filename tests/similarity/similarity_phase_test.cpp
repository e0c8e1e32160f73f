#include "similarity/similarity.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

#include "console/console.h"
#include "occurrence_fixture.h"
#include "support/scratch.h"
#include "support/failure_recorder.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/memory_file_system.h"
#include "table/plain_file.h"
#include "table/table_handle.h"
#include "support/tables_held_open.h"

namespace wosnet {
namespace {

using ::testing::HasSubstr;
using ::testing::Not;
using testing::CountRow;
using testing::read_bytes;
using testing::ScratchFolder;
using testing::write_bytes;
using testing::write_similarity_inputs;

const std::vector<CountRow> kTriangle = {{1, 1, 0}, {1, 0, 1}, {0, 1, 1}};
const std::vector<std::string> kTriangleLabels = {"Amsterdam, Netherlands", "Leiden, Netherlands", "Paris, France"};

const std::string kTriangleVertices =
    "\r\n*Vertices 3"
    "\r\n1 \"Amsterdam, Netherlands\" 0.0 0.0 0.0  x_fact 0.693147 y_fact 0.693147"
    "\r\n2 \"Leiden, Netherlands\" 0.0 0.0 0.0  x_fact 0.693147 y_fact 0.693147"
    "\r\n3 \"Paris, France\" 0.0 0.0 0.0  x_fact 0.693147 y_fact 0.693147";

// One row of the screen as text, 80 characters.
std::string screen_row(int row) {
  std::string text;
  for (const Cell& cell : current_screen().cells[row]) text += static_cast<char>(cell.byte);
  return text;
}

std::string screen_text() {
  std::string text;
  for (int row = 0; row < kScreenRows; ++row) text += screen_row(row) + "\n";
  return text;
}

// A row that holds `text` from column 5 and blanks elsewhere.
std::string at_column_5(std::string_view text) {
  std::string row = blanks(5) + std::string(text);
  return row + blanks(kScreenColumns - static_cast<std::int64_t>(row.size()));
}

// The stored bytes of every cell of a table, row by row.
std::vector<std::vector<std::string>> stored_cells(std::string_view name,
                                                  FileSystem& files = operating_system_files()) {
  TableHandle table = TableHandle::open(files, name);
  std::vector<std::vector<std::string>> rows;
  for (table.go_top(); !table.at_end(); table.skip_rows(1)) {
    rows.emplace_back();
    for (int j = 1; j <= table.field_count(); ++j) rows.back().push_back(table.read_text(FieldRef{j}));
  }
  table.close();
  return rows;
}

class SimilarityPhase : public ::testing::Test {
 protected:
  void TearDown() override {
    close_console_files();
    set_print_switch(false);
    set_console_switch(true);
    set_decimals_setting(2);
  }

  // Runs the phase and closes the print file so that the .dat files are complete.
  void run(const Text& vcos) {
    clear_screen();
    run_similarity_phase(files_, vcos);
    close_console_files();
  }

  FileSystem& files_ = operating_system_files();
  ScratchFolder folder_;
};

TEST_F(SimilarityPhase, TriangleExampleWritesBothNetworkFilesByteForByte) {
  write_similarity_inputs(files_, 3, kTriangle, kTriangleLabels);
  run("Y");

  EXPECT_EQ(read_bytes("coocc.dat"), kTriangleVertices +
                                         "\r\n*Matrix "
                                         "\r\n0 1 1 "
                                         "\r\n1 0 1 "
                                         "\r\n1 1 0 ");
  EXPECT_EQ(read_bytes("cosine.dat"), kTriangleVertices +
                                          "\r\n*Matrix "
                                          "\r\n0.000000 0.500000 0.500000 "
                                          "\r\n0.500000 0.000000 0.500000 "
                                          "\r\n0.500000 0.500000 0.000000 ");
}

TEST_F(SimilarityPhase, TriangleExampleFillsTheTablesAndShowsTheReport) {
  write_similarity_inputs(files_, 3, kTriangle, kTriangleLabels);
  run("Y");

  const std::string blank6 = "      ";
  const std::string one = "     1";
  EXPECT_EQ(stored_cells("coocc.dbf"), (std::vector<std::vector<std::string>>{
                                           {blank6, one, one}, {one, blank6, one}, {one, one, blank6}}));
  const std::string half = "  0.500000";
  const std::string zero = "  0.000000";
  EXPECT_EQ(stored_cells("cosine.dbf"),
            (std::vector<std::vector<std::string>>{{zero, half, half}, {half, zero, half}, {half, half, zero}}));
  // matrix2.dbf: the three rows of matrix.dbf and the sums of squares
  const auto matrix2 = stored_cells("matrix2.dbf");
  ASSERT_EQ(matrix2.size(), 4u);
  EXPECT_EQ(matrix2[3], (std::vector<std::string>{"     2", "     2", "     2"}));
  EXPECT_EQ(matrix2[0], (std::vector<std::string>{"     1", "     1", "     0"}));

  EXPECT_EQ(screen_row(10), at_column_5("The mean of the cosine of the lower triangle is  :  0.500"));
  EXPECT_EQ(screen_row(11), at_column_5("but when the zeros are not included (cosine > 0) :  0.500"));
  EXPECT_EQ(screen_row(12), blanks(kScreenColumns));
  EXPECT_EQ(screen_row(13), at_column_5("Pearson's r = 0 for  0.667 < cosine < 0.667"));
  EXPECT_EQ(screen_row(14), at_column_5("(Orvel & Kastrenholm, JASIST, 2009.) "));
  EXPECT_EQ(current_screen().cursor_row, 16);
  EXPECT_EQ(current_screen().cursor_column, 5);

  EXPECT_FALSE(file_exists(files_, "temp.dbf"));
  EXPECT_EQ(decimals_setting(), 6);
  EXPECT_EQ(testing::tables_held_open(), std::vector<std::string>{});
}

// The phase's tables are those of the file system it is given: here one in
// memory, beside a working folder on the disk that holds none of them.
TEST_F(SimilarityPhase, TablesAreThoseOfTheFileSystemItIsGiven) {
  MemoryFileSystem memory;
  write_similarity_inputs(memory, 3, kTriangle, kTriangleLabels);
  clear_screen();
  run_similarity_phase(memory, "Y");
  close_console_files();

  const std::string half = "  0.500000";
  const std::string zero = "  0.000000";
  EXPECT_EQ(stored_cells("cosine.dbf", memory),
            (std::vector<std::vector<std::string>>{{zero, half, half}, {half, zero, half}, {half, half, zero}}));
  EXPECT_EQ(stored_cells("matrix2.dbf", memory).size(), 4u);
  EXPECT_TRUE(memory.contents("coocc.dbf").has_value());
  EXPECT_FALSE(memory.contents("temp.dbf").has_value());
  EXPECT_EQ(memory.open_count(), 0u);
  for (const char* name : {"matrix.dbf", "words.dbf", "coocc.dbf", "cosine.dbf", "matrix2.dbf", "temp.dbf"}) {
    EXPECT_FALSE(file_exists(files_, name)) << name;
  }
  EXPECT_EQ(screen_row(13), at_column_5("Pearson's r = 0 for  0.667 < cosine < 0.667"));
}

struct ReportCase {
  const char* name;
  int columns;
  std::vector<CountRow> rows;
  const char* means;  // both means
  const char* positive_mean;
  const char* range;
  std::vector<std::string> first_cosine_row;
};

TEST_F(SimilarityPhase, ReportAndCosinesOfTheEdgeCases) {
  const std::vector<ReportCase> cases = {
      {"nine rows: ratios 1, 3 and 2",
       3,
       {{1, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 1}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}},
       "0.500",
       "0.500",
       "0.222 < cosine < 0.667",
       {"  0.000000", "  0.333333", "  0.500000"}},
      {"one city", 1, {{1}, {2}}, "0.000", "0.000", "0.000 < cosine < 0.000", {"  0.000000"}},
      {"no shared documents",
       3,
       {{1, 0, 0}, {0, 2, 0}, {0, 0, 1}},
       "0.000",
       "0.000",
       "0.333 < cosine < 0.333",
       {"  0.000000", "  0.000000", "  0.000000"}},
      {"identical columns",
       2,
       {{1, 1}, {0, 0}, {2, 2}},
       "1.000",
       "1.000",
       "0.600 < cosine < 0.600",
       {"  0.000000", "  1.000000"}},
  };
  for (const ReportCase& c : cases) {
    SCOPED_TRACE(c.name);
    ScratchFolder folder;
    write_similarity_inputs(files_, c.columns, c.rows);
    run("Y");
    EXPECT_EQ(screen_row(10), at_column_5(std::string("The mean of the cosine of the lower triangle is  :  ") + c.means));
    EXPECT_EQ(screen_row(11),
              at_column_5(std::string("but when the zeros are not included (cosine > 0) :  ") + c.positive_mean));
    EXPECT_EQ(screen_row(13), at_column_5(std::string("Pearson's r = 0 for  ") + c.range));
    EXPECT_EQ(stored_cells("cosine.dbf").at(0), c.first_cosine_row);
  }
}

TEST_F(SimilarityPhase, OneCityGivesSingleCellNetworks) {
  write_similarity_inputs(files_, 1, {{1}, {0}}, {"Gent, Belgium"});
  run("Y");
  const std::string vertices =
      "\r\n*Vertices 1"
      "\r\n1 \"Gent, Belgium\" 0.0 0.0 0.0  x_fact 0.000000 y_fact 0.000000"
      "\r\n*Matrix ";
  EXPECT_EQ(read_bytes("coocc.dat"), vertices + "\r\n0 ");
  EXPECT_EQ(read_bytes("cosine.dat"), vertices + "\r\n0.000000 ");
  EXPECT_EQ(stored_cells("coocc.dbf"), (std::vector<std::vector<std::string>>{{"      "}}));
}

TEST_F(SimilarityPhase, WithoutCosinesLeavesCosineTableBlankAndAnOlderCosineFileAlone) {
  write_similarity_inputs(files_, 3, kTriangle, kTriangleLabels);
  write_bytes("cosine.dat", "from an earlier run");
  run("N");

  EXPECT_EQ(read_bytes("cosine.dat"), "from an earlier run");
  EXPECT_EQ(read_bytes("coocc.dat"), kTriangleVertices + "\r\n*Matrix \r\n0 1 1 \r\n1 0 1 \r\n1 1 0 ");
  const std::string blank10(10, ' ');
  EXPECT_EQ(stored_cells("cosine.dbf"), (std::vector<std::vector<std::string>>(3, {blank10, blank10, blank10})));
  EXPECT_THAT(screen_text(), Not(HasSubstr("Pearson")));
}

TEST_F(SimilarityPhase, OnlyACapitalYAsksForCosines) {
  for (const char* answer : {"y", " ", "x"}) {
    SCOPED_TRACE(answer);
    ScratchFolder folder;
    write_similarity_inputs(files_, 3, kTriangle, kTriangleLabels);
    run(answer);
    EXPECT_TRUE(file_exists(files_, "coocc.dat"));
    EXPECT_FALSE(file_exists(files_, "cosine.dat"));
  }
}

TEST_F(SimilarityPhase, ZeroColumnStopsWithItsMessageNamingTheField) {
  write_similarity_inputs(files_, 4, {{1, 0, 0, 1}, {2, 0, 1, 0}, {0, 0, 0, 0}});
  write_bytes("coocc.dat", "old");
  run("Y");

  EXPECT_EQ(screen_row(10), at_column_5("The sumtotal of one of the variables (columns) adds up to zero. "));
  EXPECT_EQ(screen_row(11), at_column_5("This can generate problems in the analysis; "));
  EXPECT_EQ(screen_row(12), at_column_5("the program execution is therefore interrupted "));
  EXPECT_EQ(screen_row(13), at_column_5("and the results will be incomplete. "));
  EXPECT_EQ(screen_row(16), at_column_5("The problem is generated by the variable named V2"));
  EXPECT_EQ(screen_row(17), at_column_5("Please, return after correction of the problem in the input file. "));
  // the key wait's prompt follows on the row after the cursor at row 22, column 5
  EXPECT_EQ(screen_row(23), "Press any key to continue..." + blanks(kScreenColumns - 28));

  const std::string blank6(6, ' ');
  EXPECT_EQ(stored_cells("coocc.dbf"), (std::vector<std::vector<std::string>>(4, std::vector<std::string>(4, blank6))));
  const std::string blank10(10, ' ');
  EXPECT_EQ(stored_cells("cosine.dbf"), (std::vector<std::vector<std::string>>(4, std::vector<std::string>(4, blank10))));
  // q of the first column only
  EXPECT_EQ(stored_cells("matrix2.dbf").back(), (std::vector<std::string>{"     5", blank6, blank6, blank6}));
  EXPECT_EQ(read_bytes("coocc.dat"), "old");
  EXPECT_FALSE(file_exists(files_, "cosine.dat"));
  EXPECT_EQ(testing::tables_held_open(), std::vector<std::string>{});
}

TEST_F(SimilarityPhase, SumsOfSquaresRowIsNeverPartOfACooccurrence) {
  // only the two documents count: co = 1 * 1 + 2 * 3
  write_similarity_inputs(files_, 2, {{1, 1}, {2, 3}});
  run("N");
  const auto coocc = stored_cells("coocc.dbf");
  EXPECT_EQ(coocc[0][1], "     7");
  EXPECT_EQ(coocc[1][0], "     7");
  EXPECT_EQ(stored_cells("matrix2.dbf").back(), (std::vector<std::string>{"     5", "    10"}));
}

TEST_F(SimilarityPhase, SumOfSquaresTooWideForItsFieldIsReportedAndReadsAsZero) {
  testing::FailureRecorder recorder(FailureChoice::go_on);
  // q(1) = 1000 * 1000 does not fit six positions
  write_similarity_inputs(files_, 2, {{1000, 1}, {0, 1}});
  run("Y");
  ASSERT_FALSE(recorder.failures.empty());
  EXPECT_EQ(recorder.failures.front().kind, FailureKind::data_width);
  EXPECT_THAT(recorder.failures.front().subject, HasSubstr("V1"));
  EXPECT_EQ(stored_cells("matrix2.dbf").back(), (std::vector<std::string>{"******", "     2"}));
  // the cosine pass uses the stored sums of squares: none for v1
  EXPECT_EQ(stored_cells("cosine.dbf").at(1).at(0), "  0.000000");
}

// Cells as another program may have stored them: whatever holds only blanks
// and zeros counts 0; any other text counts with the number it reads as.
TEST_F(SimilarityPhase, CellsOfBlanksAndZerosCountNothingOtherCellsTheirNumber) {
  write_similarity_inputs(files_, 3, {});
  TableHandle matrix = TableHandle::open(files_, "matrix.dbf");
  for (const std::string row : {" 000000     0  0 0 ", "  0.00  1.6      0", " 0 0 0      3 +2   ", "   12       1     1"}) {
    matrix.append_row();
    matrix.put_stored_row(row);
  }
  matrix.close();
  run("N");
  // counts: (0, 0, 0), (0, 2, 0), (0, 3, 2), (12, 1, 1)
  const auto coocc = stored_cells("coocc.dbf");
  EXPECT_EQ(coocc[0][1], "    12");  // 12 * 1
  EXPECT_EQ(coocc[0][2], "    12");  // 12 * 1
  EXPECT_EQ(coocc[1][2], "     7");  // 3 * 2 + 1 * 1
  EXPECT_EQ(stored_cells("matrix2.dbf").back(), (std::vector<std::string>{"   144", "    14", "     5"}));
}

TEST_F(SimilarityPhase, VertexOfAVariableNameThatIsNoFieldTakesTheColumnAtItsPosition) {
  write_similarity_inputs(files_, 2, {{1, 1}, {0, 2}}, {"Gent, Belgium", "Lille, France"});
  TableHandle words = TableHandle::open(files_, "words.dbf");
  words.go_to_row(2);
  words.write_field("VARNAME", std::string_view("v7"));
  words.close();
  run("N");
  EXPECT_THAT(read_bytes("coocc.dat"),
              HasSubstr("\r\n2 \"Lille, France\" 0.0 0.0 0.0  x_fact 1.098612 y_fact 1.098612\r\n"));
}

}  // namespace
}  // namespace wosnet
