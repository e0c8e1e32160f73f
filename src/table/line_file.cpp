#include "table/line_file.h"

#include "table/failure.h"
#include "table/file_names.h"
#include "table/output_file.h"

namespace wosnet {

namespace {

constexpr std::size_t kFileBufferSize = std::size_t{1} << 16;
constexpr char kEndOfFileByte = 0x1A;
constexpr std::string_view kLineBreak = "\r\n";

}  // namespace

LineFile::LineFile(FileSystem& files, std::string_view name, std::string_view default_extension, EndByte end_byte)
    : name_(with_default_extension(name, default_extension)), end_byte_(end_byte) {
  file_ = create_file_asking_retry(files, name_, false);
  pending_.reserve(kFileBufferSize);
}

LineFile::~LineFile() {
  if (file_.is_open()) close_and_settle();
}

LineFile& LineFile::operator=(LineFile&& other) noexcept {
  if (this != &other) {
    if (file_.is_open()) close_and_settle();
    file_ = std::move(other.file_);
    name_ = std::move(other.name_);
    end_byte_ = other.end_byte_;
    pending_ = std::move(other.pending_);
    written_ = other.written_;
    lost_ = other.lost_;
  }
  return *this;
}

void LineFile::line(std::string_view text) {
  write(kLineBreak);
  write(text);
}

void LineFile::write(std::string_view bytes) {
  if (!file_.is_open() || bytes.empty()) return;
  pending_.append(bytes);
  if (pending_.size() >= kFileBufferSize) flush();
}

// A queued write takes the buffer and leaves another of any size in its place.
void LineFile::flush() {
  if (pending_.empty()) return;
  const std::size_t size = pending_.size();
  if (!lost_ && !file_.write_taking(pending_, 0, size, written_)) lost_ = true;
  written_ += static_cast<std::int64_t>(size);
  pending_.clear();
}

bool LineFile::close_and_settle() {
  if (end_byte_ == EndByte::at_close) pending_.push_back(kEndOfFileByte);
  flush();
  return file_.close() && !lost_;
}

// A file that could not be written completely (a full disk) is reported
// rather than left looking complete, and the run stops there, as it does for
// a table that cannot be written.
void LineFile::close() {
  if (!file_.is_open()) return;
  const bool complete = close_and_settle();
  const int reason = file_.error_number();
  if (!complete) raise_failure(Failure{FailureKind::write, name_, system_reason(reason), false, false});
}

}  // namespace wosnet
