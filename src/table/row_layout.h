// Rows of a table laid out away from its handle (on another thread, say)
// and appended afterwards all at once with TableHandle::append_stored_rows.
#pragma once

#include <cstddef>
#include <functional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "table/dbf_format.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace wosnet {

class RowLayout {
 public:
  // The table's fields, copied: the layout stays valid when the
  // table closes and may be used on any thread.
  static RowLayout of(const TableHandle& table);

  std::size_t row_length() const { return row_length_; }
  int field_count() const { return static_cast<int>(fields_.size()); }
  // Where a field's bytes begin in a row (the deletion mark is byte 0), and how many they are.
  std::size_t offset(FieldRef ref) const { return static_cast<std::size_t>(field(ref).offset); }
  std::size_t width(FieldRef ref) const { return static_cast<std::size_t>(field(ref).width); }
  // Adds a row of blanks (deletion mark included) at the end of `rows` and
  // returns it for filling; valid until `rows` grows again.
  char* add_blank_row(std::string& rows) const;
  // What write_field stores in a C field, into `row`.
  void put_text(char* row, FieldRef field, std::string_view text) const;
  // What write_field stores in an N field, into `row`; false when the number
  // does not fit (the field then holds asterisks, and write_field would have
  // reported "Data width error").
  bool put_number(char* row, FieldRef field, const Number& number) const;
  // The stored bytes of a field in `row`, as read_stored gives them.
  std::string_view stored(const char* row, FieldRef ref) const { return {row + offset(ref), width(ref)}; }

 private:
  const dbf::FieldLayout& field(FieldRef ref) const { return fields_.at(static_cast<std::size_t>(ref.position - 1)); }

  std::vector<dbf::FieldLayout> fields_;
  std::size_t row_length_ = 0;
};

// Laid-out rows gathered and handed to a table a megabyte at a time, through
// a sink that takes them as append_stored_rows does (leaving a spare buffer
// of any contents). finish() hands over the last ones; when a failure ends
// the filling first, the destructor hands over what is left, quietly, so the
// rows laid out before it still reach the table.
class RowBatch {
 public:
  using Sink = std::function<void(std::string& rows)>;
  explicit RowBatch(Sink sink) : sink_(std::move(sink)) {}
  ~RowBatch();
  RowBatch(const RowBatch&) = delete;
  RowBatch& operator=(const RowBatch&) = delete;

  // The rows so far, to append whole rows to.
  std::string& rows() { return rows_; }
  void hand_over_when_full() {
    if (rows_.size() >= kBatchBytes) hand_over();
  }
  void hand_over();
  void finish() { hand_over(); }

 private:
  static constexpr std::size_t kBatchBytes = std::size_t{1} << 20;
  Sink sink_;
  std::string rows_;
};

}  // namespace wosnet
