#include "table/row_window.h"

#include <algorithm>
#include <cstring>

#include "table/layer_failures.h"

namespace wosnet {

namespace {

constexpr std::int64_t window_bytes = 1 << 18;
constexpr std::int64_t jump_read_bytes = 4096;
// Jumps are served from a map of the whole file up to this size: the tables
// jumped in at the same time stay well below a gigabyte of memory.
constexpr std::int64_t largest_mapped_file = std::int64_t{1} << 28;

}  // namespace

// The window's buffer grows with the rows it holds, up to its capacity, so a
// small table never costs a whole window of memory. A table that is being
// filled window after window takes its whole window at once: doubling would
// copy and clear the rows again at every step.
std::size_t RowWindow::grown_size(std::int64_t rows) const {
  const std::size_t whole = bytes_of_rows(capacity_);
  if (appends_fill_windows_) return whole;
  return std::min(whole, std::max(bytes_of_rows(rows), 2 * buffer_.size()));
}

void RowWindow::reserve_rows(std::int64_t rows) {
  if (buffer_.size() < bytes_of_rows(rows)) buffer_.resize(grown_size(rows));
}

RowWindow::RowWindow(const File* file, std::int64_t header_length, std::int64_t row_length, std::int64_t row_count)
    : file_(file),
      header_length_(header_length),
      row_length_(std::max<std::int64_t>(row_length, 1)),
      row_count_(row_count),
      rows_on_disk_(row_count) {
  capacity_ = std::max<std::int64_t>(1, window_bytes / row_length_);
  min_read_ = std::clamp<std::int64_t>(jump_read_bytes / row_length_, 1, capacity_);
  read_ahead_ = min_read_;
}

void RowWindow::unmap() {
  map_ = FileMap();
  mapped_rows_ = 0;
}

// Maps the file as it is on disk now.
void RowWindow::map_file() {
  unmap();
  map_ = FileMap(*file_, header_length_ + rows_on_disk_ * row_length_);
  if (map_.empty()) {
    map_unavailable_ = true;  // read through the window from now on
    return;
  }
  mapped_rows_ = rows_on_disk_;
}

const char* RowWindow::row_outside_window(std::int64_t n, bool jump) {
  // Larger files are read a few rows a jump: a map moved around them would
  // cost more in page tables than the reads.
  bool small_file = header_length_ + rows_on_disk_ * row_length_ <= largest_mapped_file;
  if (jump && n <= rows_on_disk_ && small_file && !map_unavailable_ && file_ != nullptr) {
    if (n > mapped_rows_) map_file();
    if (n <= mapped_rows_) {
      settle_for_reading(0, map_.size());
      return mapped_row(n);
    }
  }
  load(n);
  return slot(n);
}

void RowWindow::put_row(std::int64_t n, const char* bytes) {
  if (!in_window(n)) {
    // The whole row is replaced, so nothing needs reading: it becomes a window of its own.
    flush();
    reserve_rows(1);
    first_ = n;
    loaded_ = 1;
    changed_from_ = changed_to_ = 0;
  }
  std::int64_t at = n - first_;
  std::memcpy(slot(n), bytes, static_cast<std::size_t>(row_length_));
  if (changed_from_ == changed_to_) {
    changed_from_ = at;
    changed_to_ = at + 1;
  } else {
    changed_from_ = std::min(changed_from_, at);
    changed_to_ = std::max(changed_to_, at + 1);
  }
}

char* RowWindow::append_row() {
  std::int64_t n = row_count_ + 1;
  if (loaded_ == 0 || first_ + loaded_ != n || loaded_ >= capacity_) {
    if (loaded_ >= capacity_ && first_ + loaded_ == n) appends_fill_windows_ = true;
    // The window starts afresh at row n, so its buffer can go as it is.
    if (!write_changes(true)) fail_write(*file_);
    first_ = n;
    loaded_ = 0;
    changed_from_ = changed_to_ = 0;
    // Nothing in the buffer is kept: growing it copies nothing.
    buffer_.clear();
  }
  std::int64_t at = loaded_;
  const auto row_bytes = static_cast<std::size_t>(row_length_);
  if (buffer_.size() == static_cast<std::size_t>(at) * row_bytes) {
    // Appending at the end of the buffer's rows: the blanks go in as the
    // buffer grows, without clearing it first.
    if (buffer_.capacity() < buffer_.size() + row_bytes) buffer_.reserve(grown_size(at + 1));
    buffer_.append(row_bytes, ' ');
  } else {
    reserve_rows(at + 1);
    std::memset(slot(n), ' ', row_bytes);
  }
  ++loaded_;
  ++row_count_;
  char* bytes = slot(n);
  if (changed_from_ == changed_to_) changed_from_ = at;
  changed_to_ = at + 1;
  return bytes;
}

void RowWindow::append_rows_taking(std::string& rows) {
  const auto count = static_cast<std::int64_t>(rows.size()) / row_length_;
  if (count == 0) return;
  // The window's own changes go first: the file stays in row order.
  if (!write_changes(true)) fail_write(*file_);
  const std::int64_t offset = header_length_ + row_count_ * row_length_;
  if (!file_->write_taking(rows, 0, static_cast<std::size_t>(count * row_length_), offset)) {
    keep_rows_before_lost_write();
    fail_write(*file_);
  }
  row_count_ += count;
  rows_on_disk_ = row_count_;
  first_ = row_count_ + 1;
  loaded_ = 0;
  changed_from_ = changed_to_ = 0;
  buffer_.clear();
}

// Rows read from the file must show every write queued before over them.
void RowWindow::settle_for_reading(std::int64_t offset, std::int64_t size) {
  if (file_->settle_writes_over(offset, size)) return;
  keep_rows_before_lost_write();
  fail_write(*file_);
}

void RowWindow::keep_rows_before_lost_write() {
  std::int64_t lost = file_->lost_write_offset();
  if (lost < 0) return;
  rows_on_disk_ = std::min(rows_on_disk_, std::max<std::int64_t>(0, (lost - header_length_) / row_length_));
  unmap();  // the map may reach past the end of the file as it really is
}

bool RowWindow::write_changes(bool buffer_may_go) {
  if (changed_from_ == changed_to_) return true;
  if (file_->lost_write_offset() >= 0) {
    // Rows after a lost one would leave a gap in the file.
    keep_rows_before_lost_write();
    return false;
  }
  std::int64_t offset = header_length_ + (first_ - 1 + changed_from_) * row_length_;
  std::size_t size = static_cast<std::size_t>((changed_to_ - changed_from_) * row_length_);
  std::size_t from = static_cast<std::size_t>(changed_from_ * row_length_);
  bool written = buffer_may_go ? file_->write_taking(buffer_, from, size, offset)
                               : file_->write_at(buffer_.data() + from, size, offset);
  if (!written) {
    keep_rows_before_lost_write();
    return false;
  }
  rows_on_disk_ = std::max(rows_on_disk_, first_ + changed_to_ - 1);
  changed_from_ = changed_to_ = 0;
  return true;
}

void RowWindow::flush() {
  if (!write_changes()) fail_write(*file_);
}

bool RowWindow::flush_quietly() {
  bool written = write_changes();
  if (file_ != nullptr && !file_->settle_writes()) {
    keep_rows_before_lost_write();
    return false;
  }
  return written;
}

void RowWindow::load(std::int64_t n) {
  flush();
  bool forward = loaded_ > 0 && n == first_ + loaded_;
  bool backward = loaded_ > 0 && n == first_ - 1;
  read_ahead_ = (forward || backward) ? std::min(read_ahead_ * 2, capacity_) : min_read_;
  std::int64_t start = backward ? std::max<std::int64_t>(1, n - read_ahead_ + 1) : n;
  std::int64_t count = std::min(read_ahead_, rows_on_disk_ - start + 1);
  if (start < 1 || count < 1) fail_read(file_->name());
  reserve_rows(count);
  loaded_ = 0;
  std::size_t size = static_cast<std::size_t>(count * row_length_);
  settle_for_reading(header_length_ + (start - 1) * row_length_, static_cast<std::int64_t>(size));
  std::int64_t got = file_->read_at(buffer_.data(), size, header_length_ + (start - 1) * row_length_);
  if (got != static_cast<std::int64_t>(size)) fail_read(file_->name());
  first_ = start;
  loaded_ = count;
}

void RowWindow::reset(std::int64_t row_count) {
  first_ = 1;
  loaded_ = 0;
  changed_from_ = changed_to_ = 0;
  row_count_ = row_count;
  rows_on_disk_ = row_count;
  read_ahead_ = min_read_;
  unmap();  // the file was rewritten: the map may reach past its end now
}

}  // namespace wosnet
