// The lines of an SDF text, read through the file layer: the rules every
// reader of such text shares (the SDF import of a table and the load of the
// rewritten download).
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>

#include "table/file_io.h"

namespace wosnet {

// A text read in order, a piece at a time: a file read in blocks, or bytes
// made while they are read.
class TextSource {
 public:
  virtual ~TextSource() = default;
  // The next unread bytes; empty at the end of the text or after a failure.
  virtual std::string_view peek() = 0;
  // Marks the first `count` bytes of the last peek as read.
  virtual void consume(std::size_t count) = 0;
  virtual bool failed() const = 0;
};

// A line ends at CR LF only (a lone CR or LF is an ordinary byte of the
// line); a 0x1A that is the file's very last byte belongs to no line; a last
// line without CR LF still counts. Of each line only its first `width` bytes
// are kept.
class SdfLineReader {
 public:
  // Reads `file`, which must outlive the reader, from its start.
  SdfLineReader(const File& file, std::size_t width);
  // Reads a text that has no end mark, from `source`, which must outlive the reader.
  SdfLineReader(TextSource& source, std::size_t width);

  // The kept bytes of the next line (without its CR LF); false at the end of
  // the text or when a read failed (see failed()).
  bool next(std::string& line);
  bool failed() const { return failed_ || source_->failed(); }
  // The system's error number of the failed read, taken when it failed (0
  // when the source gave none): later calls may change errno before the
  // failure is reported.
  int error_number() const { return error_number_; }
  // Bytes of the file's text, the end mark left out (0 for a text source).
  std::int64_t text_length() const { return text_length_; }
  // Bytes of the text taken by the lines so far.
  std::int64_t consumed() const { return consumed_; }

 private:
  static std::int64_t length_without_end_mark(const File& file, bool& failed, int& error_number);

  std::size_t width_;
  bool failed_ = false;
  int error_number_ = 0;
  std::int64_t text_length_ = 0;
  std::unique_ptr<TextSource> file_text_;  // for a file
  TextSource* source_;
  std::int64_t consumed_ = 0;
};

}  // namespace wosnet
