// The rows of one table file as seen through a window of consecutive rows held
// in memory: reads fill the window from the file (growing read-ahead while
// access is sequential), changes and appended rows stay in the window and go
// to the file in one write when the window moves or is flushed.
//
// Rows beyond rows_on_disk() exist only in the window.
#pragma once

#include <cstdint>
#include <vector>

#include "table/file_io.h"

namespace wosnet {

class RowWindow {
 public:
  RowWindow() = default;
  RowWindow(const File* file, std::int64_t header_length, std::int64_t row_length, std::int64_t row_count);

  std::int64_t row_count() const { return row_count_; }
  std::int64_t rows_on_disk() const { return rows_on_disk_; }
  std::int64_t row_length() const { return row_length_; }

  // Row n (1 to row_count); valid until the next call on the window.
  // Raises "Write error" (flushing) or "Read error".
  const char* row(std::int64_t n);
  // Replaces the bytes of row n (1 to row_count).
  void put_row(std::int64_t n, const char* bytes);
  // Adds row row_count + 1 of blanks and returns it for filling.
  char* append_row();
  // Writes changed and appended rows; raises "Write error".
  void flush();
  // As flush, reporting nothing; false when rows were lost.
  bool flush_quietly();
  // Forgets the window (after a flush) and takes a new row count: the file
  // was rewritten under the window, as by a pack.
  void reset(std::int64_t row_count);

 private:
  bool write_changes();
  void load(std::int64_t n);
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
  std::vector<char> buffer_;
  std::int64_t first_ = 1;         // row number of the first row in the window
  std::int64_t loaded_ = 0;        // rows in the window
  std::int64_t changed_from_ = 0;  // changed rows, as window slots [from, to)
  std::int64_t changed_to_ = 0;
};

}  // namespace wosnet
