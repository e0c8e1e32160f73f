// Structure tables, creation from them, copies of a table's layout and rows,
// and the whole-table operations (per-row evaluation, locate, pack).
#include <cmath>
#include <cstring>
#include <string>

#include "table/field_values.h"
#include "table/file_names.h"
#include "table/layer_failures.h"
#include "table/row_layout.h"
#include "table/table_handle.h"
#include "table/table_file.h"

namespace wosnet {

namespace {

// The order matters: copy_structure_extended fills these columns by index 0 to 3. The offsets are
// left 0 here because Table::create assigns them.
std::vector<dbf::FieldLayout> structure_fields() {
  return {{"FIELD_NAME", 'C', 10, 0, 0}, {"FIELD_TYPE", 'C', 1, 0, 0}, {"FIELD_LEN", 'N', 3, 0, 0}, {"FIELD_DEC", 'N', 3, 0, 0}};
}

// Cuts toward zero, so 12.7 gives 12. A value that is not finite gives -1, which as a numeric
// field's width or decimals fails the range check in read_structure.
std::int64_t whole_number(std::string_view stored, const dbf::FieldLayout& field) {
  double value = number_from_stored(stored, field).as_double();
  if (!std::isfinite(value)) return -1;
  return static_cast<std::int64_t>(std::trunc(value));
}

// The field list a structure table describes.
std::vector<dbf::FieldLayout> read_structure(Table& structure) {
  const auto& fields = structure.fields();
  int name_at = structure.field_position("FIELD_NAME");
  int type_at = structure.field_position("FIELD_TYPE");
  int length_at = structure.field_position("FIELD_LEN");
  int decimals_at = structure.field_position("FIELD_DEC");
  // The columns are found by name, so they may stand in any order and among others; position 0
  // means the column is missing.
  if (name_at == 0 || type_at == 0 || length_at == 0 || decimals_at == 0) {
    fail_and_stop(FailureKind::argument, structure.file_name(), "not a structure table");
  }
  auto text_of = [&](const char* row, int position) {
    const dbf::FieldLayout& field = fields[static_cast<std::size_t>(position - 1)];
    return std::string_view(row + field.offset, static_cast<std::size_t>(field.width));
  };
  // Reads the column through a made-up N layout without decimals, so the type it is declared with
  // does not matter.
  auto number_of = [&](const char* row, int position) {
    const dbf::FieldLayout& field = fields[static_cast<std::size_t>(position - 1)];
    return whole_number(text_of(row, position), dbf::FieldLayout{field.name, 'N', field.width, 0, 0});
  };

  std::vector<dbf::FieldLayout> result;
  structure.visit_rows([&](std::int64_t, const char* row) {
    std::string name = stored_field_name(text_of(row, name_at));
    std::string type_text(text_of(row, type_at));
    std::int64_t width = number_of(row, length_at);
    std::int64_t decimals = number_of(row, decimals_at);
    char type = type_text.empty() ? ' ' : type_text[0];
    if (type >= 'a' && type <= 'z') type = static_cast<char>(type - 32);
    // A character field wider than 255 has its width split over two columns: length 44 with
    // decimals 1 means 44 + 256 = 300. This undoes the split made in copy_structure_extended.
    if (type == 'C' && decimals != 0) {
      width += 256 * decimals;
      decimals = 0;
    }
    if (name.empty()) fail_and_stop(FailureKind::argument, structure.file_name(), "empty field name");
    // The width of a memo field is fixed, so whatever the structure row says about it is ignored.
    if (type == 'M') {
      width = dbf::memo_field_width;
      decimals = 0;
    } else if (type == 'N') {
      // Width and decimals take one byte each in a dBASE field descriptor, hence the limit of 255.
      if (width < 0 || width > 255 || decimals < 0 || decimals > 255) {
        fail_and_stop(FailureKind::argument, name, "numeric width " + std::to_string(width));
      }
    } else if (type == 'C') {
      if (width < 0 || width > dbf::max_row_length) fail_and_stop(FailureKind::argument, name, "width " + std::to_string(width));
    } else {
      fail_and_stop(FailureKind::argument, name, "field type '" + type_text.substr(0, 1) + "'");
    }
    result.push_back(dbf::FieldLayout{name, type, static_cast<int>(width), static_cast<int>(decimals), 0});
  });
  return result;
}

// Creates a table with the fields of the given table, through its file system.
std::unique_ptr<Table> create_copy_of_layout(const Table& source, std::string_view name) {
  return Table::create(source.files(), with_default_extension(name, ".dbf"), source.fields(), true);
}

void put_number(char* row, const dbf::FieldLayout& field, std::int64_t value) {
  std::string text = stored_number_text(integer_number(value, field.width), field);
  std::memcpy(row + field.offset, text.data(), text.size());
}

// Longer text is cut at the field's width and shorter text padded with blanks: "AGE" in a field of
// 10 is followed by 7 blanks, so no old bytes remain.
void put_text(char* row, const dbf::FieldLayout& field, std::string_view text) {
  std::size_t width = static_cast<std::size_t>(field.width);
  std::size_t copied = std::min(width, text.size());
  std::memcpy(row + field.offset, text.data(), copied);
  std::memset(row + field.offset + copied, ' ', width - copied);
}

}  // namespace

TableHandle TableHandle::create_structure_table(FileSystem& files, std::string_view name, TableAccess access) {
  return TableHandle(
      Table::create(files, with_default_extension(name, ".dbf"), structure_fields(), access == TableAccess::exclusive));
}

TableHandle TableHandle::create_from_structure(FileSystem& files, std::string_view name,
                                               std::string_view structure_name, TableAccess access) {
  const bool exclusive = access == TableAccess::exclusive;
  std::vector<dbf::FieldLayout> fields;
  {
    // The structure table is read and closed before the new table is created, so a bad structure
    // stops the call with no new file made.
    std::unique_ptr<Table> structure = Table::open(files, with_default_extension(structure_name, ".dbf"), exclusive);
    fields = read_structure(*structure);
    structure->close();
  }
  return TableHandle(Table::create(files, with_default_extension(name, ".dbf"), std::move(fields), exclusive));
}

void TableHandle::copy_structure_extended(std::string_view name) const {
  // Checked before live(), so a handle without a table makes this a quiet return.
  if (!is_open()) return;
  const Table& source = live();
  if (source.fields().empty()) return;
  std::unique_ptr<Table> structure =
      Table::create(source.files(), with_default_extension(name, ".dbf"), structure_fields(), true);
  const auto& layout = structure->fields();
  for (const dbf::FieldLayout& field : source.fields()) {
    structure->append_row();
    char* row = structure->change_row();
    put_text(row, layout[0], field.name);
    put_text(row, layout[1], std::string(1, field.type));
    // The length column is 3 digits wide and read_structure expects at most 255 plus multiples of
    // 256 in the decimals: width 300 is stored as 300 % 256 = 44 and 300 / 256 = 1.
    bool wide = field.type == 'C' && field.width > 255;
    put_number(row, layout[2], wide ? field.width % 256 : field.width);
    put_number(row, layout[3], wide ? field.width / 256 : field.decimals);
  }
  structure->close();
}

void TableHandle::copy_structure(std::string_view name) const {
  const Table& source = live();
  std::unique_ptr<Table> copy = create_copy_of_layout(source, name);
  // Closed explicitly because close() reports a failed write, while the destructor drops the
  // result of its quiet close.
  copy->close();
}

namespace {

// Rows without memo fields are copied into a batch and handed to the copy a
// megabyte at a time, without a pass through its row window. Rows copied
// before a failure reach the copy all the same.
void copy_plain_rows(Table& source, Table& copy, const RowChange& change, const RowAction& after_each_row) {
  const auto row_length = static_cast<std::size_t>(source.row_length());
  RowBatch batch([&copy](std::string& rows) { copy.append_rows_taking(rows); });
  for (source.go_top(); !source.at_end(); source.skip(1)) {
    std::string& rows = batch.rows();
    rows.append(source.row(), row_length);
    // The row just appended is the last row_length bytes of the batch. The pointer holds for this
    // call only, since the next append may move the buffer.
    if (change) change(rows.data() + (rows.size() - row_length));
    // Runs before skip, while the source still stands on the row that was copied.
    if (after_each_row) after_each_row();
    batch.hand_over_when_full();
  }
  // Hands over the rows left in a batch that never filled up; the close then counts them in the
  // header.
  batch.finish();
  copy.close();
}

}  // namespace

void TableHandle::copy_rows(std::string_view name, const RowAction& after_each_row) {
  copy_rows_changing(name, {}, after_each_row);
}

// Takes one of two ways: rows without memo fields mean the same in any table of this layout and go
// in batches, while rows with memo fields go one by one, because their texts must move to the
// copy's own memo file.
void TableHandle::copy_rows_changing(std::string_view name, const RowChange& change, const RowAction& after_each_row) {
  Table& source = live();
  std::unique_ptr<Table> copy = create_copy_of_layout(source, name);
  const std::size_t row_length = static_cast<std::size_t>(source.row_length());
  std::vector<const dbf::FieldLayout*> memo_fields;
  for (const dbf::FieldLayout& field : source.fields()) {
    if (field.type == 'M') memo_fields.push_back(&field);
  }
  if (memo_fields.empty()) {
    copy_plain_rows(source, *copy, change, after_each_row);
    return;
  }
  for (source.go_top(); !source.at_end(); source.skip(1)) {
    copy->append_row();
    char* row = copy->change_row();
    // The whole row is copied, deletion mark included, so deleted rows arrive still marked
    // deleted.
    std::memcpy(row, source.row(), row_length);
    for (const dbf::FieldLayout* field : memo_fields) {
      // The copied number refers to a block of the source's memo file. It is blanked first, so
      // that a failure while the text is read or stored does not leave it in the copy.
      std::memset(row + field->offset, ' ', static_cast<std::size_t>(field->width));
      copy->write_memo(*field, source.read_memo(*field));
    }
    // Called after the memo fields are done, so `change` sees the block numbers of the copy and
    // not those of the source.
    if (change) change(row);
    if (after_each_row) after_each_row();
  }
  copy->close();
}

// An empty condition accepts each row. The skip starts from wherever the action left the pointer,
// so an action that moves it must bring it back or the walk continues elsewhere.
void TableHandle::for_each_row(const RowAction& action, const RowCondition& condition) {
  Table& table = live();
  for (table.go_top(); !table.at_end(); table.skip(1)) {
    if (!condition || condition()) action();
  }
}

// Stops on the first match with the pointer there. The found flag is set after the last move
// because moving clears it; without a match the pointer stays at the end position.
void TableHandle::locate_row(const RowCondition& condition) {
  Table& table = live();
  for (table.go_top(); !table.at_end(); table.skip(1)) {
    if (condition()) {
      table.set_found(true);
      return;
    }
  }
}

void TableHandle::pack_table() {
  Table& table = live();
  // Packing moves rows within the file and replaces the memo file, which another user of the table
  // would see half done.
  if (!table.exclusive()) fail_and_stop(FailureKind::exclusive_required, table.file_name());
  table.pack();
}

void TableHandle::empty_table() {
  Table& table = live();
  // The file is cut down to its header, so other users must be kept out here as well.
  if (!table.exclusive()) fail_and_stop(FailureKind::exclusive_required, table.file_name());
  table.remove_all_rows();
}

}  // namespace wosnet
