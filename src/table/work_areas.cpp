// Work areas, the row pointer operations and the index commands of table.h.
#include "table/work_areas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "table/file_names.h"
#include "table/layer_failures.h"
#include "table/table.h"

namespace wosnet {

namespace {

struct Layer {
  std::array<std::unique_ptr<Table>, work_area_count + 1> areas;  // [0] unused
  int current = 1;
  bool exclusive = true;
  bool unique = false;
};

Layer& layer() {
  static Layer state;
  return state;
}

std::unique_ptr<Table>& current_slot() { return layer().areas[static_cast<std::size_t>(layer().current)]; }

// Whenever an area's table or the current area changes.
void refresh_current() { detail::current_table_cache = current_slot().get(); }

void close_slot(std::unique_ptr<Table>& slot) {
  if (!slot) return;
  // The area is empty from here on, also when the close fails.
  std::unique_ptr<Table> table = std::move(slot);
  refresh_current();
  table->close();
}

}  // namespace

namespace detail {

constinit Table* current_table_cache = nullptr;

void fail_no_table() { fail_and_stop(FailureKind::no_table, "work area " + std::to_string(layer().current)); }

}  // namespace detail

void place_in_current_area(std::unique_ptr<Table> table) {
  close_slot(current_slot());
  current_slot() = std::move(table);
  refresh_current();
}

bool exclusive_setting() { return layer().exclusive; }
bool unique_setting() { return layer().unique; }

std::string stored_field_name(std::string_view name) {
  std::size_t start = 0;
  while (start < name.size() && (name[start] == ' ' || name[start] == '\t' || name[start] == '\r' || name[start] == '\n')) {
    ++start;
  }
  std::size_t end = name.size();
  while (end > start && name[end - 1] == ' ') --end;
  std::string stored(name.substr(start, end - start));
  for (char& c : stored) {
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 32);
  }
  if (stored.size() > dbf::max_name_length) stored.resize(dbf::max_name_length);
  return stored;
}

// --- Work areas --------------------------------------------------------------

void select_area(int area) {
  if (area < 1 || area > work_area_count) fail_and_stop(FailureKind::argument, "work area " + std::to_string(area));
  layer().current = area;
  refresh_current();
}

int current_area() { return layer().current; }

bool area_in_use() { return detail::current_table_cache != nullptr; }

void open_table(std::string_view name) {
  close_slot(current_slot());
  current_slot() = Table::open(with_default_extension(name, ".dbf"), layer().exclusive);
  refresh_current();
}

void close_table() { close_slot(current_slot()); }

void close_all_tables() {
  for (int area = 1; area <= work_area_count; ++area) close_slot(layer().areas[static_cast<std::size_t>(area)]);
  layer().current = 1;
  refresh_current();
}

bool close_all_tables_quietly() noexcept {
  bool complete = true;
  for (int area = 1; area <= work_area_count; ++area) {
    std::unique_ptr<Table> table = std::move(layer().areas[static_cast<std::size_t>(area)]);
    refresh_current();
    if (table && !table->close_quietly()) complete = false;
  }
  layer().current = 1;
  refresh_current();
  return complete;
}

void reset_table_layer() {
  close_all_tables_quietly();
  layer().exclusive = true;
  layer().unique = false;
}

void set_exclusive(bool on) { layer().exclusive = on; }

// --- Row pointer ---------------------------------------------------------------

// Appends and skips are the steps of every pass: a stop asked for by a
// signal is taken there, between two rows.
void append_row() {
  poll_stop_request();
  current_table().append_row();
}
void go_top() { current_table().go_top(); }
void go_bottom() { current_table().go_bottom(); }
void go_to_row(std::int64_t row) { current_table().go_to_row(row); }
void skip_rows(std::int64_t count) {
  poll_stop_request();
  current_table().skip(count);
}
bool at_end() { return current_table().at_end(); }
bool found() { return current_table().found(); }
std::int64_t row_number() { return current_table().row_number(); }
std::int64_t row_count() { return current_table().row_count(); }

void mark_deleted() {
  if (char* row = current_table().change_row()) row[0] = dbf::deleted_mark;
}

bool is_deleted() {
  Table& table = current_table();
  return !table.at_end() && table.row()[0] == dbf::deleted_mark;
}

std::string stored_row() { return std::string(stored_row_view()); }

std::string_view stored_row_view() {
  const Table& table = current_table();
  return {table.row(), static_cast<std::size_t>(table.row_length())};
}

void put_stored_row(std::string_view bytes) {
  Table& table = current_table();
  char* row = table.change_row();
  if (row == nullptr) return;
  std::memcpy(row, bytes.data(), std::min(bytes.size(), static_cast<std::size_t>(table.row_length())));
}

void append_stored_rows(std::string& rows) {
  poll_stop_request();
  Table& table = current_table();
  if (rows.size() % static_cast<std::size_t>(table.row_length()) != 0) {
    fail_and_stop(FailureKind::argument, table.file_name());
  }
  table.append_rows_taking(rows);
}

// --- Indexes -------------------------------------------------------------------

void set_unique(bool on) { layer().unique = on; }

void create_index(std::string_view file_name, std::string_view key_expression) {
  Table& table = current_table();
  KeyExpression key = parse_key_expression(key_expression);
  int position = 0;
  while ((position = table.field_position(stored_field_name(key.field_name))) == 0) {
    ask_retry(FailureKind::unknown_field, key.field_name);
  }
  table.create_index(with_default_extension(file_name, ".ntx"), std::string(key_expression), key, position,
                     layer().unique);
}

void clear_indexes() { current_table().clear_indexes(); }

std::vector<std::int64_t> rows_in_order() { return current_table().rows_in_order(); }

void open_index(std::string_view file_name) { current_table().open_index(with_default_extension(file_name, ".ntx")); }

bool seek_key(std::string_view search_text) {
  Table& table = current_table();
  if (!table.has_controlling_index()) fail_and_stop(FailureKind::not_indexed, table.file_name());
  return table.seek(search_text);
}

}  // namespace wosnet
