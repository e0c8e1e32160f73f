// The console as every phase uses it: an 80x25 screen, line output to the
// screen and the echo and print files, positioned text, entry forms and key
// waits. The screen and keyboard behind it are a Terminal that the run
// control installs (a real terminal, a pipe, or a scripted test driver).
//
// src/console sits between the phases and the table layer: this header, the
// key decoding (console_keys.h), the progress line (progress.h), the remarks
// for the end of the run (run_remarks.h) and the reset of the run state
// (run_state.h). It uses only the table layer.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "table/file_io.h"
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

  friend bool operator==(const Key&, const Key&) = default;
};

inline Key key_of(KeyCode code) { return Key{code, 0}; }
inline Key character_key(unsigned char byte) { return Key{KeyCode::character, byte}; }

struct Cell {
  unsigned char byte = ' ';
  bool inverse = false;
  // On a screen of UTF-8 characters, the continuation bytes of the character
  // that `byte` begins; none for a cell of one byte.
  unsigned char tail[3] = {};
  unsigned char tail_length = 0;

  friend bool operator==(const Cell&, const Cell&) = default;
};

// The screen contents the console keeps; terminals draw from it.
struct Screen {
  Cell cells[kScreenRows][kScreenColumns];
  int cursor_row = 0;
  int cursor_column = 0;
  // Written text that is valid UTF-8 takes one cell per character (a
  // character one column wide), as the terminal that shows it draws it;
  // every other byte takes a cell of its own.
  bool utf8 = false;

  // The row's bytes from the column on, `length` cells (to the edge when
  // negative); a cell of a UTF-8 character gives all its bytes.
  std::string row_text(int row, int column = 0, int length = -1) const;
};

// What the console needs from a terminal. The console calls every member
// with its lock held, from the program's thread or from its display
// refresher, never from two threads at once.
class Terminal {
 public:
  virtual ~Terminal() = default;
  // Brings what the user sees up to date with the screen.
  virtual void show(const Screen& screen) = 0;
  // The next key; KeyCode::end_of_input when no more will come. Called
  // without the console's lock, after show().
  virtual Key read_key() = 0;

  // What the console wrote, for terminals that keep a log rather than a
  // picture of the screen: the screen was cleared; text was placed at a
  // position (positioned text, the fields of a form and their final rows);
  // line output or plain output bytes reached the screen.
  virtual void screen_cleared() {}
  virtual void text_placed(int /*row*/, int /*column*/, std::string_view /*text*/) {}
  virtual void stream_written(std::string_view /*bytes*/) {}

  // Whether the terminal draws UTF-8 characters one column each, so that the
  // screen may hold one in a cell.
  virtual bool shows_utf8() const { return false; }

  // A line the terminal may draw over the screen's last row without
  // changing the screen; empty removes it.
  virtual void set_status_line(std::string_view /*text*/) {}

  // While the program works without reading keys, the console brings the
  // display up to date this often (milliseconds); 0: only before each key
  // read and when asked to.
  virtual int refresh_interval_ms() const { return 0; }
};

// Installs the terminal the console draws on and reads from (none: a screen
// nobody sees, keys that are all end of input). The terminal that is
// replaced is brought up to date first.
void install_terminal(std::shared_ptr<Terminal> terminal);
const Screen& current_screen();
// Brings the terminal up to date now.
void refresh_display();
// Puts a saved screen back (cells and cursor), e.g. after a message.
void restore_screen(const Screen& screen);
// Shows (or with an empty text removes) the terminal's status line.
void show_status_line(std::string_view text);

void clear_screen();
// Blanks the row from the column to the right edge and puts the cursor there.
void clear_row_part(int row, int column);
void move_cursor(int row, int column);
void put_text(int row, int column, std::string_view text);  // positioned text
void line_output(std::string_view text = {});                // CR LF, then text
void plain_output(std::string_view text);

void open_echo_file(FileSystem& files, std::string_view name);   // "" only closes; 0x1A at close
void open_print_file(FileSystem& files, std::string_view name);  // "" only closes
void close_echo_file();
void set_console_switch(bool on);
void set_echo_switch(bool on);
void set_print_switch(bool on);
bool console_switch();

// Turns the echo switch off and closes the echo file.
void release_all();
// At the program's end: closes the echo file (with 0x1A) and the print file.
void close_console_files();
// Back to the start-of-run state (switches, no files open, blank screen,
// input not ended); for tests. Open files are closed as at the program's end.
void reset_console();

// An entry field edits one variable in place: a text (its length is the
// field width) or a number (integer: width 10; floating: w + 1 + d).
struct EntryField {
  int row = 0;
  int column = 0;
  std::variant<Text*, Number*> variable;
};

// Shows the field at its position in inverse colours, as a form shows it;
// for callers that show each field right after its label.
void show_entry_field(const EntryField& field);
// Shows every field, edits them starting with the first, stores the edits.
// Running out of keys ends the form as Esc does.
void entry_form(const std::vector<EntryField>& fields);
// Line output of the prompt (or "Press any key to continue..."), then one
// key. Running out of keys counts as Esc.
Key key_wait(std::optional<std::string_view> prompt = std::nullopt);
// One key, nothing shown or written; end_of_input when no more will come.
Key read_key_press();
// True once the terminal has reported that no more keys will come.
bool input_ended();

}  // namespace wosnet
