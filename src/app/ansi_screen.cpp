#include "app/ansi_screen.h"

#include <algorithm>

namespace wosnet {

namespace {

// Light grey on black, and black on light grey for entry fields.
constexpr std::string_view kNormalColours = "\x1b[0;37;40m";
constexpr std::string_view kInverseColours = "\x1b[0;30;47m";
constexpr int kBridgedCells = 6;

void append_position(std::string& out, int row, int column) {
  out += "\x1b[";
  out += std::to_string(row + 1);
  out += ';';
  out += std::to_string(column + 1);
  out += 'H';
}

Screen with_status_line(const Screen& screen, const std::string& status_line) {
  Screen shown = screen;
  if (status_line.empty()) return shown;
  Cell* row = shown.cells[kScreenRows - 1];
  for (int c = 0; c < kScreenColumns; ++c) {
    const bool has_byte = c < static_cast<int>(status_line.size());
    row[c] = Cell{has_byte ? static_cast<unsigned char>(status_line[static_cast<std::size_t>(c)])
                           : static_cast<unsigned char>(' '),
                  true};
  }
  return shown;
}

}  // namespace

void AnsiScreen::append_cell(std::string& out, const Cell& cell) const {
  const unsigned char byte = cell.byte;
  if (cell.tail_length > 0) {  // a whole UTF-8 character: its bytes
    out += static_cast<char>(byte);
    out.append(reinterpret_cast<const char*>(cell.tail), cell.tail_length);
  } else if (byte < 0x20 || byte == 0x7F) {
    out += ' ';  // control bytes take a cell but show nothing
  } else if (byte < 0x80 || !utf8_) {
    out += static_cast<char>(byte);
  } else if (byte < 0xA0) {
    out += '?';
  } else {
    out += static_cast<char>(0xC0 | (byte >> 6));
    out += static_cast<char>(0x80 | (byte & 0x3F));
  }
}

std::string AnsiScreen::draw(const Screen& screen) {
  const Screen wanted = with_status_line(screen, status_line_);
  std::string out = "\x1b[?25l";  // no cursor flicker while drawing
  if (!valid_) {
    out += kNormalColours;
    out += "\x1b[H\x1b[2J";
    shown_ = Screen{};
    valid_ = true;
  }
  int colours = -1;  // unknown: the first cell written sets them
  for (int row = 0; row < kScreenRows; ++row) {
    int column = 0;
    while (column < kScreenColumns) {
      if (wanted.cells[row][column] == shown_.cells[row][column]) {
        ++column;
        continue;
      }
      append_position(out, row, column);
      // Cells that are already right are written again when that is
      // shorter than moving the cursor over them.
      const auto differs_soon = [&](int from) {
        for (int c = from; c < std::min(from + kBridgedCells, kScreenColumns); ++c) {
          if (wanted.cells[row][c] != shown_.cells[row][c]) return true;
        }
        return false;
      };
      while (column < kScreenColumns && differs_soon(column)) {
        const Cell& cell = wanted.cells[row][column];
        if (colours != static_cast<int>(cell.inverse)) {
          out += cell.inverse ? kInverseColours : kNormalColours;
          colours = static_cast<int>(cell.inverse);
        }
        append_cell(out, cell);
        shown_.cells[row][column] = cell;
        ++column;
      }
    }
  }
  shown_.cursor_row = wanted.cursor_row;
  shown_.cursor_column = wanted.cursor_column;
  if (colours == 1) out += kNormalColours;
  append_position(out, wanted.cursor_row, wanted.cursor_column);
  out += "\x1b[?25h";
  return out;
}

int AnsiScreen::last_used_row() const {
  int last = shown_.cursor_row;
  for (int row = kScreenRows - 1; row > last; --row) {
    const Cell* cells = shown_.cells[row];
    if (std::any_of(cells, cells + kScreenColumns, [](const Cell& cell) { return !(cell == Cell{}); })) {
      last = row;
      break;
    }
  }
  return last;
}

std::string AnsiScreen::leave() const {
  std::string out = "\x1b[0m";
  if (valid_) {
    append_position(out, last_used_row(), 0);
    out += "\r\n";
  }
  out += "\x1b[?25h";
  return out;
}

}  // namespace wosnet
