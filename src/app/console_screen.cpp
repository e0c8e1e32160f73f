// The screen model: cells, cursor, and how written bytes move the cursor.
#include <algorithm>
#include <cstring>

#include "app/console_internal.h"

namespace wosnet {

std::string Screen::row_text(int row, int column, int length) const {
  std::string text;
  if (row < 0 || row >= kScreenRows) return text;
  column = std::max(column, 0);
  int end = length < 0 ? kScreenColumns : std::min(kScreenColumns, column + length);
  for (int c = column; c < end; ++c) text.push_back(static_cast<char>(cells[row][c].byte));
  return text;
}

namespace console_internal {

namespace {

void scroll_up(Screen& screen) {
  std::memmove(&screen.cells[0][0], &screen.cells[1][0], sizeof(Cell) * kScreenColumns * (kScreenRows - 1));
  std::fill(&screen.cells[kScreenRows - 1][0], &screen.cells[kScreenRows - 1][0] + kScreenColumns, Cell{});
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

void draw_cells(Screen& screen, int row, int column, std::string_view bytes, bool inverse) {
  row = std::clamp(row, 0, kScreenRows - 1);
  column = std::clamp(column, 0, kScreenColumns - 1);
  // Positioned text never wraps: what would pass the right edge is dropped.
  const int shown = std::min(static_cast<int>(bytes.size()), kScreenColumns - column);
  for (int i = 0; i < shown; ++i) {
    screen.cells[row][column + i] = Cell{static_cast<unsigned char>(bytes[i]), inverse};
  }
  screen.cursor_row = row;
  screen.cursor_column = std::min(column + static_cast<int>(bytes.size()), kScreenColumns - 1);
}

void write_stream(Screen& screen, std::string_view bytes) {
  for (char byte : bytes) {
    if (byte == '\r') {
      screen.cursor_column = 0;
    } else if (byte == '\n') {
      next_row(screen);
    } else {
      screen.cells[screen.cursor_row][screen.cursor_column] = Cell{static_cast<unsigned char>(byte), false};
      if (++screen.cursor_column >= kScreenColumns) next_row(screen);
    }
  }
}

}  // namespace console_internal
}  // namespace wosnet
