// The lines of an SDF text, read through the file layer: the rules every
// reader of such text shares (the SDF import of a table and the load of the
// rewritten download).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

#include "table/file_io.h"

namespace wosnet {

// A line ends at CR LF only (a lone CR or LF is an ordinary byte of the
// line); a 0x1A that is the file's very last byte belongs to no line; a last
// line without CR LF still counts. Of each line only its first `width` bytes
// are kept.
class SdfLineReader {
 public:
  // Reads `file`, which must outlive the reader, from its start.
  SdfLineReader(const File& file, std::size_t width);

  // The kept bytes of the next line (without its CR LF); false at the end of
  // the text or when a read failed (see failed()).
  bool next(std::string& line);
  bool failed() const { return failed_ || reader_.failed(); }
  // Bytes of the text, the end mark left out.
  std::int64_t text_length() const { return text_length_; }
  // Bytes of the text taken by the lines so far.
  std::int64_t consumed() const { return consumed_; }

 private:
  static std::int64_t length_without_end_mark(const File& file, bool& failed);

  std::size_t width_;
  bool failed_ = false;
  std::int64_t text_length_;
  BufferedReader reader_;
  std::int64_t consumed_ = 0;
};

}  // namespace wosnet
