// Entry forms and key waits: the console's only ways of reading the keyboard.
#include <algorithm>
#include <mutex>
#include <string>
#include <vector>

#include "console/console_internal.h"

namespace wosnet {

namespace {

using console_internal::state;

constexpr std::string_view kDefaultKeyPrompt = "Press any key to continue...";

// One field while its form runs. A numeric field is a template of digit
// positions with a fixed decimal point; a text field is its text.
struct FieldEdit {
  const EntryField* field = nullptr;
  bool numeric = false;
  int width = 0;
  int point = -1;       // position of the decimal point, -1 for none
  std::string shown;    // the variable's value as the field shows it
  std::string buffer;   // what the field holds now
  int cursor = 0;
  bool fresh = true;    // nothing typed or moved yet in this visit
};

std::string display_of(const EntryField& field) {
  if (const auto* text = std::get_if<Text*>(&field.variable)) return **text;
  return number_to_text(*std::get<Number*>(field.variable));
}

FieldEdit make_edit(const EntryField& field) {
  FieldEdit edit;
  edit.field = &field;
  edit.shown = display_of(field);
  edit.buffer = edit.shown;
  edit.width = static_cast<int>(edit.shown.size());
  if (const auto* number = std::get_if<Number*>(&field.variable)) {
    edit.numeric = true;
    const Number& value = **number;
    if (value.is_float && value.decimals > 0) edit.point = edit.width - value.decimals - 1;
  }
  return edit;
}

void draw(const FieldEdit& edit) {
  auto& console = state();
  std::lock_guard guard(console.lock);
  console_internal::draw_cells(console.screen, edit.field->row, edit.field->column, edit.buffer, true);
  console_internal::screen_changed();
}

void place_cursor(const FieldEdit& edit) {
  auto& console = state();
  std::lock_guard guard(console.lock);
  console.screen.cursor_row = edit.field->row;
  console.screen.cursor_column = std::min(edit.field->column + edit.cursor, kScreenColumns - 1);
  console_internal::screen_changed();
}

// The part of a numeric field the cursor is in: the positions before the
// point or after it (the whole field without a point).
std::pair<int, int> segment_at(const FieldEdit& edit, int position) {
  if (!edit.numeric || edit.point < 0) return {0, edit.width};
  if (position < edit.point) return {0, edit.point};
  return {edit.point + 1, edit.width};
}

// The cursor never rests on the decimal point: it steps over it.
void move_to(FieldEdit& edit, int position, int direction) {
  const int last = std::max(edit.width - 1, 0);
  position = std::clamp(position, 0, last);
  if (position == edit.point) position = std::clamp(position + (direction > 0 ? 1 : -1), 0, last);
  edit.cursor = position;
}

void delete_at_cursor(FieldEdit& edit) {
  const int end = segment_at(edit, edit.cursor).second;
  if (edit.cursor >= end) return;
  edit.buffer.erase(static_cast<std::size_t>(edit.cursor), 1);
  edit.buffer.insert(static_cast<std::size_t>(end - 1), 1, ' ');
}

void clear_numeric(FieldEdit& edit) {
  edit.buffer.assign(static_cast<std::size_t>(edit.width), ' ');
  if (edit.point >= 0) edit.buffer[static_cast<std::size_t>(edit.point)] = '.';
  edit.cursor = 0;
}

bool is_digit(unsigned char byte) { return byte >= '0' && byte <= '9'; }

// Types one character. Returns true when it filled the field's last
// position, which leaves the field as Enter does.
bool type_character(FieldEdit& edit, unsigned char byte, bool insert_mode) {
  if (edit.numeric) {
    const bool is_point = byte == '.' || byte == ',';
    const bool is_sign = byte == '-' || byte == '+';
    if (!is_digit(byte) && !is_point && !is_sign) return false;
    if (is_point && edit.point < 0) return false;
    if (edit.fresh) clear_numeric(edit);
    edit.fresh = false;
    if (is_point) {
      edit.cursor = edit.point + 1;
      return false;
    }
    if (is_sign && edit.point >= 0 && edit.cursor > edit.point) return false;
  }
  edit.fresh = false;
  if (edit.width == 0) return true;
  const int end = segment_at(edit, edit.cursor).second;
  if (insert_mode) {
    edit.buffer.erase(static_cast<std::size_t>(end - 1), 1);
    edit.buffer.insert(static_cast<std::size_t>(edit.cursor), 1, static_cast<char>(byte));
  } else {
    edit.buffer[static_cast<std::size_t>(edit.cursor)] = static_cast<char>(byte);
  }
  if (edit.cursor + 1 >= edit.width) return true;
  move_to(edit, edit.cursor + 1, +1);
  return false;
}

void edit_key(FieldEdit& edit, KeyCode code) {
  edit.fresh = false;
  switch (code) {
    case KeyCode::left: move_to(edit, edit.cursor - 1, -1); break;
    case KeyCode::right: move_to(edit, edit.cursor + 1, +1); break;
    case KeyCode::home: move_to(edit, 0, +1); break;
    case KeyCode::end: {
      const auto last = edit.buffer.find_last_not_of(edit.numeric ? " ." : " ");
      move_to(edit, last == std::string::npos ? 0 : static_cast<int>(last) + 1, +1);
      break;
    }
    case KeyCode::backspace:
      if (edit.cursor == 0) break;
      move_to(edit, edit.cursor - 1, -1);
      delete_at_cursor(edit);
      break;
    case KeyCode::del: delete_at_cursor(edit); break;
    default: break;
  }
}

Number number_in(const FieldEdit& edit, const Number& previous) {
  std::string whole;
  std::string decimals;
  for (int i = 0; i < edit.width; ++i) {
    const char byte = edit.buffer[static_cast<std::size_t>(i)];
    if (i == edit.point) continue;
    if (edit.point < 0 || i < edit.point) {
      if (byte != ' ') whole.push_back(byte);
    } else {
      decimals.push_back(byte == ' ' ? '0' : byte);  // "5 " after the point is .50
    }
  }
  const Number typed = text_to_number(edit.point < 0 ? whole : whole + "." + decimals);
  if (previous.is_float) return float_number(typed.as_double(), previous.width, previous.decimals);
  if (typed.is_float) return integer_number(static_cast<std::int64_t>(typed.floating), previous.width);
  return integer_number(typed.integer, previous.width);
}

// A field is left by any key but Esc: a changed field stores its value.
void leave(FieldEdit& edit) {
  if (edit.buffer != edit.shown) {
    if (auto* text = std::get_if<Text*>(&edit.field->variable)) {
      **text = edit.buffer;
    } else {
      Number& number = *std::get<Number*>(edit.field->variable);
      number = number_in(edit, number);
    }
    edit.shown = display_of(*edit.field);
  }
  edit.buffer = edit.shown;
  draw(edit);
}

void enter(FieldEdit& edit) {
  edit.cursor = 0;
  edit.fresh = true;
}

// Tells a terminal that keeps a log how the rows of changed fields look now.
void report_changed_rows(const std::vector<FieldEdit>& edits, const std::vector<std::string>& at_start) {
  auto& console = state();
  std::lock_guard guard(console.lock);
  if (!console.terminal) return;
  for (std::size_t i = 0; i < edits.size(); ++i) {
    if (edits[i].shown == at_start[i]) continue;
    const int row = edits[i].field->row;
    std::string text = console.screen.row_text(row);
    text.erase(text.find_last_not_of(' ') + 1);
    console.terminal->text_placed(row, 0, text);
  }
}

bool already_shown(const FieldEdit& edit) {
  const Screen& screen = state().screen;
  for (int i = 0; i < edit.width; ++i) {
    const int column = edit.field->column + i;
    if (column >= kScreenColumns) break;
    const Cell& cell = screen.cells[edit.field->row][column];
    if (!cell.inverse || cell.byte != static_cast<unsigned char>(edit.buffer[static_cast<std::size_t>(i)])) {
      return false;
    }
  }
  return true;
}

// Draws the field and tells a logging terminal about it.
void present(const FieldEdit& edit) {
  auto& console = state();
  std::lock_guard guard(console.lock);
  draw(edit);
  if (console.terminal) console.terminal->text_placed(edit.field->row, edit.field->column, edit.buffer);
}

}  // namespace

void show_entry_field(const EntryField& field) {
  if (field.row < 0 || field.row >= kScreenRows) return;
  present(make_edit(field));
}

void entry_form(const std::vector<EntryField>& fields) {
  if (fields.empty()) return;
  std::vector<FieldEdit> edits;
  std::vector<std::string> at_start;
  for (const EntryField& field : fields) {
    edits.push_back(make_edit(field));
    at_start.push_back(edits.back().shown);
    if (!already_shown(edits.back())) present(edits.back());
  }

  const std::size_t last = edits.size() - 1;
  std::size_t current = 0;
  bool insert_mode = false;
  enter(edits[current]);
  auto go_to = [&](std::size_t target) {
    leave(edits[current]);
    current = target;
    enter(edits[current]);
  };

  for (;;) {
    FieldEdit& edit = edits[current];
    place_cursor(edit);
    const Key key = console_internal::next_key();
    bool ends_form = false;
    switch (key.code) {
      case KeyCode::character:
        if (type_character(edit, key.byte, insert_mode)) {
          if (current == last) {
            leave(edit);
            ends_form = true;
          } else {
            go_to(current + 1);
          }
        } else {
          draw(edit);
        }
        break;
      case KeyCode::enter:
        if (current == last) {
          leave(edit);
          ends_form = true;
        } else {
          go_to(current + 1);
        }
        break;
      case KeyCode::down:
      case KeyCode::tab:
        if (current != last) go_to(current + 1);
        break;
      case KeyCode::up:
      case KeyCode::shift_tab:
        if (current != 0) go_to(current - 1);
        break;
      case KeyCode::ctrl_home: go_to(0); break;
      case KeyCode::page_up:
      case KeyCode::page_down:
      case KeyCode::ctrl_w:
        leave(edit);
        ends_form = true;
        break;
      case KeyCode::escape:
      case KeyCode::end_of_input:
        edit.buffer = edit.shown;  // the current field's edit is dropped
        draw(edit);
        ends_form = true;
        break;
      case KeyCode::insert: insert_mode = !insert_mode; break;
      case KeyCode::left:
      case KeyCode::right:
      case KeyCode::home:
      case KeyCode::end:
      case KeyCode::backspace:
      case KeyCode::del:
        edit_key(edit, key.code);
        draw(edit);
        break;
      case KeyCode::other: break;
    }
    if (ends_form) break;
  }
  report_changed_rows(edits, at_start);
}

Key read_key_press() { return console_internal::next_key(); }

Key key_wait(std::optional<std::string_view> prompt) {
  line_output(prompt.value_or(kDefaultKeyPrompt));
  const Key key = console_internal::next_key();
  if (key.code == KeyCode::character) {
    const char byte = static_cast<char>(key.byte);
    plain_output(std::string_view(&byte, 1));
  }
  if (key.code == KeyCode::end_of_input) return key_of(KeyCode::escape);
  return key;
}

}  // namespace wosnet
