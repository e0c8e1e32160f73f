// The screen model: cells, cursor, and how written bytes move the cursor.
#include <algorithm>
#include <cstring>

#include "console/console_internal.h"
#include "table/utf8.h"

namespace wosnet {

std::string Screen::row_text(int row, int column, int length) const {
  std::string text;
  if (row < 0 || row >= kScreenRows) return text;
  column = std::max(column, 0);
  int end = length < 0 ? kScreenColumns : std::min(kScreenColumns, column + length);
  for (int c = column; c < end; ++c) {
    const Cell& cell = cells[row][c];
    text.push_back(static_cast<char>(cell.byte));
    text.append(reinterpret_cast<const char*>(cell.tail), cell.tail_length);
  }
  return text;
}

namespace console_internal {

namespace {

void scroll_up(Screen& screen) {
  std::memmove(&screen.cells[0][0], &screen.cells[1][0], sizeof(Cell) * kScreenColumns * (kScreenRows - 1));
  std::fill(&screen.cells[kScreenRows - 1][0], &screen.cells[kScreenRows - 1][0] + kScreenColumns, Cell{});
}

// Code points a terminal draws in no column or in two: combining marks,
// zero-width and format characters, and the wide East Asian ranges.
bool one_column_wide(char32_t code) {
  constexpr struct {
    char32_t first, last;
  } kNotOneColumn[] = {
      {0x0300, 0x036F}, {0x0483, 0x0489}, {0x0591, 0x05BD}, {0x0610, 0x061A}, {0x064B, 0x065F},
      {0x1100, 0x115F}, {0x1AB0, 0x1AFF}, {0x1DC0, 0x1DFF}, {0x200B, 0x200F}, {0x2028, 0x202E},
      {0x2060, 0x206F}, {0x20D0, 0x20FF}, {0x2E80, 0x303E}, {0x3041, 0x33FF}, {0x3400, 0x4DBF},
      {0x4E00, 0x9FFF}, {0xA000, 0xA4CF}, {0xAC00, 0xD7A3}, {0xF900, 0xFAFF}, {0xFE00, 0xFE0F},
      {0xFE20, 0xFE2F}, {0xFE30, 0xFE4F}, {0xFEFF, 0xFEFF}, {0xFF00, 0xFF60}, {0xFFE0, 0xFFE6},
      {0x1F300, 0x1F64F}, {0x1F900, 0x1F9FF}, {0x20000, 0x3FFFD}, {0xE0000, 0xE0FFF},
  };
  if (code < 0xA0) return false;  // C1 controls
  for (const auto& range : kNotOneColumn) {
    if (code >= range.first && code <= range.last) return false;
  }
  return true;
}

void put_byte(Screen& screen, int row, int column, std::string_view character, bool inverse) {
  Cell cell{static_cast<unsigned char>(character[0]), inverse};
  cell.tail_length = static_cast<unsigned char>(character.size() - 1);
  for (std::size_t i = 1; i < character.size(); ++i) cell.tail[i - 1] = static_cast<unsigned char>(character[i]);
  screen.cells[row][column] = cell;
}

void next_row(Screen& screen) {
  screen.cursor_column = 0;
  if (screen.cursor_row + 1 >= kScreenRows) {
    scroll_up(screen);
    screen.cursor_row = kScreenRows - 1;
  } else {
    ++screen.cursor_row;
  }
}

}  // namespace

void blank_screen(Screen& screen) {
  std::fill(&screen.cells[0][0], &screen.cells[0][0] + kScreenRows * kScreenColumns, Cell{});
  screen.cursor_row = 0;
  screen.cursor_column = 0;
}

int utf8_character_length(std::string_view bytes) {
  if (bytes.empty()) return 0;
  const Utf8Sequence sequence = next_utf8_sequence(bytes);
  if (!sequence.valid || sequence.length < 2 || !one_column_wide(sequence.code)) return 0;
  return static_cast<int>(sequence.length);
}

namespace {

// The bytes that take the next cell: one character or one byte.
std::string_view next_cell_bytes(const Screen& screen, std::string_view bytes, bool inverse) {
  const int length = screen.utf8 && !inverse ? utf8_character_length(bytes) : 0;
  return bytes.substr(0, length > 0 ? static_cast<std::size_t>(length) : 1);
}

}  // namespace

void draw_cells(Screen& screen, int row, int column, std::string_view bytes, bool inverse) {
  row = std::clamp(row, 0, kScreenRows - 1);
  column = std::clamp(column, 0, kScreenColumns - 1);
  // Positioned text never wraps: what would pass the right edge is dropped.
  while (!bytes.empty()) {
    const std::string_view character = next_cell_bytes(screen, bytes, inverse);
    bytes.remove_prefix(character.size());
    if (column < kScreenColumns) put_byte(screen, row, column, character, inverse);
    ++column;
  }
  screen.cursor_row = row;
  screen.cursor_column = std::min(column, kScreenColumns - 1);
}

void write_stream(Screen& screen, std::string_view bytes) {
  while (!bytes.empty()) {
    const std::string_view character = next_cell_bytes(screen, bytes, false);
    bytes.remove_prefix(character.size());
    if (character[0] == '\r') {
      screen.cursor_column = 0;
    } else if (character[0] == '\n') {
      next_row(screen);
    } else {
      put_byte(screen, screen.cursor_row, screen.cursor_column, character, false);
      if (++screen.cursor_column >= kScreenColumns) next_row(screen);
    }
  }
}

}  // namespace console_internal
}  // namespace wosnet
