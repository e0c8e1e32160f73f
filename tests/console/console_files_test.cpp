// Echo and print files: the exact bytes that line output leaves in them.
#include <gtest/gtest.h>

#include <filesystem>

#include "support/console_fixture.h"

namespace wosnet::testing {
namespace {

namespace fs = std::filesystem;

using EchoAndPrintFiles = ConsoleTest;

// Checks the exact bytes that screen output leaves in the echo file and the print file. Line
// output writes CR LF before its text, so a file starts with a line break and has none after its
// last line. Closing an echo file adds the byte 0x1A, closing a print file adds nothing. Opening
// with an empty name closes the channel's current file, and text reaches a file only while that
// channel's switch is on. Switches and open files are shared console state, so the tests close a
// file before they read it back.
TEST_F(EchoAndPrintFiles, EchoFileStartsWithLineBreakAndEndsWithOneEndOfFileByte) {
  open_echo_file(operating_system_files(), "labels.sps");
  set_echo_switch(true);
  line_output("first");
  line_output("second");
  open_echo_file(operating_system_files(), "");
  EXPECT_EQ(read_bytes("labels.sps"), "\r\nfirst\r\nsecond\x1a");
}

TEST_F(EchoAndPrintFiles, EmptyLineOutputLastLeavesALineBreakBeforeTheEndByte) {
  open_echo_file(operating_system_files(), "list.vec");
  set_echo_switch(true);
  line_output("*Vertices 2");
  // Line output without text still writes its CR LF, which here ends up directly before the end
  // byte that release_all causes by closing the echo file.
  line_output();
  release_all();
  EXPECT_EQ(read_bytes("list.vec"), "\r\n*Vertices 2\r\n\x1a");
}

TEST_F(EchoAndPrintFiles, PrintFileGetsNoEndOfFileByte) {
  set_print_switch(true);
  open_print_file(operating_system_files(), "net.dat");
  line_output("*Vertices 1");
  line_output("1 \"A\"");
  open_print_file(operating_system_files(), "");
  EXPECT_EQ(read_bytes("net.dat"), "\r\n*Vertices 1\r\n1 \"A\"");
}

TEST_F(EchoAndPrintFiles, PrintFileLeftOpenIsClosedAtTheEndWithoutEndByte) {
  set_print_switch(true);
  open_print_file(operating_system_files(), "a.dat");
  line_output("a");
  open_print_file(operating_system_files(), "b.dat");  // closes a.dat as it is
  line_output("b");
  close_console_files();
  EXPECT_EQ(read_bytes("a.dat"), "\r\na");
  EXPECT_EQ(read_bytes("b.dat"), "\r\nb");
}

TEST_F(EchoAndPrintFiles, NamingTheSameEchoFileAgainTruncatesIt) {
  set_echo_switch(true);
  open_echo_file(operating_system_files(), "same.txt");
  line_output("old text that must go");
  // The file is still open under this name. It has to be closed and then created anew, so neither
  // the old line nor its end byte survives.
  open_echo_file(operating_system_files(), "same.txt");
  line_output("new");
  open_echo_file(operating_system_files(), "");
  EXPECT_EQ(read_bytes("same.txt"), "\r\nnew\x1a");

  // The same rule for a file that was on disk before the print channel ever opened it: its
  // contents are replaced, not appended to.
  write_bytes("print.dat", "left over from an earlier run");
  set_print_switch(true);
  open_print_file(operating_system_files(), "print.dat");
  line_output("p");
  open_print_file(operating_system_files(), "");
  EXPECT_EQ(read_bytes("print.dat"), "\r\np");
}

// Files of many blocks: every block lands at its place, also those the
// background writer takes.
TEST_F(EchoAndPrintFiles, LongFilesKeepEveryLineInOrder) {
  // With the console switch off these lines go to the print file without being drawn. The line
  // number stands at both ends of each line, so a lost, repeated or misplaced block shows up in
  // the comparison.
  set_console_switch(false);
  set_print_switch(true);
  open_print_file(operating_system_files(), "long.dat");
  std::string expected;
  for (int i = 0; i < 20000; ++i) {
    const std::string line = std::to_string(i) + " \"a label of some length for line " + std::to_string(i) + "\"";
    line_output(line);
    expected += "\r\n" + line;
  }
  open_print_file(operating_system_files(), "");
  EXPECT_EQ(read_bytes("long.dat"), expected);
}

// The default extension is .txt for the echo file and .prn for the print file. Nothing is written
// to either, so closing leaves a lone end byte in the first and an empty second file.
TEST_F(EchoAndPrintFiles, NameWithoutExtensionGetsTheDefaultOne) {
  open_echo_file(operating_system_files(), "echoed");
  open_print_file(operating_system_files(), "printed");
  open_echo_file(operating_system_files(), "");
  open_print_file(operating_system_files(), "");
  EXPECT_EQ(read_bytes("echoed.txt"), "\x1a");
  EXPECT_EQ(read_bytes("printed.prn"), "");
  EXPECT_FALSE(fs::exists("echoed"));
  EXPECT_FALSE(fs::exists("printed"));
}

TEST_F(EchoAndPrintFiles, LineOutputReachesEachChannelOnlyWithItsSwitchOn) {
  keys("");
  open_echo_file(operating_system_files(), "echo.txt");  // open, but its switch is off
  set_print_switch(true);
  open_print_file(operating_system_files(), "print.dat");
  line_output("to screen and print file");
  set_echo_switch(true);
  set_print_switch(false);
  line_output("to screen and echo file");
  close_console_files();
  EXPECT_EQ(read_bytes("echo.txt"), "\r\nto screen and echo file\x1a");
  EXPECT_EQ(read_bytes("print.dat"), "\r\nto screen and print file");
  // The text is 24 characters long, and 56 blanks fill the row to 80. Both lines appear on the
  // screen whichever file switch is on.
  EXPECT_EQ(row(1), "to screen and print file" + std::string(56, ' '));
  EXPECT_EQ(row(2), "to screen and echo file" + std::string(57, ' '));
}

TEST_F(EchoAndPrintFiles, EchoSwitchWithoutAFileWritesOnlyToTheScreen) {
  set_echo_switch(true);
  line_output("only here");
  EXPECT_EQ(row(1).substr(0, 9), "only here");
  // Turning the switch on must not create a file by itself.
  EXPECT_TRUE(fs::is_empty(fs::current_path()));
}

TEST_F(EchoAndPrintFiles, ConsoleSwitchOffKeepsFilesAndPositionedTextGoing) {
  set_console_switch(false);
  set_echo_switch(true);
  open_echo_file(operating_system_files(), "quiet.txt");
  line_output("not on the screen");
  put_text(5, 3, "positioned");
  // Plain output adds no line break, so the x follows the previous line directly in the file.
  plain_output("x");
  open_echo_file(operating_system_files(), "");
  EXPECT_EQ(read_bytes("quiet.txt"), "\r\nnot on the screenx\x1a");
  EXPECT_EQ(row(1), std::string(80, ' '));
  EXPECT_EQ(row(5).substr(0, 13), "   positioned");
  // Positioned text ignores the console switch: 10 characters from column 3 leave the cursor at
  // column 13. The x that follows is not drawn and does not move it.
  EXPECT_EQ(current_screen().cursor_row, 5);
  EXPECT_EQ(current_screen().cursor_column, 13);
}

TEST_F(EchoAndPrintFiles, ReleaseAllClosesTheEchoFileAndLeavesThePrintFile) {
  set_echo_switch(true);
  open_echo_file(operating_system_files(), "echo.txt");
  set_print_switch(true);
  open_print_file(operating_system_files(), "print.dat");
  line_output("both");
  // Closes the echo file and turns its switch off, but leaves the print file open with its switch
  // on. The two lines after it therefore reach only the print file.
  release_all();
  line_output("print only");  // the echo switch is off now, the print file still open
  set_echo_switch(true);
  line_output("print again");  // no echo file is open any more
  close_console_files();
  EXPECT_EQ(read_bytes("echo.txt"), "\r\nboth\x1a");
  EXPECT_EQ(read_bytes("print.dat"), "\r\nboth\r\nprint only\r\nprint again");
}

TEST_F(EchoAndPrintFiles, BytesPassThroughUnchanged) {
  // Control characters inside the text, CR and LF among them, and bytes above 0x7F must reach the
  // file as they are.
  const std::string text = "tab\there \xe9\xfc\x80 CR\rLF\nend";
  set_print_switch(true);
  open_print_file(operating_system_files(), "raw.dat");
  line_output(text);
  open_print_file(operating_system_files(), "");
  EXPECT_EQ(read_bytes("raw.dat"), "\r\n" + text);
}

TEST_F(EchoAndPrintFiles, ManyLinesArriveCompleteThroughTheBuffer) {
  set_print_switch(true);
  set_console_switch(false);
  open_print_file(operating_system_files(), "big.dat");
  std::string expected;
  for (int i = 0; i < 50000; ++i) {
    const std::string line = std::to_string(i) + " " + std::to_string(i * 7 % 1000) + " 1";
    line_output(line);
    expected += "\r\n" + line;
  }
  open_print_file(operating_system_files(), "");
  EXPECT_EQ(read_bytes("big.dat"), expected);
}

TEST_F(EchoAndPrintFiles, FileThatCannotBeCreatedIsReportedWithItsNameAndMayBeRetried) {
  // The recorder answers each failure in place of a user. With stop as the answer, the failed open
  // ends in RunStopped.
  FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(open_echo_file(operating_system_files(), "no-such-folder/varlbl.sps"), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].kind, FailureKind::create);
  EXPECT_EQ(recorder.failures[0].subject, "no-such-folder/varlbl.sps");
  EXPECT_TRUE(recorder.failures[0].can_retry);

  // The user makes the folder and retries: the file is created.
  recorder.answer = FailureChoice::retry;
  // The folder is made after the failure is recorded and before the answer is given, so the retry
  // finds it. That adds exactly one failure to the earlier one; a retry that failed again would
  // raise the count above two.
  recorder.before_answer = [] { fs::create_directory("print-folder"); };
  set_print_switch(true);
  open_print_file(operating_system_files(), "print-folder/coocc.dat");
  line_output("x");
  open_print_file(operating_system_files(), "");
  EXPECT_EQ(recorder.failures.size(), 2u);
  EXPECT_EQ(recorder.failures[1].subject, "print-folder/coocc.dat");
  EXPECT_EQ(read_bytes("print-folder/coocc.dat"), "\r\nx");
}

}  // namespace
}  // namespace wosnet::testing
