// The progress line of long phases and the phase times file.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>

#include "app/progress.h"
#include "console_fixture.h"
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
  EXPECT_NE(line.find("import/documents"), std::string::npos) << line;
  EXPECT_NE(line.find("50.0%"), std::string::npos) << line;
  EXPECT_LE(line.size(), static_cast<std::size_t>(kScreenColumns));
  EXPECT_TRUE(same_screen(current_screen(), before));

  progress_end();
  EXPECT_EQ(terminal_->status_line(), "");
  progress_end();
  EXPECT_TRUE(same_screen(current_screen(), before));
}

TEST_F(ProgressTest, PhaseTimesAreAppendedOnlyWhenAsked) {
  keys("");
  in_phase("quiet", [] {});
  EXPECT_FALSE(file_exists("times.tsv"));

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

}  // namespace
}  // namespace wosnet::testing
