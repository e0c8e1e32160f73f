#include "app/plain_log.h"

#include <utility>

namespace wosnet {

void PlainLog::end_line() {
  text_ += '\n';
  line_length_ = 0;
}

void PlainLog::screen_cleared() {
  if (line_length_ > 0) end_line();
  row_ = -1;
  after_carriage_return_ = false;
}

void PlainLog::text_placed(int row, int column, std::string_view text) {
  if (line_length_ > 0 && !(row == row_ && column >= line_length_)) end_line();
  if (column > line_length_) {
    text_.append(static_cast<std::size_t>(column - line_length_), ' ');
    line_length_ = column;
  }
  text_ += text;
  line_length_ += static_cast<int>(text.size());
  row_ = row;
  after_carriage_return_ = false;
}

void PlainLog::stream_written(std::string_view bytes) {
  for (char byte : bytes) {
    if (byte == '\n' && after_carriage_return_) {
      after_carriage_return_ = false;
      continue;
    }
    after_carriage_return_ = byte == '\r';
    if (byte == '\r' || byte == '\n') {
      end_line();
    } else {
      text_ += byte;
      ++line_length_;
    }
  }
  row_ = -1;
}

void PlainLog::finish() {
  if (line_length_ > 0) end_line();
}

std::string PlainLog::take() { return std::exchange(text_, {}); }

}  // namespace wosnet
