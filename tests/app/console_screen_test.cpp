// The screen model: where line output, plain output and positioned text
// land, scrolling, clearing, and the key wait's prompt and echo.
#include <gtest/gtest.h>

#include "console_fixture.h"

namespace wosnet::testing {
namespace {

using ConsoleScreen = ConsoleTest;

// Runs the console's output and key functions against the fixture's scripted input and reads the
// resulting screen back through row() and current_screen(). Tests begin with clear_screen() where
// they need a known cursor position. Line output breaks the line before its text, not after it, so
// here "abc" lands in row 1, the empty call moves to row 2 and "def" lands in row 3.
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
  // The carriage return moves the cursor without erasing, so "XY" replaces "ab" and the rest
  // stays. The line feed that follows also returns to column 0.
  EXPECT_EQ(row(0).substr(0, 6), "XYcdef");
  plain_output("\nnext");
  EXPECT_EQ(row(1).substr(0, 4), "next");
}

TEST_F(ConsoleScreen, TextPastTheLastColumnContinuesOnTheNextRow) {
  clear_screen();
  // Columns run from 0 to 79, so the 81st character wraps to row 1 and leaves the cursor in column
  // 1.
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
  // The text is 35 characters long and starts in column 5, so the cursor ends at 40, trailing
  // blank included.
  EXPECT_EQ(current_screen().cursor_column, 40);
  line_output("next");  // line output starts on the row below the cursor
  EXPECT_EQ(row(13).substr(0, 5), "next ");
}

TEST_F(ConsoleScreen, ClearRowPartBlanksToTheRightEdgeAndPlacesTheCursor) {
  put_text(20, 0, std::string(80, 'x'));
  clear_row_part(20, 5);
  // Columns 0 to 4 keep their text; the other 75 are blanked, and comparing the full row shows
  // that the clearing reaches the edge.
  EXPECT_EQ(row(20), "xxxxx" + std::string(75, ' '));
  EXPECT_EQ(current_screen().cursor_row, 20);
  EXPECT_EQ(current_screen().cursor_column, 5);
}

TEST_F(ConsoleScreen, ClearScreenBlanksEveryCellAndHomesTheCursor) {
  put_text(3, 3, "text");
  line_output("more");
  clear_screen();
  // A default Screen serves as the expected state, so leftover text or a cursor away from its
  // starting place fails the comparison.
  EXPECT_TRUE(same_screen(current_screen(), Screen{}));
}

TEST_F(ConsoleScreen, KeyWaitShowsItsPromptAndEchoesACharacter) {
  keys("x");
  clear_screen();
  const Key key = key_wait("Any key >");
  EXPECT_EQ(key, character_key('x'));
  // The prompt fills columns 0 to 8, so the echo appears in column 9 with a blank after it.
  EXPECT_EQ(row(1).substr(0, 11), "Any key >x ");
}

TEST_F(ConsoleScreen, KeyWaitWithoutPromptUsesTheStandardOne) {
  keys("\r");
  // Puts the cursor in row 20, which is why the prompt is expected in row 21.
  clear_row_part(20, 5);
  key_wait();
  // The prompt's line break puts it at the start of the next row.
  EXPECT_EQ(row(21).substr(0, 29), "Press any key to continue... ");
}

TEST_F(ConsoleScreen, KeyWaitEchoesNothingForEnterArrowsOrTheEndOfInput) {
  // Enter, the up arrow's escape sequence and exhausted input take the same path here. The whole
  // row is compared, 9 prompt characters and 71 blanks, so an echo in any column would show.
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
  open_echo_file("echo.txt");
  key_wait("Any key >");
  // This second call must come before the read: the expected bytes include the closing \x1a after
  // the prompt and the echoed key.
  open_echo_file("");
  EXPECT_EQ(read_bytes("echo.txt"), "\r\nAny key >q\x1a");
}

TEST_F(ConsoleScreen, StatusLineIsTheTerminalsAndLeavesTheScreenAlone) {
  // The terminal is kept to read its status line; no key is waited for.
  auto terminal = keys("");
  put_text(24, 0, "bottom row text");
  show_status_line("working: 40%");
  EXPECT_EQ(terminal->status_line(), "working: 40%");
  EXPECT_EQ(row(24).substr(0, 15), "bottom row text");
}

}  // namespace
}  // namespace wosnet::testing
