// A table handle's life (open, create, close) and its row pointer and index
// operations; field access is in field_access.cpp, structure tables and
// copies in structure.cpp, SDF text in sdf.cpp.
#include "table/table_handle.h"

#include <algorithm>
#include <cstring>

#include "table/failure.h"
#include "table/file_names.h"
#include "table/layer_failures.h"
#include "table/table_file.h"

namespace wosnet {

// A handle made this way has a null table_: close() and close_quietly() simply return, while
// whatever goes through live() ends in fail_closed().
TableHandle::TableHandle() = default;

TableHandle::TableHandle(std::unique_ptr<Table> table) : table_(std::move(table)) {}

TableHandle::~TableHandle() { close_quietly(); }

TableHandle::TableHandle(TableHandle&& other) noexcept = default;

// The table held so far is closed quietly before the other one is taken over, so a failed write
// there goes unreported. Without the self test, assigning a handle to itself would close and lose
// its own table.
TableHandle& TableHandle::operator=(TableHandle&& other) noexcept {
  if (this != &other) {
    close_quietly();
    table_ = std::move(other.table_);
  }
  return *this;
}

void TableHandle::fail_closed() { fail_and_stop(FailureKind::no_table, "a closed table"); }

TableHandle TableHandle::open(FileSystem& files, std::string_view name, TableAccess access) {
  return TableHandle(Table::open(files, with_default_extension(name, ".dbf"), access == TableAccess::exclusive));
}

const std::string& TableHandle::file_name() const { return live().file_name(); }

Table& TableHandle::table() const { return live(); }

void TableHandle::close() {
  if (!table_) return;
  // The handle holds no table from here on, also when the close fails.
  std::unique_ptr<Table> table = std::move(table_);
  // If this throws, the local pointer still destroys the Table, whose destructor closes quietly
  // when it is still open.
  table->close();
}

bool TableHandle::close_quietly() noexcept {
  // With no table there is nothing left to write, which counts as success.
  if (!table_) return true;
  std::unique_ptr<Table> table = std::move(table_);
  return table->close_quietly();
}

// --- Row pointer ---------------------------------------------------------------

void TableHandle::append_row() {
  // Polled before the table is touched, so a stop taken here leaves the current row and the
  // pointer as they were.
  poll_stop_request();
  live().append_row();
}
void TableHandle::go_top() { live().go_top(); }
void TableHandle::go_bottom() { live().go_bottom(); }
void TableHandle::go_to_row(std::int64_t row) { live().go_to_row(row); }
void TableHandle::skip_rows(std::int64_t count) {
  poll_stop_request();
  live().skip(count);
}
bool TableHandle::at_end() const { return live().at_end(); }
bool TableHandle::found() const { return live().found(); }
std::int64_t TableHandle::row_number() const { return live().row_number(); }
std::int64_t TableHandle::row_count() const { return live().row_count(); }

void TableHandle::mark_deleted() {
  // change_row() gives nullptr at the end position, so marking there does nothing. Byte 0 of a row
  // is its deletion mark, ahead of the fields.
  if (char* row = live().change_row()) row[0] = dbf::deleted_mark;
}

bool TableHandle::is_deleted() const {
  const Table& table = live();
  return !table.at_end() && table.row()[0] == dbf::deleted_mark;
}

std::string TableHandle::stored_row() const { return std::string(stored_row_view()); }

std::string_view TableHandle::stored_row_view() const {
  const Table& table = live();
  return {table.row(), static_cast<std::size_t>(table.row_length())};
}

void TableHandle::put_stored_row(std::string_view bytes) {
  Table& table = live();
  char* row = table.change_row();
  if (row == nullptr) return;
  // Copies no more than one row. With a row length of 20, 12 bytes replace the first 12 and leave
  // the last 8 as they were, while 25 bytes are cut to 20.
  std::memcpy(row, bytes.data(), std::min(bytes.size(), static_cast<std::size_t>(table.row_length())));
}

void TableHandle::append_stored_rows(std::string& rows) {
  poll_stop_request();
  Table& table = live();
  // Checked before the buffer is given up. With a row length of 50, 150 bytes pass as three rows,
  // 120 leave a remainder of 20 and fail, and an empty buffer passes.
  if (rows.size() % static_cast<std::size_t>(table.row_length()) != 0) {
    fail_and_stop(FailureKind::argument, table.file_name());
  }
  table.append_rows_taking(rows);
}

// --- Indexes -------------------------------------------------------------------

void TableHandle::create_index(std::string_view file_name, std::string_view key_expression, IndexKeys keys) {
  Table& table = live();
  KeyExpression key = parse_key_expression(key_expression);
  int position = 0;
  // Position 0 means the field is absent, so the loop is left only with a 1-based position. Each
  // time ask_retry returns, the same name is looked up again.
  while ((position = table.field_position(stored_field_name(key.field_name))) == 0) {
    ask_retry(FailureKind::unknown_field, key.field_name);
  }
  table.create_index(with_default_extension(file_name, ".ntx"), std::string(key_expression), key, position,
                     keys == IndexKeys::unique);
}

void TableHandle::clear_indexes() { live().clear_indexes(); }

std::vector<std::int64_t> TableHandle::rows_in_order() { return live().rows_in_order(); }

void TableHandle::open_index(std::string_view file_name) { live().open_index(with_default_extension(file_name, ".ntx")); }

bool TableHandle::seek_key(std::string_view search_text) {
  Table& table = live();
  // Table::seek leaves this check to its caller: without a controlling index, controlling_ is -1
  // and selects no entry of indexes_.
  if (!table.has_controlling_index()) fail_and_stop(FailureKind::not_indexed, table.file_name());
  return table.seek(search_text);
}

}  // namespace wosnet
