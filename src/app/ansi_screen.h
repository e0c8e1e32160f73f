// Drawing the console's screen on a real terminal with ANSI sequences: only
// the cells that changed since the last drawing are written.
#pragma once

#include <string>
#include <string_view>

#include "console/console.h"

namespace wosnet {

class AnsiScreen {
 public:
  // A cell that holds a UTF-8 character goes out as its bytes. With utf8,
  // a cell of one byte from 160 to 255 is drawn as the Latin-1 character of
  // the same code, 128 to 159 as "?"; otherwise bytes go out as they are.
  explicit AnsiScreen(bool utf8) : utf8_(utf8) {}

  // The bytes that turn what the terminal shows into the screen (with the
  // status line over its last row). The first drawing clears the terminal.
  std::string draw(const Screen& screen);
  // Draws everything again next time (after the terminal lost its contents).
  void invalidate() { valid_ = false; }
  void set_status_line(std::string_view text) { status_line_ = text; }

  // The row below which the terminal shows nothing of the program's: the
  // cursor's row or the last row with something on it, whichever is lower.
  int last_used_row() const;
  // The bytes that hand the terminal back to the shell: colours reset,
  // cursor visible, on the line below the last used row. The picture stays.
  std::string leave() const;

 private:
  void append_cell(std::string& out, const Cell& cell) const;

  bool utf8_;
  bool valid_ = false;
  Screen shown_;
  std::string status_line_;
};

}  // namespace wosnet
