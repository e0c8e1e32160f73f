// The console's own state and the screen-model operations its files share.
// Not for phases: they use console.h.
#pragma once

#include <memory>
#include <mutex>
#include <string_view>

#include "console/console.h"

namespace wosnet::console_internal {

// The program's one console. `lock` guards the screen against the display
// refresher, which may draw it while the program writes.
struct ConsoleState {
  std::recursive_mutex lock;
  Screen screen;
  std::shared_ptr<Terminal> terminal;
  bool console_on = true;
  bool input_ended = false;
};

ConsoleState& state();

// Tells the display refresher that the screen changed (lock held).
void screen_changed();

// Brings the terminal up to date and reads one key (without the lock held).
// A terminal that has no more keys gives end_of_input from then on.
Key next_key();

// Line output and plain output bytes for the echo and print files, each
// when its switch is on and it is open.
void write_to_files(std::string_view bytes);
// Closes both files as at the program's end and turns both switches off.
void reset_files();

// --- The screen model (pure operations on a Screen) ------------------------

void blank_screen(Screen& screen);
// Draws the bytes at the position as cells (no control bytes interpreted);
// the cursor ends right after them. Inverse cells (entry fields, which are
// edited byte by byte) always take one byte each.
void draw_cells(Screen& screen, int row, int column, std::string_view bytes, bool inverse);
// Writes line output or plain output bytes at the cursor: CR, LF and CR LF
// move the cursor, every other byte is drawn; the screen scrolls up when the
// cursor would leave the last row.
void write_stream(Screen& screen, std::string_view bytes);
// The length of the UTF-8 character of two to four bytes that begins the
// bytes, when it is valid and one column wide; 0 otherwise.
int utf8_character_length(std::string_view bytes);

}  // namespace wosnet::console_internal
