// One open table: its file, fields, memo file, open indexes and row pointer.
// A TableHandle (table_handle.h) owns one; the phases never see it.
//
// The current row is read in place from the row window; the first change
// copies it, and the changed copy is written back into the window when the
// pointer moves, a row is appended, or the table is packed or closed. An
// appended row is filled in place in its window slot: it costs no copy.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "table/dbf_format.h"
#include "table/file_io.h"
#include "table/index.h"
#include "table/memo.h"
#include "table/row_window.h"

namespace wosnet {

class Table {
 public:
  // Creates the table file (and its memo file when a memo field is among the
  // fields), replacing files of those names; left open at the end position.
  // Raises "Create error" (with retry; without it when the header or row
  // would exceed 65535 bytes) and "Write error".
  static std::unique_ptr<Table> create(FileSystem& files, const std::string& file_name,
                                       std::vector<dbf::FieldLayout> fields, bool exclusive);
  // Opens a table file and its memo file, positioned at the first row.
  // Raises "Open error" (with retry) and "Corruption detected".
  static std::unique_ptr<Table> open(FileSystem& files, const std::string& file_name, bool exclusive);
  // Closes quietly when still open.
  ~Table();
  Table(const Table&) = delete;
  Table& operator=(const Table&) = delete;

  const std::string& file_name() const { return file_.name(); }
  // The file system the table was opened through, for the files it makes.
  FileSystem& files() const { return file_.system(); }
  const std::vector<dbf::FieldLayout>& fields() const { return fields_; }
  // 1-based position of a field by its stored (capital) name; 0 when absent.
  int field_position(std::string_view stored_name) const;
  std::int64_t row_length() const { return row_length_; }
  bool exclusive() const { return exclusive_; }
  bool has_memo() const { return memo_.is_open(); }

  // --- Row pointer ---
  std::int64_t row_count() const { return window_.row_count(); }
  std::int64_t row_number() const { return row_number_; }
  bool at_end() const { return at_end_; }
  bool found() const { return found_; }
  void set_found(bool found) { found_ = found; }
  void go_to_row(std::int64_t n);
  void go_top();
  void go_bottom();
  void skip(std::int64_t count) {
    // The common step of a scan: one row on in physical order, nothing to write back.
    if (count == 1 && controlling_ < 0 && !row_changed_ && !at_end_) [[likely]] {
      enter_row(row_number_ + 1);
      return;
    }
    skip_steps(count);
  }
  void append_row();
  // Appends whole rows as stored (a multiple of the row length), written
  // from `rows` itself, which is left a buffer of unspecified size and
  // contents; the pointer goes to the end position.
  void append_rows_taking(std::string& rows);
  // Key search on the controlling index (which the caller has checked exists).
  bool seek(std::string_view search_text);

  // --- Current row ---
  // The current row's bytes (blanks at the end position). Until the row is
  // changed they are read in place from the row window.
  const char* row() const { return current_; }
  // The current row for changing; nullptr at the end position.
  char* change_row() {
    if (appended_ != nullptr) [[likely]] return appended_;
    return change_stored_row();
  }
  void write_back();

  // --- Memo fields of the current row ---
  std::string read_memo(const dbf::FieldLayout& field);
  void write_memo(const dbf::FieldLayout& field, std::string_view text);
  // Stores texts laid out beforehand (MemoFile::store_blocks); nullopt, and
  // `blocks` left empty, without a memo file.
  std::optional<std::uint32_t> store_memo_blocks(MemoBlocks& blocks);
  // Points a memo field of the current row at a stored text; nullopt blanks it.
  void write_memo_block(const dbf::FieldLayout& field, std::optional<std::uint32_t> block);
  // The text a memo field holds in a row's bytes (raises "Corruption detected").
  std::string memo_text_of(const char* row_bytes, const dbf::FieldLayout& field);

  // --- Whole table ---
  // Visits every row in physical order (the pending change written back first).
  void visit_rows(const RowVisitor& visit);
  // Removes the rows marked deleted, rebuilds the memo file and the open indexes.
  void pack();
  // Removes every row, as marking all and packing does.
  void remove_all_rows();

  // --- Indexes ---
  bool has_controlling_index() const { return controlling_ >= 0; }
  // The row numbers in the order skipping walks them: the controlling
  // index's order, or physical order without one (the pending change written back first).
  std::vector<std::int64_t> rows_in_order();
  void create_index(const std::string& file_name, const std::string& expression, const KeyExpression& key,
                    int field_position, bool unique);
  void open_index(const std::string& file_name);
  void clear_indexes();

  // Writes everything back and closes; raises "Write error".
  void close();
  // Closes reporting nothing: keeps what reached the disk a valid table.
  // False when something could not be written.
  bool close_quietly() noexcept;

 private:
  Table(File file, std::vector<dbf::FieldLayout> fields, std::int64_t header_length, std::int64_t row_length,
        std::int64_t row_count, bool exclusive);
  // Row n (1 to row_count) becomes current; anything else gives the end position.
  void enter_row(std::int64_t n) {
    index_position_.reset();
    found_ = false;
    if (n < 1 || n > row_count()) [[unlikely]] {
      enter_end();
      return;
    }
    current_ = window_.row(n);
    row_number_ = n;
    at_end_ = false;
  }
  void skip_steps(std::int64_t count);
  char* change_stored_row();
  void enter_end();
  bool write_header(std::int64_t row_count);
  const Index& controlling() const { return indexes_[static_cast<std::size_t>(controlling_)]; }
  void enter_entry(std::int64_t position);  // an index position, or size() for the end
  // Where the current row stands in the controlling index: its position and
  // whether that entry is the row itself.
  std::pair<std::int64_t, bool> index_place();
  void rebuild_memo_and_compact();
  void rebuild_indexes();
  RowSource row_source();

  File file_;
  std::vector<dbf::FieldLayout> fields_;
  std::int64_t header_length_;
  std::int64_t row_length_;
  std::uint8_t version_ = dbf::version_plain;
  dbf::ReservedBytes reserved_{};
  bool exclusive_;
  bool header_stale_ = false;  // rows appended since the header was written
  RowWindow window_;
  MemoFile memo_;

  std::string row_;                 // the changed copy, or blanks at the end position
  const char* current_ = nullptr;   // row_ or the row's slot in the window
  bool row_changed_ = false;        // row_, or the appended row's slot, holds changes
  char* appended_ = nullptr;        // the slot of the row just appended, while it is current
  std::int64_t row_number_ = 1;
  bool at_end_ = true;
  bool found_ = false;

  std::vector<Index> indexes_;
  int controlling_ = -1;
  std::optional<std::int64_t> index_position_;  // of the current row, when moved by the index
};

}  // namespace wosnet
