// The console as a plain-text log, for output that is not a terminal: what
// line output and positioned text put on the screen, as lines of text.
#pragma once

#include <string>
#include <string_view>

namespace wosnet {

class PlainLog {
 public:
  void screen_cleared();
  // Positioned text continues the current line when it lies to the right on
  // the same row; otherwise it starts a new line, indented to its column.
  void text_placed(int row, int column, std::string_view text);
  // CR, LF and CR LF end the line; every other byte is written as it is.
  void stream_written(std::string_view bytes);
  // Ends the line that is open.
  void finish();
  // The text logged since the last call.
  std::string take();

 private:
  void end_line();

  std::string text_;
  int line_length_ = 0;
  int row_ = -1;  // the screen row of the current line, -1 when not known
  bool after_carriage_return_ = false;
};

}  // namespace wosnet
