// The import entry: introduction screen, input check, screens while the
// passes run, and the console switch.
#include <gtest/gtest.h>

#include <deque>
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "console/console.h"
#include "import/import.h"
#include "support/failure_recorder.h"
#include "support/scratch.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "tables_reading.h"

namespace wosnet {
namespace {

// Hands out its keys and keeps a log of what the console wrote.
class RecordingTerminal : public Terminal {
 public:
  explicit RecordingTerminal(std::vector<Key> keys) : keys_(keys.begin(), keys.end()) {}

  void show(const Screen&) override {}
  Key read_key() override {
    if (keys_.empty()) return key_of(KeyCode::end_of_input);
    Key key = keys_.front();
    keys_.pop_front();
    events.push_back("key");
    return key;
  }
  void screen_cleared() override { events.push_back("clear"); }
  void text_placed(int row, int column, std::string_view text) override {
    events.push_back("at " + std::to_string(row) + "," + std::to_string(column) + " " + std::string(text));
  }
  void stream_written(std::string_view bytes) override { stream.append(bytes); }

  std::vector<std::string> events;
  std::string stream;

 private:
  std::deque<Key> keys_;
};

Key character(char byte) { return Key{KeyCode::character, static_cast<unsigned char>(byte)}; }

const std::string kIntroduction =
    "\r\n"
    "\r\nThe data are from ISI's Web-of-Science in the format \"Plain text\"."
    "\r\nThe program assumes a file with input and with the name \"data.txt\"."
    "\r\n"
    "\r\nNote that the default name for the saved file is \"savedrecs.txt\". "
    "\r\nThis is too long a filename for this program to handle. "
    "\r\nRename it into \"data.txt\", please."
    "\r\n"
    "\r\nThe output is the organization of this information in files which allow for "
    "\r\nrelational database management (e.g., MS Access) or separate analysis as "
    "\r\nspreadsheets. These files are in the dBASE-format."
    "\r\n"
    "\r\nThe program uses a lot of diskspace which is given free thereafter."
    "\r\nWithout sufficient diskspace an error is generated and the routine stops."
    "\r\n"
    "\r\nAny key >";

TEST(RunImport, ScreensInTheirOrderAndTheConsoleSwitchOff) {
  testing::ScratchFolder scratch;
  testing::write_bytes("data.txt", "PT J\nAU Quorn, AB\nTI Tracer flow\nAB An abstract.\nER\nEF\n");
  auto terminal = std::make_shared<RecordingTerminal>(std::vector<Key>{character('x')});
  install_terminal(terminal);

  EXPECT_EQ(run_import(operating_system_files()), ImportResult::done);

  // The introduction with its prompt and the echoed key; nothing of the
  // import's own line output reaches the screen.
  EXPECT_EQ(terminal->stream, kIntroduction + "x");
  const std::vector<std::string> expected = {
      "clear", "key", "clear", "at 12,1 Processing. Please wait.", "at 13,1 Processing. Please wait.",
      "clear", "at 14,1 Processing. Please wait.", "clear", "clear"};
  EXPECT_EQ(terminal->events, expected);
  EXPECT_FALSE(console_switch());
  EXPECT_EQ(testing::trimmed_rows("core.dbf", {"nr", "ti"}),
            (std::vector<std::vector<std::string>>{{"n1", "Tracer flow"}}));
}

TEST(RunImport, IntroductionReachesAnOpenPrintFileByteForByte) {
  testing::ScratchFolder scratch;
  testing::write_bytes("data.txt", "PT J\nER\n");
  open_print_file(operating_system_files(), "screen.prn");
  set_print_switch(true);
  run_import(operating_system_files());
  set_print_switch(false);
  open_print_file(operating_system_files(), "");
  // Key waits without a terminal get no key, so nothing is echoed.
  EXPECT_EQ(testing::read_bytes("screen.prn").substr(0, kIntroduction.size()), kIntroduction);
}

TEST(RunImport, AfterAJoinTheIntroductionSaysWhatWasJoined) {
  const std::string rename_advice =
      "\r\nNote that the default name for the saved file is \"savedrecs.txt\". "
      "\r\nThis is too long a filename for this program to handle. "
      "\r\nRename it into \"data.txt\", please.";
  const struct {
    JoinedDownloads joined;
    std::string lines;
  } cases[] = {
      {{3, 2913, 87},
       "\r\nThe 3 downloads named on the command line were joined into \"data.txt\","
       "\r\neach record once: 2913 records kept, 87 duplicates left out."
       "\r\nThis run reads \"data.txt\"."},
      {{1, 1, 0},
       "\r\nThe download named on the command line was joined into \"data.txt\","
       "\r\neach record once: 1 record kept, 0 duplicates left out."
       "\r\nThis run reads \"data.txt\"."},
  };
  for (const auto& c : cases) {
    testing::ScratchFolder scratch;
    testing::write_bytes("data.txt", "PT J\nER\n");
    auto terminal = std::make_shared<RecordingTerminal>(std::vector<Key>{character('x')});
    install_terminal(terminal);
    EXPECT_EQ(run_import(operating_system_files(), c.joined), ImportResult::done);
    std::string expected = kIntroduction;
    expected.replace(expected.find(rename_advice), rename_advice.size(), c.lines);
    EXPECT_EQ(terminal->stream, expected + "x");
  }
}

TEST(RunImport, DeclinedAtTheInputCheckWritesNothing) {
  testing::ScratchFolder scratch;
  install_terminal(std::make_shared<RecordingTerminal>(std::vector<Key>{character('x'), character('n')}));
  EXPECT_EQ(run_import(operating_system_files()), ImportResult::declined);
  EXPECT_TRUE(std::filesystem::is_empty(scratch.path()));
}

TEST(RunImport, MissingInputFoundOnRetry) {
  testing::ScratchFolder scratch;
  // The user creates data.txt while the question waits, then answers y.
  struct CreatingTerminal : RecordingTerminal {
    using RecordingTerminal::RecordingTerminal;
    Key read_key() override {
      if (events.size() >= 2) testing::write_bytes("data.txt", "PT J\nTI Found\n");
      return RecordingTerminal::read_key();
    }
  };
  auto terminal = std::make_shared<CreatingTerminal>(std::vector<Key>{character('x'), character('y')});
  install_terminal(terminal);
  EXPECT_EQ(run_import(operating_system_files()), ImportResult::done);
  EXPECT_EQ(testing::trimmed_rows("core.dbf", {"ti"}), (std::vector<std::vector<std::string>>{{"Found"}}));
}

TEST(RunImport, InputThatCannotBeReadIsReportedWithItsName) {
  testing::ScratchFolder scratch;
  // A file that exists but whose every read fails.
  std::filesystem::create_symlink("/proc/self/mem", "data.txt");
  testing::FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(run_import(operating_system_files()), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].kind, FailureKind::open);
  EXPECT_EQ(recorder.failures[0].subject, "data.txt");
  EXPECT_FALSE(std::filesystem::exists("data2.txt"));
}

}  // namespace
}  // namespace wosnet
