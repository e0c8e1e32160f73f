// The console as every phase uses it: an 80x25 screen, line output to the
// screen and the echo and print files, positioned text, entry forms and key
// waits. The screen and keyboard behind it are a Terminal that the run
// control installs (a real terminal, a pipe, or a scripted test driver).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "table/value.h"

namespace wosnet {

constexpr int kScreenRows = 25;
constexpr int kScreenColumns = 80;

enum class KeyCode {
  character,  // a byte 32 to 255 in Key::byte
  enter, escape, tab, shift_tab, up, down, left, right, home, end,
  page_up, page_down, insert, del, backspace, ctrl_home, ctrl_w,
  other,         // a key the console ignores
  end_of_input,  // no more keys will come
};

struct Key {
  KeyCode code = KeyCode::other;
  unsigned char byte = 0;
};

struct Cell {
  unsigned char byte = ' ';
  bool inverse = false;
};

// The screen contents the console keeps; terminals draw from it.
struct Screen {
  Cell cells[kScreenRows][kScreenColumns];
  int cursor_row = 0;
  int cursor_column = 0;
};

// What the console needs from a terminal.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Shows the changes of the screen since the last call. `scrolled` counts
  // the rows the whole screen moved up since then.
  virtual void show(const Screen& screen, int scrolled) = 0;
  virtual Key read_key() = 0;
};

// Installs the terminal the console draws on and reads from (none: a screen
// nobody sees, keys that are all end of input).
void install_terminal(std::shared_ptr<Terminal> terminal);
const Screen& current_screen();

void clear_screen();
void clear_row_part(int row, int column);
void put_text(int row, int column, std::string_view text);  // positioned text
void line_output(std::string_view text = {});                // CR LF, then text
void plain_output(std::string_view text);

void open_echo_file(std::string_view name);   // "" only closes; 0x1A at close
void open_print_file(std::string_view name);  // "" only closes
void set_console_switch(bool on);
void set_echo_switch(bool on);
void set_print_switch(bool on);
bool console_switch();

// Closes all tables, turns the echo switch off and closes the echo file.
void release_all();
// At the program's end: closes the echo file (with 0x1A) and the print file.
void close_console_files();

// An entry field edits one variable in place: a text (its length is the
// field width) or a number (integer: width 10; floating: w + 1 + d).
struct EntryField {
  int row = 0;
  int column = 0;
  std::variant<Text*, Number*> variable;
};

// Shows every field, edits them starting with the first, stores the edits.
void entry_form(const std::vector<EntryField>& fields);
// Line output of the prompt (or "Press any key to continue..."), then one key.
Key key_wait(std::optional<std::string_view> prompt = std::nullopt);

}  // namespace wosnet
