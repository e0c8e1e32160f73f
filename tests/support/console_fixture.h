// A scratch folder with a fresh console and a scripted terminal.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <string>
#include <string_view>

#include "console/console.h"
#include "support/failure_recorder.h"
#include "support/scratch.h"
#include "support/scripted_terminal.h"
#include "table/failure.h"

namespace wosnet::testing {

class ConsoleTest : public ::testing::Test {
 protected:
  ConsoleTest() { reset_console(); }
  ~ConsoleTest() override { reset_console(); }

  // The keys, as a pipe would send them, for what the test runs next.
  std::shared_ptr<ScriptedTerminal> keys(std::string_view bytes) { return terminal_ = ScriptedTerminal::install(bytes); }

  static std::string row(int number) { return current_screen().row_text(number); }
  static std::string row_of(const Screen& screen, int number) { return screen.row_text(number); }

  ScratchFolder folder_;
  std::shared_ptr<ScriptedTerminal> terminal_;
};

// A blank screen with texts put at positions, for comparing whole screens.
class ExpectedScreen {
 public:
  ExpectedScreen& text(int row, int column, std::string_view bytes, bool inverse = false) {
    for (std::size_t i = 0; i < bytes.size(); ++i) {
      screen_.cells[row][column + static_cast<int>(i)] = Cell{static_cast<unsigned char>(bytes[i]), inverse};
    }
    return *this;
  }
  ExpectedScreen& cursor(int row, int column) {
    screen_.cursor_row = row;
    screen_.cursor_column = column;
    return *this;
  }
  const Screen& screen() const { return screen_; }

 private:
  Screen screen_;
};

// Every cell that differs, as "row,column: got 'x'/inverse, want ...".
inline ::testing::AssertionResult same_screen(const Screen& got, const Screen& want) {
  std::string differences;
  for (int r = 0; r < kScreenRows; ++r) {
    for (int c = 0; c < kScreenColumns; ++c) {
      const Cell& g = got.cells[r][c];
      const Cell& w = want.cells[r][c];
      if (g == w) continue;
      differences += std::to_string(r) + "," + std::to_string(c) + ": got '" + static_cast<char>(g.byte) +
                     (g.inverse ? "' inverse" : "'") + ", want '" + static_cast<char>(w.byte) +
                     (w.inverse ? "' inverse" : "'") + "\n";
      if (differences.size() > 2000) break;
    }
  }
  if (got.cursor_row != want.cursor_row || got.cursor_column != want.cursor_column) {
    differences += "cursor at " + std::to_string(got.cursor_row) + "," + std::to_string(got.cursor_column) +
                   ", want " + std::to_string(want.cursor_row) + "," + std::to_string(want.cursor_column) + "\n";
  }
  if (differences.empty()) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << differences;
}

}  // namespace wosnet::testing
