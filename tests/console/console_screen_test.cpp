// The screen model: where line output, plain output and positioned text
// land, scrolling, clearing, and the key wait's prompt and echo.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "console/console_internal.h"
#include "support/console_fixture.h"

namespace wosnet::testing {
namespace {

using ConsoleScreen = ConsoleTest;

// Checks where text lands on a screen of 25 rows and 80 columns, and where the cursor stands
// afterwards. Line output first breaks the line and so starts on the row below the cursor, plain
// output continues at the cursor, and positioned text goes to the row and column given. The key
// wait builds on line output for its prompt, with the test supplying the keys. The Utf8Screen
// tests fill a Screen of their own through console_internal, to show when several bytes share one
// cell.
TEST_F(ConsoleScreen, FirstLineOutputAfterClearLeavesRowZeroEmpty) {
  clear_screen();
  line_output("abc");
  line_output();
  line_output("def");
  EXPECT_TRUE(same_screen(current_screen(), ExpectedScreen().text(1, 0, "abc").text(3, 0, "def").cursor(3, 3).screen()));
}

TEST_F(ConsoleScreen, LineOutputBelowTheLastRowScrollsTheScreen) {
  clear_screen();
  for (int i = 1; i <= 30; ++i) line_output("line " + std::to_string(i));
  // 30 lines from row 1 on: the screen moved up 6 rows.
  EXPECT_EQ(row(24).substr(0, 8), "line 30 ");
  EXPECT_EQ(row(0).substr(0, 7), "line 6 ");
  EXPECT_EQ(current_screen().cursor_row, 24);
  EXPECT_EQ(current_screen().cursor_column, 7);
}

TEST_F(ConsoleScreen, CarriageReturnAloneGoesBackToColumnZero) {
  clear_screen();
  plain_output("abcdef\rXY");
  // The return moves only the cursor, so cdef stays until something is written over it.
  EXPECT_EQ(row(0).substr(0, 6), "XYcdef");
  // The cursor is at column 2 here, so next can start at column 0 only if the line feed also
  // returns to the left edge.
  plain_output("\nnext");
  EXPECT_EQ(row(1).substr(0, 4), "next");
}

TEST_F(ConsoleScreen, TextPastTheLastColumnContinuesOnTheNextRow) {
  clear_screen();
  plain_output(std::string(80, 'a') + "b");
  EXPECT_EQ(row(0), std::string(80, 'a'));
  EXPECT_EQ(row(1).substr(0, 2), "b ");
  EXPECT_EQ(current_screen().cursor_row, 1);
  EXPECT_EQ(current_screen().cursor_column, 1);
}

TEST_F(ConsoleScreen, PositionedTextLeavesTheCursorRightAfterIt) {
  clear_screen();
  put_text(12, 5, "     347 city names are processed. ");
  EXPECT_EQ(row(12).substr(5, 35), "     347 city names are processed. ");
  EXPECT_EQ(current_screen().cursor_row, 12);
  // The text is 35 characters long, and 5 + 35 gives column 40.
  EXPECT_EQ(current_screen().cursor_column, 40);
  line_output("next");  // line output starts on the row below the cursor
  EXPECT_EQ(row(13).substr(0, 5), "next ");
}

TEST_F(ConsoleScreen, ClearRowPartBlanksToTheRightEdgeAndPlacesTheCursor) {
  put_text(20, 0, std::string(80, 'x'));
  clear_row_part(20, 5);
  EXPECT_EQ(row(20), "xxxxx" + std::string(75, ' '));
  EXPECT_EQ(current_screen().cursor_row, 20);
  EXPECT_EQ(current_screen().cursor_column, 5);
}

TEST_F(ConsoleScreen, ClearScreenBlanksEveryCellAndHomesTheCursor) {
  put_text(3, 3, "text");
  line_output("more");
  clear_screen();
  EXPECT_TRUE(same_screen(current_screen(), Screen{}));
}

TEST_F(ConsoleScreen, KeyWaitShowsItsPromptAndEchoesACharacter) {
  keys("x");
  clear_screen();
  const Key key = key_wait("Any key >");
  EXPECT_EQ(key, character_key('x'));
  EXPECT_EQ(row(1).substr(0, 11), "Any key >x ");
}

TEST_F(ConsoleScreen, KeyWaitWithoutPromptUsesTheStandardOne) {
  keys("\r");
  // This only places the cursor on row 20, so that the prompt's own line break is seen to take it
  // to row 21.
  clear_row_part(20, 5);
  key_wait();
  // The prompt's line break puts it at the start of the next row.
  EXPECT_EQ(row(21).substr(0, 29), "Press any key to continue... ");
}

TEST_F(ConsoleScreen, KeyWaitEchoesNothingForEnterArrowsOrTheEndOfInput) {
  // The three inputs are Enter, the escape sequence of the up arrow and no input at all. The end
  // of input is reported as the escape key, so the wait still returns.
  for (std::string_view answer : {std::string_view("\r"), std::string_view("\x1b[A"), std::string_view("")}) {
    SCOPED_TRACE(::testing::PrintToString(std::string(answer)));
    keys(answer);
    clear_screen();
    const Key key = key_wait("Any key >");
    EXPECT_EQ(row(1), "Any key >" + std::string(71, ' '));
    if (answer.empty()) {
      EXPECT_EQ(key.code, KeyCode::escape);
    }
  }
}

TEST_F(ConsoleScreen, KeyWaitPromptGoesToTheEchoFileLikeAnyLineOutput) {
  keys("q");
  set_echo_switch(true);
  open_echo_file(operating_system_files(), "echo.txt");
  key_wait("Any key >");
  open_echo_file(operating_system_files(), "");
  EXPECT_EQ(read_bytes("echo.txt"), "\r\nAny key >q\x1a");
}

TEST_F(ConsoleScreen, StatusLineIsTheTerminalsAndLeavesTheScreenAlone) {
  auto terminal = keys("");
  put_text(24, 0, "bottom row text");
  show_status_line("working: 40%");
  // The status text is kept by the terminal and not in the screen cells, so row 24 keeps what was
  // written there.
  EXPECT_EQ(terminal->status_line(), "working: 40%");
  EXPECT_EQ(row(24).substr(0, 15), "bottom row text");
}

// The cells a row's written text took: the bytes of each cell.
std::vector<std::string> cells_of(const Screen& screen, int row, int count) {
  std::vector<std::string> cells;
  for (int c = 0; c < count; ++c) cells.push_back(screen.row_text(row, c, 1));
  return cells;
}

TEST(Utf8Screen, ValidCharactersOneColumnWideTakeOneCellEach) {
  Screen screen;
  screen.utf8 = true;
  // These 24 bytes form 17 characters: two take two bytes, one takes three and one takes four. A
  // cell holds all the bytes of its character, so the cursor advances by 17.
  console_internal::write_stream(screen, "Per\xc3\xba, Cl\xc3\xadnica \xe2\x82\xac\xf0\x9d\x90\x80.");
  EXPECT_EQ(cells_of(screen, 0, 17),
            (std::vector<std::string>{"P", "e", "r", "\xc3\xba", ",", " ", "C", "l", "\xc3\xad", "n", "i", "c", "a", " ",
                                      "\xe2\x82\xac", "\xf0\x9d\x90\x80", "."}));
  EXPECT_EQ(screen.cursor_column, 17);
  EXPECT_EQ(screen.row_text(0).substr(0, 24), "Per\xc3\xba, Cl\xc3\xadnica \xe2\x82\xac\xf0\x9d\x90\x80.");
}

TEST(Utf8Screen, OtherBytesTakeACellEachAsBefore) {
  // A sequence that is malformed, or whose character is not exactly one printable column wide, is
  // not grouped. Each byte then takes its own cell and can be read back unchanged, so the three
  // bytes of the wide character move the cursor by three.
  const struct {
    const char* what;
    std::string bytes;
  } cases[] = {
      {"Latin-1 byte", "Z\xfcrich"},
      {"lone continuation byte", "a\x85" "b"},
      {"character cut short at the end", "ab\xc3"},
      {"character cut short by a blank", "\xc3 b"},
      {"overlong form", "\xc0\xaf"},
      {"UTF-16 surrogate", "\xed\xa0\x80"},
      {"beyond U+10FFFF", "\xf4\x90\x80\x80"},
      {"wide character", "\xe4\xb8\xad"},
      {"combining accent", "e\xcc\x81"},
      {"C1 control", "\xc2\x85"},
  };
  for (const auto& each : cases) {
    Screen screen;
    screen.utf8 = true;
    console_internal::write_stream(screen, each.bytes);
    EXPECT_EQ(screen.cursor_column, static_cast<int>(each.bytes.size())) << each.what;
    EXPECT_EQ(screen.row_text(0, 0, static_cast<int>(each.bytes.size())), each.bytes) << each.what;
  }
}

TEST(Utf8Screen, TextWrapsAfterEightyCharactersNotBytes) {
  Screen screen;
  screen.utf8 = true;
  // The first row takes 78 letters and two accented characters, 80 cells though 82 bytes, and only
  // the b wraps.
  console_internal::write_stream(screen, std::string(78, 'a') + "\xc3\xba\xc3\xad" "b");
  EXPECT_EQ(screen.row_text(0, 78), "\xc3\xba\xc3\xad");
  EXPECT_EQ(screen.row_text(1, 0, 1), "b");
  EXPECT_EQ(screen.cursor_row, 1);
  EXPECT_EQ(screen.cursor_column, 1);
}

TEST(Utf8Screen, PositionedTextGroupsButEntryFieldsKeepTheirBytes) {
  Screen screen;
  screen.utf8 = true;
  // The last argument chooses between grouping and single bytes. With false, four characters from
  // column 10 end at column 14; with true, the two bytes of one character take two cells and end
  // at column 12.
  console_internal::draw_cells(screen, 3, 10, "Per\xc3\xba", false);
  EXPECT_EQ(screen.cursor_column, 14);
  EXPECT_EQ(screen.row_text(3, 13, 1), "\xc3\xba");
  console_internal::draw_cells(screen, 4, 10, "\xc3\xba", true);
  EXPECT_EQ(screen.cursor_column, 12);
  EXPECT_EQ(screen.row_text(4, 10, 1), "\xc3");
}

TEST(Utf8Screen, WithoutUtf8EveryByteTakesACell) {
  // A new Screen has utf8 off, so the five bytes take five cells and column 3 holds only the first
  // byte of the accented letter.
  Screen screen;
  console_internal::write_stream(screen, "Per\xc3\xba");
  EXPECT_EQ(screen.cursor_column, 5);
  EXPECT_EQ(screen.row_text(0, 3, 1), "\xc3");
}

}  // namespace
}  // namespace wosnet::testing
