// A table handle's field access: resolving names, reading and writing the
// fields of the current row.
#include <cstdint>
#include <cstring>

#include "table/field_values.h"
#include "table/layer_failures.h"
#include "table/table_handle.h"
#include "table/table_file.h"

namespace wosnet {

namespace {

[[noreturn]] void fail_field_position(const Table& table, FieldRef field) {
  fail_and_stop(FailureKind::unknown_field, "field " + std::to_string(field.position) + " of " + table.file_name());
}

inline const dbf::FieldLayout& field_at(const Table& table, FieldRef field) {
  const auto& fields = table.fields();
  if (static_cast<unsigned>(field.position - 1) >= fields.size()) [[unlikely]] fail_field_position(table, field);
  return fields[static_cast<std::size_t>(field.position - 1)];
}

std::string_view stored_bytes(const Table& table, const dbf::FieldLayout& field) {
  return {table.row() + field.offset, static_cast<std::size_t>(field.width)};
}

// The common case of counts and keys: an integer in a field without
// decimals, laid out in place as number_to_text would write it (right-aligned,
// minus sign before the digits). False when it does not fit the width.
bool put_integer_in_place(char* target, const dbf::FieldLayout& field, std::int64_t value) {
  if (field.decimals > 0) return false;
  char digits[24];
  char* const end = digits + sizeof digits;
  char* start = end;
  std::uint64_t rest = value < 0 ? 0 - static_cast<std::uint64_t>(value) : static_cast<std::uint64_t>(value);
  do {
    *--start = static_cast<char>('0' + rest % 10);
    rest /= 10;
  } while (rest != 0);
  if (value < 0) *--start = '-';
  const auto length = static_cast<std::size_t>(end - start);
  const auto width = static_cast<std::size_t>(field.width);
  if (length > width) return false;
  std::memset(target, ' ', width - length);
  std::memcpy(target + (width - length), start, length);
  return true;
}

bool all_asterisks(std::string_view text) {
  return !text.empty() && text.find_first_not_of('*') == std::string_view::npos;
}

}  // namespace

Number number_from_stored(std::string_view stored, const dbf::FieldLayout& field) {
  bool blank = stored.find_first_not_of(' ') == std::string_view::npos;
  Number parsed = blank ? integer_number(0) : text_to_number(stored);
  if (field.decimals > 0) {
    return float_number(parsed.as_double(), std::max(field.width - field.decimals - 1, 1), field.decimals);
  }
  if (!parsed.is_float) return integer_number(parsed.integer, field.width);
  return float_number(parsed.floating, field.width, 0);
}

std::string stored_number_text(const Number& number, const dbf::FieldLayout& field) {
  std::string text = field.decimals > 0 ? number_to_text(number, field.width, field.decimals)
                                        : number_to_text(number, field.width);
  if (text.size() != static_cast<std::size_t>(field.width)) text.assign(static_cast<std::size_t>(field.width), '*');
  return text;
}

void put_text_in_row(char* row, const dbf::FieldLayout& field, std::string_view text) {
  char* target = row + field.offset;
  const auto width = static_cast<std::size_t>(field.width);
  const std::size_t copied = std::min(width, text.size());
  if (copied > 0) std::memcpy(target, text.data(), copied);
  if (copied < width) std::memset(target + copied, ' ', width - copied);
}

bool put_number_in_row(char* row, const dbf::FieldLayout& field, const Number& number) {
  char* target = row + field.offset;
  if (!number.is_float && put_integer_in_place(target, field, number.integer)) return true;
  const std::string text = stored_number_text(number, field);
  std::memcpy(target, text.data(), text.size());
  return !all_asterisks(text);
}

// --- Names ---------------------------------------------------------------------

int TableHandle::field_count() const {
  if (!is_open()) return 0;
  return static_cast<int>(live().fields().size());
}

Text TableHandle::field_name(int position) const {
  const Table& table = live();
  if (position < 1 || position > static_cast<int>(table.fields().size())) return {};
  return table.fields()[static_cast<std::size_t>(position - 1)].name;
}

FieldRef TableHandle::find_field(std::string_view name) const {
  if (!is_open()) return FieldRef{0};
  return FieldRef{live().field_position(stored_field_name(name))};
}

FieldRef TableHandle::field_ref(std::string_view name) const {
  const Table& table = live();
  std::string stored = stored_field_name(name);
  int position;
  while ((position = table.field_position(stored)) == 0) ask_retry(FailureKind::unknown_field, stored);
  return FieldRef{position};
}

// --- Reading -------------------------------------------------------------------

Value TableHandle::read_field(FieldRef field) const {
  Table& table = live();
  const dbf::FieldLayout& layout = field_at(table, field);
  switch (layout.type) {
    case 'N': return number_from_stored(stored_bytes(table, layout), layout);
    case 'M': return table.read_memo(layout);
    default: return Text(stored_bytes(table, layout));
  }
}

Text TableHandle::read_text(FieldRef field) const {
  Table& table = live();
  const dbf::FieldLayout& layout = field_at(table, field);
  if (layout.type == 'M') return table.read_memo(layout);
  return Text(stored_bytes(table, layout));
}

std::string_view TableHandle::read_stored(FieldRef field) const {
  const Table& table = live();
  return stored_bytes(table, field_at(table, field));
}

Number TableHandle::read_number(FieldRef field) const {
  const Table& table = live();
  const dbf::FieldLayout& layout = field_at(table, field);
  if (layout.type != 'N') {
    report_and_go_on(FailureKind::data_type, layout.name);
    return integer_number(0);
  }
  return number_from_stored(stored_bytes(table, layout), layout);
}

Value TableHandle::read_field(std::string_view name) const { return read_field(field_ref(name)); }
Text TableHandle::read_text(std::string_view name) const { return read_text(field_ref(name)); }
Number TableHandle::read_number(std::string_view name) const { return read_number(field_ref(name)); }

// --- Writing -------------------------------------------------------------------

void TableHandle::write_field(FieldRef field, std::string_view text) {
  Table& table = live();
  const dbf::FieldLayout& layout = field_at(table, field);
  if (table.at_end()) return;
  if (layout.type == 'M') {
    table.write_memo(layout, text);
    return;
  }
  if (layout.type != 'C') {
    report_and_go_on(FailureKind::data_type, layout.name);
    return;
  }
  put_text_in_row(table.change_row(), layout, text);
}

std::optional<std::uint32_t> TableHandle::store_memo_blocks(MemoBlocks& blocks) { return live().store_memo_blocks(blocks); }

void TableHandle::write_memo_block(FieldRef field, std::optional<std::uint32_t> block) {
  Table& table = live();
  const dbf::FieldLayout& layout = field_at(table, field);
  if (table.at_end()) return;
  if (layout.type != 'M') {
    report_and_go_on(FailureKind::data_type, layout.name);
    return;
  }
  table.write_memo_block(layout, block);
}

void TableHandle::write_field(FieldRef field, const Number& number) {
  Table& table = live();
  const dbf::FieldLayout& layout = field_at(table, field);
  if (table.at_end()) return;
  if (layout.type != 'N') {
    report_and_go_on(FailureKind::data_type, layout.name);
    return;
  }
  if (!put_number_in_row(table.change_row(), layout, number)) report_and_go_on(FailureKind::data_width, layout.name);
}

void TableHandle::write_field(FieldRef field, const Value& value) {
  if (const Text* text = std::get_if<Text>(&value)) {
    write_field(field, std::string_view(*text));
  } else {
    write_field(field, std::get<Number>(value));
  }
}

}  // namespace wosnet
