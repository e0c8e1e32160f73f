// The lines of the rewritten text, taken from its pieces where they stand,
// by the rules the load of data2.txt reads them with (SdfLineReader): a line
// ends at CR LF only (a lone LF is a byte of the line), a last line without
// CR LF still counts, and only a line's first kLoadedLineWidth bytes are
// kept. Each line is then split as data.dbf stores it.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "import/loaded_rows.h"

namespace wosnet {

class LineSplitter {
 public:
  // Calls take(const LoadedLine&) for every line that the next piece of the
  // text, `text`, ends. A line within the piece is viewed where it stands;
  // the bytes of a line the piece does not end are kept for the next one.
  template <class Take>
  void split(std::string_view text, Take&& take) {
    std::size_t start = 0;  // of the line being read
    for (std::size_t from = 0; from < text.size();) {
      const void* found = std::memchr(text.data() + from, '\n', text.size() - from);
      if (found == nullptr) break;
      const auto end = static_cast<std::size_t>(static_cast<const char*>(found) - text.data());
      from = end + 1;
      const bool after_carriage_return = end > start ? text[end - 1] == '\r' : carried_ends_in_carriage_return();
      if (!after_carriage_return) continue;
      if (carried_length_ == 0) {
        take(split_loaded_line(text.substr(start, std::min(end - 1 - start, kLoadedLineWidth))));
      } else {
        take(split_loaded_line(end_carried_line(text.substr(start, end - start))));
      }
      start = from;
    }
    carry(text.substr(start));
  }

  // After the last piece of a text read to its end: the line that no CR LF
  // ends, if it has a byte.
  template <class Take>
  void finish(Take&& take) {
    if (carried_length_ == 0) return;
    take(split_loaded_line(carried_));
    carried_length_ = 0;
  }

 private:
  bool carried_ends_in_carriage_return() const { return carried_length_ > 0 && carried_last_ == '\r'; }
  // Keeps the line's first bytes and notes its length and last byte.
  void carry(std::string_view bytes);
  // The carried line with the bytes of this piece up to its LF, the CR
  // before that LF left out; valid until the next carry.
  std::string_view end_carried_line(std::string_view bytes);

  std::string carried_;  // the kept bytes of a line begun in earlier pieces
  std::int64_t carried_length_ = 0;  // all its bytes
  char carried_last_ = 0;
};

}  // namespace wosnet
