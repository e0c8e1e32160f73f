// The work areas of table.h: nine slots for table handles, and the
// operations of the current one, each handed to its handle.
#include "table/work_areas.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <string>

#include "table/file_names.h"
#include "table/layer_failures.h"
#include "table/table.h"
#include "table/table_handle.h"

namespace wosnet {

namespace {

struct Layer {
  std::array<TableHandle, work_area_count + 1> areas;  // [0] unused
  int current = 1;
  bool exclusive = true;
  bool unique = false;
};

Layer& layer() {
  static Layer state;
  return state;
}

TableHandle& current_slot() { return layer().areas[static_cast<std::size_t>(layer().current)]; }

// Whenever an area's table or the current area changes.
void refresh_current() {
  TableHandle& slot = current_slot();
  detail::current_handle_cache = slot.is_open() ? &slot : nullptr;
}

void close_slot(TableHandle& slot) {
  if (!slot.is_open()) return;
  // The area is empty from here on, also when the close fails.
  TableHandle table = std::move(slot);
  refresh_current();
  table.close();
}

void place_in_current_area(TableHandle table) {
  close_slot(current_slot());
  current_slot() = std::move(table);
  refresh_current();
}

TableAccess access_setting() { return layer().exclusive ? TableAccess::exclusive : TableAccess::shared; }

}  // namespace

namespace detail {

constinit TableHandle* current_handle_cache = nullptr;

void fail_no_table() { fail_and_stop(FailureKind::no_table, "work area " + std::to_string(layer().current)); }

}  // namespace detail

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

bool area_in_use() { return detail::current_handle_cache != nullptr; }

void open_table(std::string_view name) {
  close_slot(current_slot());
  current_slot() = TableHandle::open(file_system(), name, access_setting());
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
    TableHandle table = std::move(layer().areas[static_cast<std::size_t>(area)]);
    refresh_current();
    if (!table.close_quietly()) complete = false;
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
void set_unique(bool on) { layer().unique = on; }

// --- The current area's table --------------------------------------------------

void append_row() { current_handle().append_row(); }
void go_top() { current_handle().go_top(); }
void go_bottom() { current_handle().go_bottom(); }
void go_to_row(std::int64_t row) { current_handle().go_to_row(row); }
void skip_rows(std::int64_t count) { current_handle().skip_rows(count); }
bool at_end() { return current_handle().at_end(); }
bool found() { return current_handle().found(); }
std::int64_t row_number() { return current_handle().row_number(); }
std::int64_t row_count() { return current_handle().row_count(); }
void mark_deleted() { current_handle().mark_deleted(); }
bool is_deleted() { return current_handle().is_deleted(); }
std::string stored_row() { return current_handle().stored_row(); }
std::string_view stored_row_view() { return current_handle().stored_row_view(); }
void put_stored_row(std::string_view bytes) { current_handle().put_stored_row(bytes); }
void append_stored_rows(std::string& rows) { current_handle().append_stored_rows(rows); }

int field_count() { return current_slot().field_count(); }
Text field_name(int position) { return current_handle().field_name(position); }
FieldRef field_ref(std::string_view name) { return current_handle().field_ref(name); }
FieldRef find_field(std::string_view name) { return current_slot().find_field(name); }
Value read_field(std::string_view name) { return current_handle().read_field(name); }
Value read_field(FieldRef field) { return current_handle().read_field(field); }
Text read_text(std::string_view name) { return current_handle().read_text(name); }
Text read_text(FieldRef field) { return current_handle().read_text(field); }
std::string_view read_stored(FieldRef field) { return current_handle().read_stored(field); }
Number read_number(std::string_view name) { return current_handle().read_number(name); }
Number read_number(FieldRef field) { return current_handle().read_number(field); }
void write_field(std::string_view name, const Value& value) { current_handle().write_field(name, value); }
void write_field(FieldRef field, const Value& value) { current_handle().write_field(field, value); }
void write_field(std::string_view name, std::string_view text) { current_handle().write_field(name, text); }
void write_field(FieldRef field, std::string_view text) { current_handle().write_field(field, text); }
void write_field(std::string_view name, const Number& number) { current_handle().write_field(name, number); }
void write_field(FieldRef field, const Number& number) { current_handle().write_field(field, number); }
void write_field(std::string_view name, const std::string& text) {
  current_handle().write_field(name, std::string_view(text));
}
void write_field(FieldRef field, const std::string& text) { current_handle().write_field(field, std::string_view(text)); }
void write_field(std::string_view name, const char* text) { current_handle().write_field(name, std::string_view(text)); }
void write_field(FieldRef field, const char* text) { current_handle().write_field(field, std::string_view(text)); }
std::optional<std::uint32_t> store_memo_blocks(MemoBlocks& blocks) { return current_handle().store_memo_blocks(blocks); }
void write_memo_block(FieldRef field, std::optional<std::uint32_t> block) {
  current_handle().write_memo_block(field, block);
}

void create_structure_table(std::string_view name) {
  close_table();
  place_in_current_area(TableHandle::create_structure_table(file_system(), name, access_setting()));
}

void create_table_from(std::string_view name, std::string_view structure_name) {
  close_table();
  place_in_current_area(TableHandle::create_from_structure(file_system(), name, structure_name, access_setting()));
}

void copy_structure_extended(std::string_view name) { current_slot().copy_structure_extended(name); }
void copy_structure(std::string_view name) { current_handle().copy_structure(name); }
void copy_rows(std::string_view name, const RowAction& after_each_row) {
  current_handle().copy_rows(name, after_each_row);
}
void copy_rows_changing(std::string_view name, const RowChange& change, const RowAction& after_each_row) {
  current_handle().copy_rows_changing(name, change, after_each_row);
}

// The actions may select other areas; the rows walked are those of the area
// current at the call.
void for_each_row(const RowAction& action) { for_each_row(action, RowCondition()); }
void for_each_row(const RowAction& action, const RowCondition& condition) {
  const int area = current_area();
  TableHandle& table = current_handle();
  table.for_each_row(
      [&] {
        action();
        select_area(area);
      },
      condition ? RowCondition([&] {
        const bool holds = condition();
        select_area(area);
        return holds;
      })
                : RowCondition());
}
void locate_row(const RowCondition& condition) {
  const int area = current_area();
  current_handle().locate_row([&] {
    const bool holds = condition();
    select_area(area);
    return holds;
  });
}
void pack_table() { current_handle().pack_table(); }
void empty_table() { current_handle().empty_table(); }

void create_index(std::string_view file_name, std::string_view key_expression) {
  current_handle().create_index(file_name, key_expression, layer().unique ? IndexKeys::unique : IndexKeys::all);
}
void clear_indexes() { current_handle().clear_indexes(); }
std::vector<std::int64_t> rows_in_order() { return current_handle().rows_in_order(); }
void open_index(std::string_view file_name) { current_handle().open_index(file_name); }
bool seek_key(std::string_view search_text) { return current_handle().seek_key(search_text); }

void export_sdf(std::string_view file_name, const std::vector<std::string>& field_names) {
  current_handle().export_sdf(file_name, field_names);
}
void import_sdf(std::string_view file_name) { current_handle().import_sdf(file_name); }

}  // namespace wosnet
