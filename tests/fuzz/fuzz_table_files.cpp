// Opening and reading arbitrary table (.dbf), memo (.dbt) and index (.ntx)
// bytes, then changing, appending, packing and copying what opened. Damaged
// files must end in a reported failure ("Corruption detected", "Open error",
// ...), never in a crash or a read outside the file's bytes.
//
// Input: a 5-byte head (table length and memo length, 16 bits little-endian
// each, and a byte of switches), then the table bytes, the memo bytes and,
// as the rest, the index bytes.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <variant>

#include "fuzz_folder.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace {

using namespace wosnet;

enum Switch : std::uint8_t {
  kMemoFile = 1,
  kIndexFile = 2,
  kChangeRows = 4,
  kPack = 8,
  kCopy = 16,
};

std::string_view take(std::string_view& input, std::size_t count) {
  const std::string_view part = input.substr(0, std::min(count, input.size()));
  input.remove_prefix(part.size());
  return part;
}

void read_every_row(TableHandle& table) {
  const int fields = table.field_count();
  for (int i = 1; i <= fields; ++i) table.field_name(i);
  for (table.go_top(); !table.at_end(); table.skip_rows(1)) {
    table.is_deleted();
    for (int i = 1; i <= fields; ++i) table.read_field(FieldRef{i});
  }
  table.go_bottom();
  table.skip_rows(-1);
  table.go_to_row(table.row_count() / 2);
  table.go_to_row(table.row_count() + 3);
}

// Stores into every field of the first row a value of its own kind, then
// appends a row and fills it the same way.
void change_rows(TableHandle& table) {
  const int fields = table.field_count();
  auto fill = [&table, fields] {
    for (int i = 1; i <= fields; ++i) {
      Value value = table.read_field(FieldRef{i});
      if (auto* text = std::get_if<Text>(&value)) {
        *text += "x";
      } else {
        auto& number = std::get<Number>(value);
        number = add(number, integer_number(1));
      }
      try {
        table.write_field(FieldRef{i}, value);
      } catch (const RunStopped&) {
        // A data width failure: the field keeps its asterisks; go on with the next.
      }
    }
  };
  table.go_top();
  fill();
  table.mark_deleted();
  table.append_row();
  fill();
}

void read_through_index(TableHandle& table, std::string_view search) {
  table.open_index("t.ntx");
  read_every_row(table);
  table.seek_key(search);
  table.seek_key("");
  table.clear_indexes();
}

template <typename Step>
void attempt(Step step) {
  try {
    step();
  } catch (const RunStopped&) {
    // A reported failure; the next step starts from whatever stayed open.
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  const std::string_view head = take(input, 5);
  if (head.size() < 5) return 0;
  const auto byte = [&head](std::size_t i) { return static_cast<std::uint8_t>(head[i]); };
  const std::size_t table_length = byte(0) | (std::size_t{byte(1)} << 8);
  const std::size_t memo_length = byte(2) | (std::size_t{byte(3)} << 8);
  const std::uint8_t switches = byte(4);
  const std::string_view table_bytes = take(input, table_length);
  const std::string_view memo_bytes = take(input, memo_length);
  const std::string_view index_bytes = input;

  reset_run_state();
  fuzzing::enter_empty_folder();
  fuzzing::write_file("t.dbf", table_bytes);
  if (switches & kMemoFile) fuzzing::write_file("t.dbt", memo_bytes);
  if (switches & kIndexFile) fuzzing::write_file("t.ntx", index_bytes);

  FileSystem& files = operating_system_files();
  attempt([&] {
    TableHandle table = TableHandle::open(files, "t.dbf");
    TableHandle copy;
    read_every_row(table);
    if (switches & kIndexFile) attempt([&] { read_through_index(table, memo_bytes.substr(0, 8)); });
    if (switches & kChangeRows) {
      change_rows(table);
      table.close();
      table = TableHandle::open(files, "t.dbf");
      read_every_row(table);
    }
    if (switches & kPack) {
      attempt([&] { table.pack_table(); });
      read_every_row(table);
    }
    if (switches & kCopy) {
      table.copy_rows("c.dbf");
      copy = TableHandle::open(files, "c.dbf");
      read_every_row(copy);
    }
    table.close();
    copy.close();
  });
  reset_run_state();
  return 0;
}
