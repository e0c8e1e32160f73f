#include "table/row_layout.h"

#include "table/field_values.h"
#include "table/table_file.h"

namespace wosnet {

RowLayout RowLayout::of(const TableHandle& handle) {
  const Table& table = handle.table();
  RowLayout layout;
  layout.fields_ = table.fields();
  layout.row_length_ = static_cast<std::size_t>(table.row_length());
  return layout;
}

char* RowLayout::add_blank_row(std::string& rows) const {
  rows.append(row_length_, ' ');
  // The address is taken after the append, which may have moved the string's buffer.
  return rows.data() + (rows.size() - row_length_);
}

void RowLayout::put_text(char* row, FieldRef ref, std::string_view text) const {
  put_text_in_row(row, field(ref), text);
}

bool RowLayout::put_number(char* row, FieldRef ref, const Number& number) const {
  return put_number_in_row(row, field(ref), number);
}

// The batch is empty while the sink has it: a failed hand-over is not tried again.
void RowBatch::hand_over() {
  if (rows_.empty()) return;
  std::string taken;
  taken.swap(rows_);
  sink_(taken);
  rows_.swap(taken);
  rows_.clear();
}

RowBatch::~RowBatch() {
  try {
    hand_over();
  } catch (...) {  // a failure is under way already; it is the one reported
  }
}

}  // namespace wosnet
