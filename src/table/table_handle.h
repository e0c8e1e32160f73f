// One open dBASE III table as the phases hold it: the handle owns the open
// table (its file, memo file, indexes and row pointer) and every operation
// works on that table alone, so a signature that takes a TableHandle& names
// a table it reads or writes.
//
// A table is opened or created through the FileSystem given; the files its
// operations make (copies, structure tables, indexes, SDF text) go through
// the same one. Failures go to raise_failure (table/failure.h), as for the
// rest of the layer.
//
// src/table is the bottom of the program: it includes nothing of the other
// folders, holds no table or file system of its own between calls, and
// every file it touches goes through the FileSystem it is given (file_io.h).
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include "table/value.h"

namespace wosnet {

class FileSystem;
class MemoBlocks;
class Table;

// A field's value: a text (C and M fields) or a number (N fields).
using Value = std::variant<Text, Number>;

// A field of a table resolved once, for loops over many rows. Valid for the
// handle that gave it while its table stays open.
struct FieldRef {
  int position = 0;  // 1-based; 0 for a name the table lacks
};

// Exclusive: the file is locked against every other open, and the table
// may be packed and emptied. Shared: neither.
enum class TableAccess { exclusive, shared };
// Whether an index keeps only the first row of each key.
enum class IndexKeys { all, unique };

using RowAction = std::function<void()>;
using RowCondition = std::function<bool()>;
using RowChange = std::function<void(char* row)>;

class TableHandle {
 public:
  // Holds no table.
  TableHandle();
  // Opens a table at its first row. ".dbf" added when no extension. "Open
  // error" (retry) when missing or held; "Corruption detected" when damaged.
  static TableHandle open(FileSystem& files, std::string_view name, TableAccess access = TableAccess::exclusive);
  // A new, empty structure-extended table (FIELD_NAME, FIELD_TYPE,
  // FIELD_LEN, FIELD_DEC), open at its end position.
  static TableHandle create_structure_table(FileSystem& files, std::string_view name,
                                            TableAccess access = TableAccess::exclusive);
  // A new, empty table with the fields a structure table lists.
  static TableHandle create_from_structure(FileSystem& files, std::string_view name, std::string_view structure_name,
                                           TableAccess access = TableAccess::exclusive);
  // Closes quietly when still open (as close_quietly): a caller that wants a
  // failed write reported closes the handle itself.
  ~TableHandle();
  TableHandle(TableHandle&& other) noexcept;
  TableHandle& operator=(TableHandle&& other) noexcept;
  TableHandle(const TableHandle&) = delete;
  TableHandle& operator=(const TableHandle&) = delete;

  bool is_open() const { return table_ != nullptr; }
  const std::string& file_name() const;
  // Writes back the pending row; after appends rewrites the header (today's
  // date, row count) and the end byte. A table changed only in place keeps
  // its header. "Write error" when the bytes do not all go in. The handle
  // then holds no table.
  void close();
  // For the run control after a stop or a failure: writes back and closes,
  // reporting nothing and never throwing, and keeps what reached the disk a
  // valid table. False when something could not be written.
  bool close_quietly() noexcept;

  // --- Rows ---
  // Row movement writes back a pending change first. The end position is
  // row count + 1, where fields read blank and writes do nothing. Appends
  // and skips are the steps of every pass: a stop asked for by a signal is
  // taken there, between two rows.
  void append_row();
  void go_top();
  void go_bottom();
  void go_to_row(std::int64_t row);
  void skip_rows(std::int64_t count = 1);
  bool at_end() const;
  bool found() const;
  std::int64_t row_number() const;
  std::int64_t row_count() const;
  void mark_deleted();
  bool is_deleted() const;  // the current row's deletion mark
  // The current row's stored bytes, its deletion mark first (blanks at the
  // end position); and the change of all of them at once to such bytes of a
  // row of the same table (nothing at the end position).
  std::string stored_row() const;
  // stored_row without a copy: valid until the row pointer moves or the row changes.
  std::string_view stored_row_view() const;
  void put_stored_row(std::string_view bytes);
  // Appends rows laid out as this table stores them (whole rows, their
  // deletion marks first; see row_layout.h), written from `rows` itself
  // without a copy: `rows` is left a buffer of unspecified size and
  // contents. The pointer goes to the end position.
  void append_stored_rows(std::string& rows);

