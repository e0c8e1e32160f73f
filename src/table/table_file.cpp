/*
 * Keeps a dBASE table open together with its optional memo file and its indexes, and moves one row
 * pointer over the rows. The current row is seen through current_, which points into the row
 * window, at an appended slot there, or at the buffer row_, where a stored row is copied before
 * its first change. Movement calls write_back before it leaves a row, so a pending change reaches
 * the window first. The window takes the rows to the file, and a stale header follows at the
 * close, after the rows it counts. Packing and emptying rewrite the files, rebuild the open
 * indexes and go back to the top.
 */
#include "table/table_file.h"

#include <cerrno>

#include <algorithm>
#include <cstring>

#include "table/layer_failures.h"
#include "table/output_file.h"

namespace wosnet {

namespace {

// Decides whether create makes a memo file and whether open asks for one.
bool has_memo_field(const std::vector<dbf::FieldLayout>& fields) {
  return std::any_of(fields.begin(), fields.end(), [](const dbf::FieldLayout& f) { return f.type == 'M'; });
}

// A memo field's block number; nullopt when the field holds no text.
std::optional<std::uint32_t> memo_block(std::string_view field, bool& malformed) {
  malformed = false;
  std::size_t at = 0;
  // A leading zero byte counts as no text, just like a field of blanks.
  if (!field.empty() && field[0] == '\0') return std::nullopt;
  while (at < field.size() && field[at] == ' ') ++at;
  if (at == field.size()) return std::nullopt;
  std::uint64_t block = 0;
  for (; at < field.size(); ++at) {
    char c = field[at];
    // The limit is tested before each multiplication, so the 64-bit value cannot overflow however
    // many digits follow. A blank after the first digit is malformed too.
    if (c < '0' || c > '9' || block > 0xFFFFFFFFULL) {
      malformed = true;
      return std::nullopt;
    }
    block = block * 10 + static_cast<std::uint64_t>(c - '0');
  }
  // Catches what the last digit added: for 4294967296 the loop sees 429496729 before the final
  // digit and lets it pass, and only the result exceeds 32 bits.
  if (block > 0xFFFFFFFFULL) {
    malformed = true;
    return std::nullopt;
  }
  return static_cast<std::uint32_t>(block);
}

void put_block_number(char* field, std::uint32_t block) {
  // The number is right-aligned behind blanks, as memo_block reads it. A 32-bit number has up to
  // ten digits and nothing is cut here, so the field must be at least that wide.
  std::string digits = std::to_string(block);
  std::memset(field, ' ', dbf::memo_field_width);
  std::memcpy(field + dbf::memo_field_width - digits.size(), digits.data(), digits.size());
}

}  // namespace

// Expects lengths that are already worked out and fields with their offsets assigned. The version,
// the reserved bytes, the memo file and the first position are set afterwards by create and open.
Table::Table(File file, std::vector<dbf::FieldLayout> fields, std::int64_t header_length, std::int64_t row_length,
             std::int64_t row_count, bool exclusive)
    : file_(std::move(file)),
      fields_(std::move(fields)),
      header_length_(header_length),
      row_length_(row_length),
      exclusive_(exclusive),
      row_(static_cast<std::size_t>(row_length), ' ') {
  // The window is given the address of the member file_, so the table must not move in memory
  // while it lives; create and open therefore build it on the heap.
  window_ = RowWindow(&file_, header_length_, row_length_, row_count);
  current_ = row_.data();
}

// A failure is dropped here, so code that must learn of one calls close() first.
Table::~Table() { close_quietly(); }

std::unique_ptr<Table> Table::create(FileSystem& files, const std::string& file_name,
                                     std::vector<dbf::FieldLayout> fields, bool exclusive) {
  std::int64_t row_length = dbf::assign_offsets(fields);
  std::int64_t header_length = dbf::header_length_for(fields.size());
  // Tested before any file is made, so a refused layout leaves an existing table of that name as
  // it was.
  if (header_length > dbf::max_header_length || row_length > dbf::max_row_length) {
    fail_and_stop(FailureKind::create, file_name,
                  header_length > dbf::max_header_length ? "too many fields" : "row too long");
  }
  // The memo file comes first: a table file left without its memo file (a
  // run killed between the two) would not open, a memo file alone is only a
  // stray file that the next creation of the table takes over.
  const bool memo = has_memo_field(fields);
  MemoFile memo_file;
  if (memo) memo_file = MemoFile::start(create_file_asking_retry(files, MemoFile::name_for(file_name), exclusive));
  File file = create_file_asking_retry(files, file_name, exclusive);
  std::string header = dbf::encode_new_header(fields, dbf::today(), row_length);
  // With the end byte behind the header, the new file is a complete table of no rows from its
  // first write.
  header += dbf::end_byte;
  if (!file.write_at(header, 0)) {
    // Half a header is no table: leave no file that a reader would take for one.
    const int error = file.error_number();
    // The error number was taken beforehand because closing and removing the file may change it.
    file.close();
    files.remove(file_name);
    fail_write(file_name, error);
  }
  std::unique_ptr<Table> table(new Table(std::move(file), std::move(fields), header_length, row_length, 0, exclusive));
  table->version_ = memo ? dbf::version_memo : dbf::version_plain;
  table->memo_ = std::move(memo_file);
  table->enter_end();
  return table;
}

std::unique_ptr<Table> Table::open(FileSystem& files, const std::string& file_name, bool exclusive) {
  File file = open_file_asking_retry(files, file_name, true, exclusive);
  std::int64_t size = file.size();
  std::string bytes(static_cast<std::size_t>(dbf::file_header_size), '\0');
  if (size < dbf::file_header_size ||
      file.read_at(bytes.data(), bytes.size(), 0) != static_cast<std::int64_t>(bytes.size())) {
    fail_corruption(file_name, "truncated header");
  }
  // The fixed part read so far tells how long the whole header is; the field descriptors need a
  // second read from the start.
  std::int64_t header_length = dbf::stored_header_length(bytes);
  if (header_length > static_cast<std::int64_t>(bytes.size())) {
    // Capped at the file's size, so a stored length beyond the end of the file does not ask for
    // bytes that are not there; decode_header gets what the file has.
    bytes.resize(static_cast<std::size_t>(std::min(header_length, size)));
    std::int64_t got = file.read_at(bytes.data(), bytes.size(), 0);
    if (got != static_cast<std::int64_t>(bytes.size())) fail_read(file_name);
  }
  dbf::Header header;
  if (auto reason = dbf::decode_header(bytes, header)) fail_corruption(file_name, *reason);
  // The count comes from the file's size, not from the header. With a header of 161 bytes and rows
  // of 100, a size of 1162 gives 1001 / 100 = 10: the end byte, or a part of a row, falls away in
  // the division.
  std::int64_t row_count = (size - header.header_length) / header.row_length;
  if (row_count > dbf::max_row_count) fail_corruption(file_name, "too many rows");
  // Asked before the fields are moved into the table.
  bool memo = has_memo_field(header.fields);
  std::unique_ptr<Table> table(
      new Table(std::move(file), std::move(header.fields), header.header_length, header.row_length, row_count, exclusive));
  table->version_ = header.version;
  table->reserved_ = header.reserved;
  if (memo) table->memo_ = MemoFile::attach(open_file_asking_retry(files, MemoFile::name_for(file_name), true, exclusive));
  table->enter_row(1);
  return table;
}

// Positions count from 1 and 0 means no such field. The comparison is exact, so callers first
// bring a name into its stored form with stored_field_name.
int Table::field_position(std::string_view stored_name) const {
  for (std::size_t i = 0; i < fields_.size(); ++i) {
    if (fields_[i].name == stored_name) return static_cast<int>(i + 1);
  }
  return 0;
}

// --- Row pointer -------------------------------------------------------------

void Table::write_back() {
  if (!row_changed_) return;
  // Cleared before the write, so a row whose write failed is not tried again by the next move or
  // by close_quietly.
  row_changed_ = false;
  // An appended row is filled in its window slot: it is there already.
  if (appended_ != nullptr) {
    appended_ = nullptr;
    return;
  }
  window_.put_row(row_number_, row_.data());
}

// The end position is a blank row one past the last, so reads there need no special case. It
// overwrites row_, so a pending change must have been written back before.
void Table::enter_end() {
  row_number_ = row_count() + 1;
  at_end_ = true;
  found_ = false;
  std::memset(row_.data(), ' ', row_.size());
  current_ = row_.data();
}

// A position outside the index leads to the end position, which is also how walking past the last
// entry ends.
void Table::enter_entry(std::int64_t position) {
  const Index& index = controlling();
  if (position < 0 || position >= index.size()) {
    enter_end();
    index_position_ = index.size();
    return;
  }
  enter_row(index.row_at(position));
  // Remembered so that the next skip need not search the index for the current row.
  index_position_ = position;
}

// Gives the pointer's place in the controlling index and whether the current row really is the
// entry there. Without a remembered position it searches by the row's present key and number; a
// row that is not in the index gets the place where it would stand.
std::pair<std::int64_t, bool> Table::index_place() {
  const Index& index = controlling();
  if (at_end_) return {index.size(), false};
  if (index_position_) return {*index_position_, true};
  std::int64_t position = index.lower_bound(index.key_of(current_), row_number_);
  bool exact = position < index.size() && index.row_at(position) == row_number_;
  return {position, exact};
}

// The pending change goes first because write_back uses row_number_, which the move replaces. The
// row number is physical, whatever index is in control.
void Table::go_to_row(std::int64_t n) {
  write_back();
  enter_row(n);
}

void Table::go_top() {
  write_back();
  if (has_controlling_index()) {
    enter_entry(0);
  } else {
    enter_row(1);
  }
}

void Table::go_bottom() {
  write_back();
  if (has_controlling_index()) {
    // An empty index gives position -1 here, which enter_entry turns into the end position.
    enter_entry(controlling().size() - 1);
  } else {
    enter_row(row_count());
  }
}

void Table::skip_steps(std::int64_t count) {
  write_back();
  found_ = false;
  for (; count > 0; --count) {
    // Steps left over at the end are dropped, so a large count stops there.
    if (at_end_) return;
    if (has_controlling_index()) {
      auto [position, exact] = index_place();
      // For a row missing from the index, the place found is already that of the next entry: from
      // position 4 the step leads to 5 when exact, but to 4 when not.
      enter_entry(exact ? position + 1 : position);
    } else {
      enter_row(row_number_ + 1);
    }
  }
  for (; count < 0; ++count) {
    if (has_controlling_index()) {
      // At the end position index_place gives the index's size, so one step back lands on the last
      // entry.
      auto [position, exact] = index_place();
      (void)exact;
      if (position - 1 < 0) return;  // the first entry stays current
      enter_entry(position - 1);
    } else if (at_end_) {
      if (row_count() == 0) return;
      enter_row(row_count());
    } else if (row_number_ > 1) {
      enter_row(row_number_ - 1);
    } else {
      return;
    }
  }
}

// The pointer does not move. Rows that the controlling index does not hold are missing from the
// list as well.
std::vector<std::int64_t> Table::rows_in_order() {
  write_back();
  std::vector<std::int64_t> rows;
  if (has_controlling_index()) {
    const Index& index = controlling();
    rows.reserve(static_cast<std::size_t>(index.size()));
    for (std::int64_t position = 0; position < index.size(); ++position) rows.push_back(index.row_at(position));
  } else {
    rows.reserve(static_cast<std::size_t>(row_count()));
    for (std::int64_t n = 1; n <= row_count(); ++n) rows.push_back(n);
  }
  return rows;
}

void Table::append_row() {
  write_back();
  // The new row is filled directly in its slot of the window, so no copy through row_ is needed.
  appended_ = window_.append_row();
  header_stale_ = true;
  // The remembered position belonged to the row just left; index_place searches anew when it is
  // next needed.
  index_position_.reset();
  row_number_ = row_count();
  at_end_ = false;
  found_ = false;
  current_ = appended_;
  // Set although nothing has been filled in yet: write_back returns early without it and would
  // leave appended_ pointing at the slot after the pointer has moved on.
  row_changed_ = true;
}

void Table::append_rows_taking(std::string& rows) {
  // Nothing to append leaves even the pointer where it was.
  if (rows.empty()) return;
  write_back();
  appended_ = nullptr;
  // Before the write: rows that went in part way are cut off at the close.
  header_stale_ = true;
  window_.append_rows_taking(rows);
  index_position_.reset();
  // Comes after the append, since the end position is worked out from the row count that now
  // includes the new rows.
  enter_end();
}

// Needs a controlling index. Without a match the index's size is passed on, which enter_entry
// takes as the end position.
bool Table::seek(std::string_view search_text) {
  write_back();
  std::optional<std::int64_t> position = controlling().seek(search_text);
  enter_entry(position ? *position : controlling().size());
  // Set after the move, because enter_end clears it.
  found_ = position.has_value();
  return found_;
}

// A row read from the file is copied before its first change.
char* Table::change_stored_row() {
  // The null result tells the caller that there is no row to write to; write_memo and
  // write_memo_block then do nothing.
  if (at_end_) return nullptr;
  // After a write_back the current row may still be the one in row_; copying is needed only when
  // its bytes lie elsewhere.
  if (!row_changed_ && current_ != row_.data()) std::memcpy(row_.data(), current_, row_.size());
  row_changed_ = true;
  current_ = row_.data();
  return row_.data();
}

// --- Memo fields -------------------------------------------------------------

std::string Table::memo_text_of(const char* row_bytes, const dbf::FieldLayout& field) {
  // Works on the bytes it is given and not on the current row, so that packing can use it for rows
  // it reads from the file itself.
  bool malformed = false;
  std::optional<std::uint32_t> block =
      memo_block(std::string_view(row_bytes + field.offset, static_cast<std::size_t>(field.width)), malformed);
  if (malformed) fail_corruption(file_name(), "memo field " + field.name + " holds no block number");
  if (!block || !memo_.is_open()) return {};
  return memo_.read_text(*block);
}

std::string Table::read_memo(const dbf::FieldLayout& field) {
  if (at_end_) return {};
  return memo_text_of(current_, field);
}

void Table::write_memo(const dbf::FieldLayout& field, std::string_view text) {
  char* bytes = change_row();
  if (bytes == nullptr) return;
  // An empty text takes no block in the memo file: a blank field already reads back as empty.
  if (text.empty() || !memo_.is_open()) {
    std::memset(bytes + field.offset, ' ', static_cast<std::size_t>(field.width));
    return;
  }
  // The block of an earlier text is not touched here. Texts that no kept row points to are left
  // behind when the table is packed.
  put_block_number(bytes + field.offset, memo_.store_text(text));
}

std::optional<std::uint32_t> Table::store_memo_blocks(MemoBlocks& blocks) {
  if (!memo_.is_open()) {
    // Emptied here too, so the caller can refill it whether or not the table has a memo file.
    blocks.clear();
    return std::nullopt;
  }
  return memo_.store_blocks(blocks);
}

void Table::write_memo_block(const dbf::FieldLayout& field, std::optional<std::uint32_t> block) {
  char* bytes = change_row();
  if (bytes == nullptr) return;
  if (!block || !memo_.is_open()) {
    std::memset(bytes + field.offset, ' ', static_cast<std::size_t>(field.width));
    return;
  }
  // The number is stored as given, without a look into the memo file, so it must be one based on
  // what store_memo_blocks returned.
  put_block_number(bytes + field.offset, *block);
}

// --- Whole table -------------------------------------------------------------

void Table::visit_rows(const RowVisitor& visit) {
  // The pending change must be in the window, or the visitor would see the old bytes of the
  // current row.
  write_back();
  // Taken once, so rows appended during the visit are not visited.
  std::int64_t count = row_count();
  for (std::int64_t n = 1; n <= count; ++n) visit(n, window_.row(n));
  // The window has moved under the current row.
  if (!at_end_ && current_ != row_.data()) current_ = window_.row(row_number_);
}

// The source holds a pointer to this table and reads the rows when it is called, so it must not
// outlive the table.
RowSource Table::row_source() {
  return [this](const RowVisitor& visit) { visit_rows(visit); };
}

bool Table::write_header(std::int64_t count) {
  std::string header = dbf::encode_file_header(version_, dbf::today(), static_cast<std::uint32_t>(count),
                                               static_cast<std::uint16_t>(header_length_),
                                               static_cast<std::uint16_t>(row_length_), reserved_);
  // With a header of 161 bytes and 3 rows of 40, the rows end at 161 + 120 = 281; the end byte
  // goes there and the file is cut to 282 bytes.
  std::int64_t end = header_length_ + count * row_length_;
  const char end_byte = dbf::end_byte;
  // Stops at the first step that fails. The cut removes whatever lies behind the counted rows,
  // such as rows dropped by a pack or written in part.
  return file_.write_at(header, 0) && file_.write_at(&end_byte, 1, end) && file_.truncate(end + 1);
}

// One pass drops the deleted rows and, when there is a memo file, gathers the texts of the kept
// ones in a fresh file that then takes its place. It reads the table file directly, so the window
// must have been flushed before. Indexes and the row pointer are left for pack to put right.
void Table::rebuild_memo_and_compact() {
  const std::int64_t count = row_count();
  std::vector<const dbf::FieldLayout*> memo_fields;
  for (const dbf::FieldLayout& field : fields_) {
    if (field.type == 'M') memo_fields.push_back(&field);
  }
  const bool memo = memo_.is_open() && !memo_fields.empty();
  const std::string memo_name = memo_.is_open() ? memo_.name() : std::string();
  const std::string fresh_name = memo_name + ".tmp";
  File fresh;
  std::optional<BufferedWriter> fresh_writer;
  if (memo) {
    fresh = create_file_asking_retry(files(), fresh_name, true);
    fresh_writer.emplace(fresh, 0);
    // The next free block is not known yet; this header holds the place and gets its number after
    // the last text.
    fresh_writer->append(dbt::encode_header(1));
  }

  // Kept rows move down in place; the reader is always ahead of the writer.
  constexpr std::size_t output_block = 1 << 20;
  BufferedReader reader(file_, header_length_, header_length_ + count * row_length_);
  std::string output;
  std::int64_t output_offset = header_length_;
  auto write_output = [&] {
    if (output.empty()) return;
    if (!file_.write_at(output, output_offset)) fail_write(file_);
    output_offset += static_cast<std::int64_t>(output.size());
    output.clear();
  };
  std::string row(static_cast<std::size_t>(row_length_), ' ');
  std::int64_t kept = 0;
  for (std::int64_t n = 1; n <= count; ++n) {
    std::size_t filled = 0;
    // A row may lie across two blocks of the reader, so it is put together from pieces.
    while (filled < row.size()) {
      std::string_view bytes = reader.peek();
      // No bytes before the row is full means that the read failed or the file is shorter than its
      // row count says.
      if (bytes.empty()) fail_read(file_name());
      std::size_t take = std::min(bytes.size(), row.size() - filled);
      std::memcpy(row.data() + filled, bytes.data(), take);
      reader.consume(take);
      filled += take;
    }
    // Skipped before the memo fields are looked at, so the texts of deleted rows do not reach the
    // fresh file.
    if (row[0] == dbf::deleted_mark) continue;
    bool changed = false;
    if (memo) {
      for (const dbf::FieldLayout* field : memo_fields) {
        std::string text = memo_text_of(row.data(), *field);
        if (text.empty()) continue;
        std::int64_t at = fresh_writer->offset();
        // Texts start on block boundaries, so the offset is rounded up: with blocks of 512 bytes,
        // offset 1000 gives (1000 + 511) / 512 = 2, and 24 zero bytes fill up to 1024.
        std::int64_t block = (at + dbt::block_size - 1) / dbt::block_size;
        fresh_writer->append(std::string(static_cast<std::size_t>(block * dbt::block_size - at), '\0'));
        fresh_writer->append(text);
        fresh_writer->append_byte(dbt::text_end);
        char digits[dbf::memo_field_width];
        put_block_number(digits, static_cast<std::uint32_t>(block));
        // A text that lands on its old block number leaves the row unchanged, which spares writing
        // it.
        if (std::memcmp(row.data() + field->offset, digits, sizeof digits) != 0) {
          std::memcpy(row.data() + field->offset, digits, sizeof digits);
          changed = true;
        }
      }
    }
    ++kept;
    if (kept == n && !changed) {
      // Nothing dropped before it and nothing changed: the row stays as it is.
      write_output();
      // The queued rows are written as one run of adjacent bytes, so a row left in place ends the
      // run and the next one starts behind it.
      output_offset = header_length_ + kept * row_length_;
      continue;
    }
    // The first row of a run decides where it goes: the third kept row belongs two row lengths
    // after the header.
    if (output.empty()) output_offset = header_length_ + (kept - 1) * row_length_;
    output += row;
    if (output.size() >= output_block) write_output();
  }
  write_output();

  if (memo) {
    std::int64_t end = fresh_writer->offset();
    // Rounded up like the texts: with blocks of 512 bytes, an end at 1300 makes block 3 the next
    // free one.
    std::uint32_t next_free = static_cast<std::uint32_t>((end + dbt::block_size - 1) / dbt::block_size);
    // The flush comes first, since the placeholder header may still be in the writer's buffer and
    // would overwrite the number. Just the first 4 bytes, which hold it, are replaced.
    if (!fresh_writer->flush() || !fresh.write_at(dbt::encode_header(next_free).data(), 4, 0) || !fresh.truncate(end)) {
      fail_write(fresh);
    }
    if (!fresh.close()) fail_write(fresh);
    memo_.close_quietly();
    // Cleared so that a failure that sets no error number is not reported with one from an earlier
    // call.
    errno = 0;
    if (!files().rename(fresh_name, memo_name)) fail_write(memo_name, errno);
    memo_ = MemoFile::attach(open_file_asking_retry(files(), memo_name, true, exclusive_));
  }

  // When no row was dropped the file keeps its length, and the header waits for the close if it is
  // stale.
  if (kept != count) {
    if (!write_header(kept)) fail_write(file_);
    header_stale_ = false;
  }
  // The window's rows may have moved in the file, so it starts again with the new count. Until the
  // next move current_ may still point at old bytes.
  window_.reset(kept);
}

// Each open index is rebuilt and saved, not just the controlling one, because packing gives rows
// new numbers.
void Table::rebuild_indexes() {
  for (Index& index : indexes_) {
    index.rebuild(row_source(), row_count());
    index.save(files());
  }
}

void Table::pack() {
  write_back();
  // The compaction reads the file and not the window, so queued rows must be written first.
  window_.flush();
  rebuild_memo_and_compact();
  rebuild_indexes();
  // The old row number may now belong to another row or to none, so the pointer starts afresh.
  go_top();
}

void Table::remove_all_rows() {
  write_back();
  window_.flush();
  if (row_count() != 0) {
    // A count of 0 cuts the file to its header and the end byte.
    if (!write_header(0)) fail_write(file_);
    header_stale_ = false;
  }
  window_.reset(0);
  if (memo_.is_open()) {
    // Queued texts must be out before the file is cut, or they could be written behind the new
    // end.
    memo_.flush();
    std::string name = memo_.name();
    // memo_ still has the file open, so this second handle does not ask for exclusive use.
    File memo_file = open_file_asking_retry(files(), name, true, false);
    std::string header = dbt::encode_header(1);
    if (!memo_file.write_at(header, 0) || !memo_file.truncate(dbt::block_size)) fail_write(memo_file);
    memo_file.close();
    memo_.close_quietly();
    // Attached anew, so that nothing memo_ knew of the file before the cut is carried on.
    memo_ = MemoFile::attach(open_file_asking_retry(files(), name, true, exclusive_));
  }
  rebuild_indexes();
  go_top();
}

// --- Indexes -------------------------------------------------------------------

void Table::create_index(const std::string& file_name, const std::string& expression, const KeyExpression& key,
                         int field_position, bool unique) {
  write_back();
  const dbf::FieldLayout& field = fields_[static_cast<std::size_t>(field_position - 1)];
  // A longer field is indexed by its first max_key_length bytes.
  int key_length = std::min(field.width, max_key_length);
  // Refused before clear_indexes, so a bad key leaves the open indexes as they were.
  if (key_length == 0 || field.type == 'M') fail_and_stop(FailureKind::argument, file_name, "key " + expression);
  clear_indexes();
  indexes_.push_back(
      Index::build(file_name, expression, key.upper, field.offset, key_length, unique, row_source(), row_count()));
  indexes_.back().save(files());
  // Must be set before go_top, which otherwise goes to the first physical row.
  controlling_ = 0;
  go_top();
}

void Table::open_index(const std::string& file_name) {
  write_back();
  Index index = Index::load(files(), file_name, row_count());
  KeyExpression key = parse_key_expression(index.expression());
  // The field's offset is looked up in this table by the name in the key expression, then given to
  // the index.
  int position = field_position(stored_field_name(key.field_name));
  if (position == 0) fail_corruption(file_name, "index key names no field");
  const dbf::FieldLayout& field = fields_[static_cast<std::size_t>(position - 1)];
  // An index built for a different width of the field would compare keys of the wrong length, so
  // it is refused.
  if (std::min(field.width, max_key_length) != index.key_length()) fail_corruption(file_name, "index key length");
  index.set_field_offset(field.offset);
  // Added after all checks, so a refused file changes nothing in the open indexes.
  indexes_.push_back(std::move(index));
  if (controlling_ < 0) {
    controlling_ = static_cast<int>(indexes_.size() - 1);
    go_top();
  }
}

void Table::clear_indexes() {
  write_back();
  indexes_.clear();
  controlling_ = -1;
  // The current row stays, but its place in an index no longer means anything.
  index_position_.reset();
}

// --- Closing -------------------------------------------------------------------

void Table::close() {
  // A second close does nothing.
  if (!file_.is_open()) return;
  // The header is written last; its block may have left the memory since the
  // rows after it went out, and ext4 reads a block back before a part of it
  // is written. Asked for now, it comes in while the queued rows settle.
  file_.will_read(0, header_length_);
  write_back();
  // Waits for the rows to be in the file: the header must not count lost ones.
  if (!window_.flush_quietly()) fail_write(file_);
  memo_.close();
  // Rows changed in place alter neither the count nor the file's length, so they do not make the
  // header stale.
  if (header_stale_) {
    if (!write_header(row_count())) fail_write(file_);
    header_stale_ = false;
  }
  indexes_.clear();
  controlling_ = -1;
  if (!file_.close()) fail_write(file_);
}

// Goes on after each failure, so that one lost part does not keep the rest from being written, and
// tells at the end whether everything went out.
bool Table::close_quietly() noexcept {
  if (!file_.is_open()) return true;
  bool complete = true;
  if (row_changed_ && !at_end_) {
    try {
      write_back();
    } catch (...) {
      complete = false;
    }
  }
  // Dropped even when the write back failed, so nothing later takes the row for pending.
  row_changed_ = false;
  appended_ = nullptr;
  if (!window_.flush_quietly()) complete = false;
  try {
    if (!memo_.close_quietly()) complete = false;
  } catch (...) {
    complete = false;
  }
  // The header may count just the rows that reached the file: with 100 rows in memory and 98
  // written, it says 98 and the file is cut behind row 98.
  std::int64_t on_disk = window_.rows_on_disk();
  if (header_stale_ || on_disk != row_count()) {
    try {
      if (!write_header(on_disk)) complete = false;
    } catch (...) {  // no memory left for the header's bytes
      complete = false;
    }
    header_stale_ = false;
  }
  indexes_.clear();
  controlling_ = -1;
  if (!file_.close()) complete = false;
  return complete;
}

}  // namespace wosnet
