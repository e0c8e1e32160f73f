// The parts of the real terminal that need no terminal: key decoding, the
// ANSI drawing of the screen, and the plain log for output that is no terminal.
#include <gtest/gtest.h>

#include <string>

#include "app/ansi_screen.h"
#include "app/console_internal.h"
#include "app/console_keys.h"
#include "app/plain_log.h"

namespace wosnet {
namespace {

struct KeyCase {
  const char* bytes;
  std::vector<Key> keys;
};

class KeyDecoding : public ::testing::TestWithParam<KeyCase> {};

TEST_P(KeyDecoding, BytesGiveKeys) {
  const KeyCase& c = GetParam();
  EXPECT_EQ(keys_from_bytes(c.bytes), c.keys) << ::testing::PrintToString(std::string(c.bytes));
}

Key k(KeyCode code) { return key_of(code); }
Key ch(char byte) { return character_key(static_cast<unsigned char>(byte)); }

const KeyCase kKeyCases[] = {
    {"aZ1 ~", {ch('a'), ch('Z'), ch('1'), ch(' '), ch('~')}},
    {"\xe9\xff", {character_key(0xE9), character_key(0xFF)}},
    {"\r", {k(KeyCode::enter)}},
    {"\n", {k(KeyCode::enter)}},
    {"\r\n\r\r", {k(KeyCode::enter), k(KeyCode::enter), k(KeyCode::enter)}},  // CR LF is one Enter
    {"\n\n", {k(KeyCode::enter), k(KeyCode::enter)}},
    {"\t", {k(KeyCode::tab)}},
    {"\x1b[Z", {k(KeyCode::shift_tab)}},
    {"\x7f\x08", {k(KeyCode::backspace), k(KeyCode::backspace)}},
    {"\x17", {k(KeyCode::ctrl_w)}},
    {"\x1b[A\x1b[B\x1b[C\x1b[D", {k(KeyCode::up), k(KeyCode::down), k(KeyCode::right), k(KeyCode::left)}},
    {"\x1bOA\x1bOB\x1bOC\x1bOD", {k(KeyCode::up), k(KeyCode::down), k(KeyCode::right), k(KeyCode::left)}},
    {"\x1b[H\x1b[F\x1bOH\x1bOF", {k(KeyCode::home), k(KeyCode::end), k(KeyCode::home), k(KeyCode::end)}},
    {"\x1b[1~\x1b[4~\x1b[7~\x1b[8~", {k(KeyCode::home), k(KeyCode::end), k(KeyCode::home), k(KeyCode::end)}},
    {"\x1b[2~\x1b[3~", {k(KeyCode::insert), k(KeyCode::del)}},
    {"\x1b[5~\x1b[6~", {k(KeyCode::page_up), k(KeyCode::page_down)}},
    {"\x1b[1;5H\x1b[1;5~\x1b[7^", {k(KeyCode::ctrl_home), k(KeyCode::ctrl_home), k(KeyCode::ctrl_home)}},
    {"\x1b[1;2A", {k(KeyCode::up)}},  // modifiers on arrows are ignored
    {"\x1b", {k(KeyCode::escape)}},
    {"\x1b\x1b", {k(KeyCode::escape), k(KeyCode::escape)}},
    {"\x1bx", {k(KeyCode::escape), ch('x')}},
    {"\x1b[15~\x1b[M\x01", {k(KeyCode::other), k(KeyCode::other), k(KeyCode::other)}},
    {"\x1b[1", {k(KeyCode::other)}},  // cut short by the end of the input
    {"", {}},
};

INSTANTIATE_TEST_SUITE_P(Sequences, KeyDecoding, ::testing::ValuesIn(kKeyCases));

TEST(KeyDecoder, LoneEscIsKnownByTheWaitRunningOut) {
  // A terminal sends Esc alone, then, after a pause, more keys.
  std::vector<int> bytes = {0x1B, KeyDecoder::kNoByte, '[', 'A'};
  std::size_t next = 0;
  std::vector<int> waits;
  KeyDecoder decoder([&](int wait_ms) {
    waits.push_back(wait_ms);
    return next < bytes.size() ? bytes[next++] : KeyDecoder::kEndOfBytes;
  });
  EXPECT_EQ(decoder.next(), key_of(KeyCode::escape));
  EXPECT_EQ(waits, (std::vector<int>{-1, KeyDecoder::kEscapeWaitMs}));
  EXPECT_EQ(decoder.next(), ch('['));
  EXPECT_EQ(decoder.next(), ch('A'));
  EXPECT_EQ(decoder.next(), key_of(KeyCode::end_of_input));
  EXPECT_EQ(decoder.next(), key_of(KeyCode::end_of_input));
}

Screen screen_with(int row, int column, std::string_view text, bool inverse = false) {
  Screen screen;
  for (std::size_t i = 0; i < text.size(); ++i) {
    screen.cells[row][column + static_cast<int>(i)] = Cell{static_cast<unsigned char>(text[i]), inverse};
  }
  return screen;
}

TEST(AnsiScreen, FirstDrawingClearsThenWritesOnlyWhatDiffersFromBlank) {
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
  EXPECT_EQ(ansi.last_used_row(), 16);
  EXPECT_EQ(ansi.leave(), "\x1b[0m\x1b[17;1H\r\n\x1b[?25h");
  screen.cursor_row = 2;
  ansi.draw(screen);
  EXPECT_EQ(ansi.last_used_row(), 14);
}

TEST(PlainLog, LineOutputBecomesLinesAndPositionedTextIsIndented) {
  PlainLog log;
  log.stream_written("\r\n");
  log.stream_written("The data are from ISI's Web-of-Science");
  log.stream_written("\r\n");
  log.stream_written("Any key >");
  log.stream_written("x");
  log.screen_cleared();
  log.text_placed(12, 1, "Processing. Please wait.");
  log.text_placed(16, 10, "Specify threshold ");
  log.text_placed(16, 29, "0.0");
  log.text_placed(16, 0, "          Specify threshold  5.0");
  log.finish();
  EXPECT_EQ(log.take(),
            "\n"
            "The data are from ISI's Web-of-Science\n"
            "Any key >x\n"
            " Processing. Please wait.\n"
            "          Specify threshold  0.0\n"
            "          Specify threshold  5.0\n");
  EXPECT_EQ(log.take(), "");
}

}  // namespace
}  // namespace wosnet