  // --- Fields ---
  int field_count() const;
  Text field_name(int position) const;
  // Resolves a field name (leading white space skipped, case folded,
  // trailing blanks removed). A missing field raises "Variable does not exist".
  FieldRef field_ref(std::string_view name) const;
  // As field_ref, but a missing field gives position 0 and raises nothing.
  FieldRef find_field(std::string_view name) const;

  Value read_field(std::string_view name) const;
  Value read_field(FieldRef field) const;
  // A C field's full-width text, a memo's text; an N field's stored text.
  Text read_text(std::string_view name) const;
  Text read_text(FieldRef field) const;
  // The current row's stored bytes of a field (for a memo, its block
  // number), without a copy: valid until the row pointer moves or the row changes.
  std::string_view read_stored(FieldRef field) const;
  // An N field's number (blank reads as 0); a text field raises "Data type error".
  Number read_number(std::string_view name) const;
  Number read_number(FieldRef field) const;

  void write_field(FieldRef field, std::string_view text);
  void write_field(FieldRef field, const Number& number);
  void write_field(FieldRef field, const Value& value);
  void write_field(FieldRef field, const std::string& text) { write_field(field, std::string_view(text)); }
  void write_field(FieldRef field, const char* text) { write_field(field, std::string_view(text)); }
  template <typename V>
  void write_field(std::string_view name, const V& value) {
    write_field(field_ref(name), value);
  }

  // Memo texts laid out beforehand (MemoBlocks, table/memo.h) stored in the
  // memo file at once: the block their block 0 went to, nullopt when the
  // table has no memo file. `blocks` is left empty.
  std::optional<std::uint32_t> store_memo_blocks(MemoBlocks& blocks);
  // Points a memo field of the current row at a text stored so; nullopt blanks it.
  void write_memo_block(FieldRef field, std::optional<std::uint32_t> block);

  // --- Structure and copies (new tables through the same file system) ---
  // A structure-extended table `name` listing this table's fields (nothing
  // when it has none); left closed.
  void copy_structure_extended(std::string_view name) const;
  // A new, empty table `name` with this table's fields; left closed.
  void copy_structure(std::string_view name) const;
  // Copies every row into a new table `name` of the same layout, left
  // closed. With an action, calls it after each row's copy with that row
  // current here: one read of the rows for both.
  void copy_rows(std::string_view name, const RowAction& after_each_row = RowAction());
  // As copy_rows, with each copied row's bytes (laid out as RowLayout says)
  // handed to `change` before they are stored.
  void copy_rows_changing(std::string_view name, const RowChange& change,
                          const RowAction& after_each_row = RowAction());
  // Calls the action at each row (that meets the condition), in order.
  void for_each_row(const RowAction& action, const RowCondition& condition = RowCondition());
  // Goes to the first row that meets the condition and sets found(); the end position when none does.
  void locate_row(const RowCondition& condition);
  // Removes the rows marked deleted; empty_table removes them all. Both
  // raise "Exclusive required" on a table opened shared.
  void pack_table();
  void empty_table();

  // --- Indexes ---
  // key_expression: a character field name, or "upper(<name>)". ".ntx"
  // added to a file name without extension. The new index is the only open
  // one and controls the order; the pointer goes to its first entry.
  void create_index(std::string_view file_name, std::string_view key_expression, IndexKeys keys = IndexKeys::all);
  void clear_indexes();  // back to physical order; the pointer stays
  // The row numbers in the order go_top and skip_rows walk them (the
  // controlling index's, else physical), without reading the rows.
  std::vector<std::int64_t> rows_in_order();
  // Opens an index file built over the table's current rows; it controls
  // the order (and the pointer goes to its first entry) only when none does yet.
  void open_index(std::string_view file_name);
  // Goes to the first row in key order whose key begins with the search
  // text; the end position and false when none does. "Workarea not
  // indexed" without a controlling index.
  bool seek_key(std::string_view search_text);

  // --- SDF text ---
  // An empty field list exports all fields.
  void export_sdf(std::string_view file_name, const std::vector<std::string>& field_names = {});
  void import_sdf(std::string_view file_name);

  // The table itself, for the table layer's own files.
  Table& table() const;

 private:
  explicit TableHandle(std::unique_ptr<Table> table);
  // The open table; "Workarea not in use" for a handle that holds none.
  Table& live() const {
    if (table_ != nullptr) [[likely]] return *table_;
    fail_closed();
  }
  [[noreturn]] static void fail_closed();

  std::unique_ptr<Table> table_;
};

}  // namespace wosnet
