/*
 * Cuts a byte source into lines, working on whole chunks and carrying an unfinished line from one
 * chunk to the next. For a file, the constructor first works out where the text ends and wraps
 * that range in a FileText, while the other constructor borrows a ready source. After that both
 * run through the same next() loop, and a failure is remembered with its error number.
 */
#include "table/sdf_lines.h"

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "table/dbf_format.h"

namespace wosnet {

namespace {

// A file's bytes up to a given end, read in large blocks.
class FileText : public TextSource {
 public:
  FileText(const File& file, std::int64_t end) : reader_(file, 0, end) {}
  std::string_view peek() override { return reader_.peek(); }
  void consume(std::size_t count) override { reader_.consume(count); }
  bool failed() const override { return reader_.failed(); }

 private:
  BufferedReader reader_;
};

}  // namespace

// Runs inside the constructor's initializer list. It may set failed_ and error_number_ there
// because both are declared before text_length_ and so are already initialized.
std::int64_t SdfLineReader::length_without_end_mark(const File& file, bool& failed, int& error_number) {
  errno = 0;
  std::int64_t end = file.size();
  if (end < 0) {
    failed = true;
    error_number = errno;
    return 0;
  }
  if (end > 0) {
    char last = 0;
    if (file.read_at(&last, 1, end - 1) != 1) {
      failed = true;
      error_number = errno;
      return 0;
    }
    if (last == dbf::end_byte) --end;
  }
  return end;
}

SdfLineReader::SdfLineReader(const File& file, std::size_t width)
    : width_(width),
      text_length_(length_without_end_mark(file, failed_, error_number_)),
      file_text_(std::make_unique<FileText>(file, text_length_)),
      source_(file_text_.get()) {}

SdfLineReader::SdfLineReader(TextSource& source, std::size_t width) : width_(width), source_(&source) {}

bool SdfLineReader::next(std::string& line) {
  line.clear();
  if (failed_) return false;
  std::int64_t line_length = 0;  // every byte of the line so far
  char last_byte = 0;
  auto take = [&](const char* bytes, std::size_t size) {
    if (size == 0) return;
    if (line.size() < width_) line.append(bytes, std::min(size, width_ - line.size()));
    line_length += static_cast<std::int64_t>(size);
    last_byte = bytes[size - 1];
  };
  for (;;) {
    errno = 0;
    const std::string_view chunk = source_->peek();
    if (chunk.empty()) {
      if (source_->failed()) {
        if (error_number_ == 0) error_number_ = errno;  // a later call reads nothing
        return false;
      }
      // Counts the line's bytes, not the kept ones, so a last line still counts when width is 0.
      return line_length > 0;
    }
    const void* found = std::memchr(chunk.data(), '\n', chunk.size());
    if (found == nullptr) {
      take(chunk.data(), chunk.size());
      source_->consume(chunk.size());
      consumed_ += static_cast<std::int64_t>(chunk.size());
      continue;
    }
    const auto at = static_cast<std::size_t>(static_cast<const char*>(found) - chunk.data());
    take(chunk.data(), at);
    source_->consume(at + 1);
    consumed_ += static_cast<std::int64_t>(at + 1);
    // last_byte outlives the chunk, so a CR ending one chunk pairs with an LF opening the next.
    // With width 5, "abc" and CR count 4 and the kept CR is popped; "abcde" and CR count 6, so the
    // CR was not kept.
    if (line_length > 0 && last_byte == '\r') {
      // The CR belongs to the line end; drop it where it was kept.
      if (line_length <= static_cast<std::int64_t>(width_)) line.pop_back();
      return true;
    }
    take("\n", 1);  // a lone LF is an ordinary byte
  }
}

}  // namespace wosnet
