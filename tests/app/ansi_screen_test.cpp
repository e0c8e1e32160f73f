// The ANSI drawing of the console's screen on a real terminal.
#include <gtest/gtest.h>

#include <string>

#include "app/ansi_screen.h"
#include "console/console_internal.h"

namespace wosnet {
namespace {

// Checks the bytes that AnsiScreen returns for screens built by hand. An AnsiScreen remembers what
// it drew last, so the order of draw calls matters: the first clears the terminal, later ones send
// differences. Screen rows and columns count from 0, those in the escape sequences from 1.
Screen screen_with(int row, int column, std::string_view text, bool inverse = false) {
  Screen screen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.cells[row][column + static_cast<int>(i)] = Cell{static_cast<unsigned char>(text[i]), inverse};
  }
  return screen;
}

TEST(AnsiScreen, FirstDrawingClearsThenWritesOnlyWhatDiffersFromBlank) {
  // The text's leading blank matches the cleared screen and is skipped, so writing starts at
  // column 11, sent as 12.
  AnsiScreen ansi(false);
  Screen screen = screen_with(10, 10, " There is no file data.txt");
  screen.cursor_row = 11;
  screen.cursor_column = 25;
  const std::string bytes = ansi.draw(screen);
  EXPECT_EQ(bytes,
            "\x1b[?25l\x1b[0;37;40m\x1b[H\x1b[2J"
            "\x1b[11;12H\x1b[0;37;40mThere is no file data.txt"
            "\x1b[12;26H\x1b[?25h");
}

TEST(AnsiScreen, LaterDrawingsWriteTheChangedCellsInTheirColours) {
  AnsiScreen ansi(false);
  Screen screen;
  // Uses up the initial clear, so that the next drawing holds just the changed cell. The cursor is
  // positioned again after it because writing the cell moved it.
  ansi.draw(screen);
  screen.cells[11][25] = Cell{'y', true};
  screen.cursor_row = 11;
  screen.cursor_column = 25;
  EXPECT_EQ(ansi.draw(screen), "\x1b[?25l\x1b[12;26H\x1b[0;30;47my\x1b[0;37;40m\x1b[12;26H\x1b[?25h");
  EXPECT_EQ(ansi.draw(screen), "\x1b[?25l\x1b[12;26H\x1b[?25h");  // nothing changed
}

TEST(AnsiScreen, HighBytesBecomeLatin1CharactersOnAUtf8Terminal) {
  AnsiScreen utf8(true);
  AnsiScreen bytes(false);
  const Screen screen = screen_with(0, 0, "Z\xfcrich\x85\t");
  // Byte 0xfc becomes the two bytes c3 bc, while 0x85, a control code in Latin-1, becomes a
  // question mark. The tab turns into a blank on both terminals.
  EXPECT_NE(utf8.draw(screen).find("Z\xc3\xbcrich? "), std::string::npos);
  EXPECT_NE(bytes.draw(screen).find("Z\xfcrich\x85 "), std::string::npos);
}

TEST(AnsiScreen, CellsOfUtf8CharactersGoOutAsTheirBytes) {
  AnsiScreen utf8(true);
  Screen screen;
  screen.utf8 = true;
  console_internal::write_stream(screen, "Per\xc3\xba \xc3");
  // The character in its cell as it is; the lone byte as before, in Latin-1.
  EXPECT_NE(utf8.draw(screen).find("Per\xc3\xba \xc3\x83"), std::string::npos);
}

TEST(AnsiScreen, StatusLineIsDrawnOverTheLastRowAndRemovedAgain) {
  AnsiScreen ansi(false);
  const Screen screen = screen_with(24, 0, "last row");
  ansi.draw(screen);
  ansi.set_status_line("42%");
  const std::string with_status = ansi.draw(screen);
  // The status text is padded with blanks, which hide "last row" beneath it. Removing it must
  // bring the row back although the screen itself did not change.
  EXPECT_NE(with_status.find("\x1b[25;1H\x1b[0;30;47m42%     "), std::string::npos);
  ansi.set_status_line("");
  const std::string without = ansi.draw(screen);
  EXPECT_NE(without.find("\x1b[25;1H\x1b[0;37;40mlast row "), std::string::npos);
}

TEST(AnsiScreen, LeavingPutsTheCursorBelowTheLastUsedRow) {
  AnsiScreen ansi(false);
  EXPECT_EQ(ansi.leave(), "\x1b[0m\x1b[?25h");  // nothing drawn: nothing to move
  Screen screen = screen_with(14, 5, "(Orvel & Kastrenholm, JASIST, 2009.) ");
  screen.cursor_row = 16;
  screen.cursor_column = 5;
  ansi.draw(screen);
  // The lower of the last text row and the cursor row counts: 16 against text in row 14. With the
  // cursor moved up to row 2, the text decides and the result is 14.
  EXPECT_EQ(ansi.last_used_row(), 16);
  EXPECT_EQ(ansi.leave(), "\x1b[0m\x1b[17;1H\r\n\x1b[?25h");
  screen.cursor_row = 2;
  ansi.draw(screen);
  EXPECT_EQ(ansi.last_used_row(), 14);
}

}  // namespace
}  // namespace wosnet
