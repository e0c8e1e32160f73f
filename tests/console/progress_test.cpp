// The progress line of long phases and the phase times file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "console/progress.h"
#include "support/console_fixture.h"
#include "table/memory_file_system.h"
#include "table/plain_file.h"

namespace wosnet::testing {
namespace {

class ProgressTest : public ConsoleTest {
 protected:
  ~ProgressTest() override { unsetenv("WOSNET_PHASE_TIMES"); }

  static std::string file_text(const char* name) {
    std::ifstream in(name, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
  }
};

TEST_F(ProgressTest, LineAppearsOnlyOnTheTerminalAndGoesAtThePhaseEnd) {
  keys("");
  put_text(3, 5, "specified text");
  const Screen before = current_screen();

  progress_begin("import", 200);
  progress_begin("documents");
  progress_total(1000);
  progress_step(1);  // too early: a phase's line waits a moment before it is drawn
  EXPECT_EQ(terminal_->status_line(), "");
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  for (int done = 1; done <= 5000; ++done) progress_step(500);
  const std::string line = terminal_->status_line();
  EXPECT_NE(line.find("reading records"), std::string::npos) << line;
  EXPECT_NE(line.find("50.0%"), std::string::npos) << line;
  EXPECT_LE(line.size(), static_cast<std::size_t>(kScreenColumns));
  EXPECT_TRUE(same_screen(current_screen(), before));

  progress_end();
  EXPECT_EQ(terminal_->status_line(), "");
  progress_end();
  EXPECT_TRUE(same_screen(current_screen(), before));
}

// The line shown for a phase after the draw interval has passed.
std::string line_for(ScriptedTerminal& terminal, const std::string& outer, const std::string& inner) {
  progress_begin(outer);
  if (!inner.empty()) progress_begin(inner, 100);
  std::this_thread::sleep_for(std::chrono::milliseconds(300));
  progress_step_block(10);
  std::string line = terminal.status_line();
  if (!inner.empty()) progress_end();
  progress_end();
  return line;
}

TEST_F(ProgressTest, LineNamesTheWorkAsTheGuideDoes) {
  keys("");
  const struct {
    const char* outer;
    const char* inner;
    const char* work;
  } cases[] = {
      {"import", "documents", " reading records "},
      {"import", "addresses", " addresses "},
      {"import", "cited references", " cited references "},
      {"import", "abstracts", " reading records "},
      {"category vector", "", " reading records "},
      {"cited references", "", " cited references "},
      {"vocabulary", "", " city network "},
      {"similarity", "co-occurrences", " city network "},
      {"similarity", "cosines", " cosines "},
      {"similarity", "cosine.dat", " cosines "},
      {"import", "links", " addresses "},
      {"report", "page", " report page "},
  };
  for (const auto& each : cases) {
    const std::string line = line_for(*terminal_, each.outer, each.inner);
    EXPECT_EQ(line.rfind(each.work, 0), 0u) << each.outer << "/" << each.inner << ": " << line;
    EXPECT_NE(line.find(" elapsed"), std::string::npos) << line;
    EXPECT_EQ(line.find("left"), std::string::npos) << line;
  }
}

TEST_F(ProgressTest, TimeLeftAppearsOnceAPassHasRunAFewSeconds) {
  keys("");
  progress_begin("import");
  progress_begin("addresses", 1000);
  std::this_thread::sleep_for(std::chrono::milliseconds(3100));
  progress_step_block(250);  // a quarter in just over 3 s: about 9 s to go
  const std::string line = terminal_->status_line();
  progress_end();
  progress_end();
  EXPECT_NE(line.find("25.0%"), std::string::npos) << line;
  EXPECT_NE(line.find("0:03 elapsed, about 0:09 left"), std::string::npos) << line;
  EXPECT_LE(line.size(), static_cast<std::size_t>(kScreenColumns));
}

TEST_F(ProgressTest, PhaseTimesAreAppendedOnlyWhenAsked) {
  keys("");
  in_phase("quiet", [] {});
  EXPECT_FALSE(file_exists(operating_system_files(), "times.tsv"));

  setenv("WOSNET_PHASE_TIMES", "times.tsv", 1);
  const int result = in_phase("outer", [] {
    in_phase("inner", [] {});
    return 7;
  });
  EXPECT_EQ(result, 7);
  try {
    in_phase("failing", []() -> int { throw std::runtime_error("stop"); });
  } catch (const std::runtime_error&) {
  }

  std::istringstream lines(file_text("times.tsv"));
  std::string line;
  std::vector<std::string> names;
  while (std::getline(lines, line)) {
    std::istringstream columns(line);
    std::string name;
    double wall = -1;
    double cpu = -1;
    long peak_kib = -1;
    std::getline(columns, name, '\t');
    columns >> wall >> cpu >> peak_kib;
    EXPECT_TRUE(columns) << line;
    EXPECT_GE(wall, 0.0);
    EXPECT_GE(cpu, 0.0);
    EXPECT_GT(peak_kib, 0);
    names.push_back(name);
  }
  EXPECT_EQ(names, (std::vector<std::string>{"outer/inner", "outer", "failing"}));
}

// The times go through the file system the run gives, as every other file
// of the run.
TEST_F(ProgressTest, PhaseTimesGoThroughTheRunsFileSystem) {
  keys("");
  MemoryFileSystem memory;
  progress_run_started(memory);
  setenv("WOSNET_PHASE_TIMES", "times.tsv", 1);
  in_phase("first", [] {});
  in_phase("second", [] {});
  EXPECT_FALSE(file_exists(operating_system_files(), "times.tsv"));
  const std::string times = memory.contents("times.tsv").value_or("");
  EXPECT_TRUE(times.starts_with("first\t")) << times;
  EXPECT_NE(times.find("\nsecond\t"), std::string::npos) << times;
  EXPECT_TRUE(times.ends_with("\n")) << times;
}

// A phase that runs beside the others on a thread of its own is timed under
// its own name, not nested in the run's phase, and draws no line.
TEST_F(ProgressTest, APhaseOnAnotherThreadIsTimedButNotShown) {
  keys("");
  MemoryFileSystem memory;
  progress_run_started(memory);
  setenv("WOSNET_PHASE_TIMES", "times.tsv", 1);
  progress_begin("city labels", 100);
  std::thread beside([] {
    in_phase("category vector", [] {
      progress_total(10);
      std::this_thread::sleep_for(std::chrono::milliseconds(300));
      progress_step_block(5);
    });
  });
  beside.join();
  EXPECT_EQ(terminal_->status_line(), "");
  progress_end();
  const std::string times = memory.contents("times.tsv").value_or("");
  EXPECT_TRUE(times.starts_with("category vector\t")) << times;
  EXPECT_NE(times.find("\ncity labels\t"), std::string::npos) << times;
}

}  // namespace
}  // namespace wosnet::testing
