// The rows of one table file as seen through a window of consecutive rows held
// in memory: changes and appended rows stay in the window and go to the file
// in one write when the window moves or is flushed. Sequential reads fill the
// window from the file (growing read-ahead). A jump is served in place from a
// read-only map of the file when the file is small enough and the file system
// gives one (no copy, no system call per row), else from a small read, so
// memory stays bounded whatever the size of the file.
//
// Rows beyond rows_on_disk() exist only in the window.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string>

#include "table/file_io.h"

namespace wosnet {

class RowWindow {
 public:
  RowWindow() = default;
  RowWindow(const File* file, std::int64_t header_length, std::int64_t row_length, std::int64_t row_count);
  RowWindow(RowWindow&& other) noexcept = default;
  RowWindow& operator=(RowWindow&& other) noexcept = default;
  RowWindow(const RowWindow&) = delete;
  RowWindow& operator=(const RowWindow&) = delete;

  std::int64_t row_count() const { return row_count_; }
  std::int64_t rows_on_disk() const { return rows_on_disk_; }
  std::int64_t row_length() const { return row_length_; }

  // Row n (1 to row_count); valid until the next call on the window.
  // Raises "Write error" (flushing) or "Read error".
  const char* row(std::int64_t n) {
    std::int64_t previous = last_row_;
    last_row_ = n;
    if (in_window(n)) return slot(n);
    // Sequential reads go through the window (large reads, no page faults
    // per page); jumps are served from the map.
    bool jump = n != previous + 1;
    if (jump && n <= mapped_rows_ && !file_->has_queued_writes_over(0, map_.size())) [[likely]] {
      return mapped_row(n);
    }
    return row_outside_window(n, jump);
  }
  // Replaces the bytes of row n (1 to row_count).
  void put_row(std::int64_t n, const char* bytes);
  // Adds row row_count + 1 of blanks and returns it for filling.
  char* append_row();
  // Adds whole rows as stored (a multiple of the row length) after the last,
  // written from `rows` itself: the window holds none of them afterwards, and
  // `rows` is left a buffer of unspecified size and contents. Raises "Write error".
  void append_rows_taking(std::string& rows);
  // Writes changed and appended rows (perhaps queued for the background
  // writer); raises "Write error".
  void flush();
  // As flush, and waits until the rows are in the file, reporting nothing;
  // false when rows were lost (rows_on_disk() then counts only the rows
  // before the first lost one).
  bool flush_quietly();
  // Forgets the window (after a flush) and takes a new row count: the file
  // was rewritten under the window, as by a pack.
  void reset(std::int64_t row_count);

 private:
  const char* row_outside_window(std::int64_t n, bool jump);
  void map_file();
  void unmap();
  const char* mapped_row(std::int64_t n) const { return map_.data() + header_length_ + (n - 1) * row_length_; }
  // With buffer_may_go, the window's buffer may be handed to the background
  // writer (its rows are then gone from the window).
  bool write_changes(bool buffer_may_go = false);
  void settle_for_reading(std::int64_t offset, std::int64_t size);
  void keep_rows_before_lost_write();
  void load(std::int64_t n);
  void reserve_rows(std::int64_t rows);
  // The size the buffer grows to when it must hold `rows` rows.
  std::size_t grown_size(std::int64_t rows) const;
  // The bytes of `rows` rows, at most a whole window's.
  std::size_t bytes_of_rows(std::int64_t rows) const {
    return static_cast<std::size_t>(std::min(rows, capacity_) * row_length_);
  }
  bool in_window(std::int64_t n) const { return n >= first_ && n < first_ + loaded_; }
  char* slot(std::int64_t n) { return buffer_.data() + (n - first_) * row_length_; }

  const File* file_ = nullptr;
  std::int64_t header_length_ = 0;
  std::int64_t row_length_ = 1;
  std::int64_t row_count_ = 0;
  std::int64_t rows_on_disk_ = 0;
  std::int64_t capacity_ = 1;      // rows the window can hold
  std::int64_t min_read_ = 1;      // rows read after a jump
  std::int64_t read_ahead_ = 1;    // rows the next sequential read takes
  std::string buffer_;
  bool appends_fill_windows_ = false;  // appending has filled a whole window
  std::int64_t first_ = 1;         // row number of the first row in the window
  std::int64_t loaded_ = 0;        // rows in the window
  std::int64_t changed_from_ = 0;  // changed rows, as window slots [from, to)
  std::int64_t changed_to_ = 0;
  FileMap map_;
  std::int64_t mapped_rows_ = 0;  // rows 1 to mapped_rows_ are in the map
  bool map_unavailable_ = false;
  std::int64_t last_row_ = 0;     // the row read last, to tell scans from jumps
};

}  // namespace wosnet
