// A text file written as line output writes the echo and print files: each
// line after a CR LF, in one buffer that goes out 64 KiB at a time, and for
// an echo-style file a 0x1A at the close. The echo and print files of the
// console are two of these; a phase that writes a file of its own holds one.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "table/file_io.h"

namespace wosnet {

enum class EndByte { none, at_close };

class LineFile {
 public:
  LineFile() = default;
  // Creates the file new through `files` (".txt" or the given extension
  // added when the name has none); "Create error" with retry when it cannot be.
  LineFile(FileSystem& files, std::string_view name, std::string_view default_extension, EndByte end_byte);
  // Closes quietly when still open: a caller that wants a failed write
  // reported closes the file itself.
  ~LineFile();
  LineFile(LineFile&& other) noexcept = default;
  LineFile& operator=(LineFile&& other) noexcept;
  LineFile(const LineFile&) = delete;
  LineFile& operator=(const LineFile&) = delete;

  bool is_open() const { return file_.is_open(); }
  const std::string& name() const { return name_; }
  // CR LF, then the text (as line output writes it).
  void line(std::string_view text = {});
  // The bytes as they stand (as plain output writes them).
  void write(std::string_view bytes);
  // Writes what is left (the end byte included) and closes; a file that did
  // not go in completely is "Write error" naming it, and the run stops.
  void close();

 private:
  void flush();
  bool close_and_settle();

  File file_;
  std::string name_;
  EndByte end_byte_ = EndByte::none;
  std::string pending_;  // bytes not yet written, from written_ on
  std::int64_t written_ = 0;
  bool lost_ = false;  // a write did not go in; the file keeps the reason
};

}  // namespace wosnet
