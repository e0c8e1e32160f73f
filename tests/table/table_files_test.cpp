// Table files as written byte for byte, the row pointer, field access and the
// failures of table files.
#include <algorithm>
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "table_test_support.h"

namespace wosnet::testing {
namespace {

std::string today_bytes() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  return {static_cast<char>(local.tm_year), static_cast<char>(local.tm_mon + 1), static_cast<char>(local.tm_mday)};
}

std::string descriptor(std::string name, char type, int byte16, int byte17) {
  std::string bytes(32, '\0');
  bytes.replace(0, name.size(), name);
  bytes[11] = type;
  bytes[16] = static_cast<char>(byte16);
  bytes[17] = static_cast<char>(byte17);
  return bytes;
}

std::string file_header(char version, std::uint32_t rows, int header_length, int row_length) {
  std::string bytes(32, '\0');
  bytes[0] = version;
  bytes.replace(1, 3, today_bytes());
  for (int i = 0; i < 4; ++i) bytes[4 + static_cast<std::size_t>(i)] = static_cast<char>((rows >> (8 * i)) & 0xFF);
  bytes[8] = static_cast<char>(header_length & 0xFF);
  bytes[9] = static_cast<char>(header_length >> 8);
  bytes[10] = static_cast<char>(row_length & 0xFF);
  bytes[11] = static_cast<char>(row_length >> 8);
  return bytes;
}

TEST(TableFile, WordsTableExampleIs282BytesAsDescribed) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "words", {{"word", "C", 50, 0}, {"varname", "C", 10, 0}});
  const char* words[][2] = {{"Paris, France", "v1"}, {"Lyon, France", "v2"}, {"Bonn, Germany", "v3"}};
  for (auto& row : words) {
    t.append_row();
    t.write_field("word", row[0]);
    t.write_field("VARNAME", row[1]);
  }
  t.close();

  std::string expected = file_header(0x03, 3, 98, 61) + descriptor("WORD", 'C', 50, 0) +
                         descriptor("VARNAME", 'C', 10, 0) + std::string("\x0D\x00", 2);
  for (auto& row : words) {
    expected += ' ' + std::string(row[0]) + std::string(50 - std::string(row[0]).size(), ' ') + row[1] +
                std::string(10 - std::string(row[1]).size(), ' ');
  }
  expected += '\x1A';
  std::string bytes = read_bytes("words.dbf");
  ASSERT_EQ(bytes.size(), 282u);
  EXPECT_EQ(bytes, expected);
}

TEST(TableFile, HeaderLayoutCases) {
  struct Case {
    std::vector<FieldSpec> fields;
    std::size_t header_length;
    std::string first_descriptor;
  };
  const std::vector<Case> cases = {
      {{{"data", "c", 210, 0}}, 66, descriptor("DATA", 'C', 210, 0)},
      {{{"fieldn", "C", 254, 0}}, 66, descriptor("FIELDN", 'C', 254, 0)},
      {{{"wide", "C", 44, 1}}, 66, descriptor("WIDE", 'C', 44, 1)},  // width 300
      {{{"v1", "N", 6, 0}, {"v2", "N", 6, 0}}, 98, descriptor("V1", 'N', 6, 0)},
      {{{"cos", "N", 10, 6}}, 66, descriptor("COS", 'N', 10, 6)},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    FileSystem& files = operating_system_files();
    TableHandle t = make_table(files, "t", c.fields);
    t.close();
    std::string bytes = read_bytes("t.dbf");
    SCOPED_TRACE(c.fields[0].name);
    ASSERT_EQ(bytes.size(), c.header_length + 1);  // a new table: header and end byte
    EXPECT_EQ(u16_at(bytes, 8), c.header_length);
    EXPECT_EQ(bytes.substr(32, 32), c.first_descriptor);
    EXPECT_EQ(bytes.substr(bytes.size() - 3), std::string("\x0D\x00\x1A", 3));
    EXPECT_EQ(u32_at(bytes, 4), 0u);
  }
}

TEST(TableFile, CharacterFieldWiderThan255HasItsFullWidth) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"wide", "C", 44, 1}});
  EXPECT_EQ(t.row_count(), 0);
  t.append_row();
  t.write_field("wide", std::string(400, 'x'));
  EXPECT_EQ(t.read_text("wide"), std::string(300, 'x'));
  t.close();
  EXPECT_EQ(u16_at(read_bytes("t.dbf"), 10), 301u);
}

TEST(TableFile, StoredFieldBytes) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t =
      make_table(files, "t", {{"city", "C", 8, 0}, {"short", "C", 254, 0}, {"count", "N", 6, 0}, {"cos", "N", 10, 6}});
  t.append_row();
  t.write_field("city", "Paris");
  t.write_field("short", std::string(300, 'a'));
  t.write_field("count", integer_number(0));
  t.write_field("cos", float_number(0.5, 3, 6));
  t.close();
  std::string bytes = read_bytes("t.dbf");
  std::string row = bytes.substr(u16_at(bytes, 8), u16_at(bytes, 10));
  EXPECT_EQ(row, " Paris   " + std::string(254, 'a') + "     0" + "  0.500000");
}

// The view of a field is its bytes as stored, the same for every type: a
// memo field gives its block number, not its text.
TEST(TableFile, StoredViewsAreTheRowsBytesOfEachField) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"city", "C", 8, 0}, {"count", "N", 6, 0}, {"ab", "M", 10, 0}});
  t.append_row();
  t.write_field("city", "Paris");
  t.write_field("count", integer_number(42));
  t.write_field("ab", "a text");
  t.append_row();
  struct Case {
    std::int64_t row;
    const char* field;
    std::string_view stored;
  };
  const Case cases[] = {{1, "city", "Paris   "}, {1, "count", "    42"}, {1, "ab", "         1"},
                        {2, "city", "        "}, {2, "count", "      "}, {2, "ab", "          "}};
  for (const Case& c : cases) {
    t.go_to_row(c.row);
    EXPECT_EQ(t.read_stored(t.field_ref(c.field)), c.stored) << c.row << " " << c.field;
  }
  t.go_to_row(1);
  EXPECT_EQ(t.read_text("ab"), "a text");
}

TEST(TableFile, NumericReadsCarryTheFieldsAttributes) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"count", "N", 6, 0}, {"cos", "N", 10, 6}});
  t.append_row();
  Number fresh = t.read_number("count");
  EXPECT_FALSE(fresh.is_float);
  EXPECT_EQ(fresh.integer, 0);
  EXPECT_EQ(number_to_text(fresh), "     0");
  t.write_field("count", integer_number(42));
  t.write_field("cos", float_number(0.5, 3, 6));
  Number count = t.read_number("count");
  EXPECT_EQ(count.integer, 42);
  EXPECT_EQ(count.width, 6);
  Number cosine = t.read_number("cos");
  EXPECT_TRUE(cosine.is_float);
  EXPECT_DOUBLE_EQ(cosine.floating, 0.5);
  EXPECT_EQ(cosine.width, 3);
  EXPECT_EQ(cosine.decimals, 6);
  EXPECT_EQ(number_to_text(cosine), "  0.500000");
  EXPECT_EQ(t.read_text("count"), "    42");
}

TEST(TableFile, TooWideNumberStoresAsterisksAndReportsTheField) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  FailureRecorder recorder(FailureChoice::go_on);
  TableHandle t = make_table(files, "t", {{"aunr", "N", 6, 0}, {"nr", "C", 8, 0}});
  t.append_row();
  t.write_field("aunr", integer_number(1234567));
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].kind, FailureKind::data_width);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Data width error");
  EXPECT_EQ(recorder.failures[0].subject, "AUNR");
  EXPECT_TRUE(recorder.failures[0].can_go_on);
  EXPECT_EQ(t.read_text("aunr"), "******");
  t.close();
  std::string bytes = read_bytes("t.dbf");
  EXPECT_EQ(bytes.substr(u16_at(bytes, 8), 7), " ******");
}

TEST(TableFile, WrongKindOfValueIsADataTypeFailure) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  FailureRecorder recorder(FailureChoice::go_on);
  TableHandle t = make_table(files, "t", {{"aunr", "N", 6, 0}, {"nr", "C", 8, 0}});
  t.append_row();
  t.write_field("aunr", "12");
  t.write_field("nr", integer_number(3));
  ASSERT_EQ(recorder.failures.size(), 2u);
  EXPECT_EQ(recorder.failures[0].kind, FailureKind::data_type);
  EXPECT_EQ(recorder.failures[1].subject, "NR");
  EXPECT_EQ(t.read_text("aunr"), "      ");
  EXPECT_EQ(t.read_text("nr"), "        ");
}

TEST(TableFile, FieldNamesResolveWhateverTheirCaseAndLeadingWhiteSpace) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"country", "C", 10, 0}});
  t.append_row();
  t.write_field(" \t\r\ncountry  ", "France");
  EXPECT_EQ(t.read_text("COUNTRY"), "France    ");
  EXPECT_EQ(t.field_name(1), "COUNTRY");
  EXPECT_EQ(t.find_field("Country").position, 1);
  EXPECT_EQ(t.find_field("city").position, 0);
}

TEST(TableFile, UnknownFieldIsReportedWithItsName) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  FailureRecorder recorder(FailureChoice::stop);
  TableHandle t = make_table(files, "t", {{"country", "C", 10, 0}});
  t.append_row();
  EXPECT_THROW(t.write_field("city", "Paris"), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].kind, FailureKind::unknown_field);
  EXPECT_EQ(recorder.failures[0].subject, "CITY");
  EXPECT_TRUE(recorder.failures[0].can_retry);
}

// A handle whose table was closed holds none: it has no fields, and a row
// operation is reported as on an area that holds no table.
TEST(TableFile, ClosedHandleIsReported) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}});
  t.close();
  FailureRecorder recorder(FailureChoice::stop);
  EXPECT_FALSE(t.is_open());
  EXPECT_EQ(t.field_count(), 0);
  EXPECT_THROW(t.append_row(), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Workarea not in use");
}

class FiveRows : public ::testing::Test {
 protected:
  void SetUp() override {
    t = make_table(files, "t", {{"name", "C", 4, 0}, {"n", "N", 3, 0}});
    append_texts(t, {"a", "b", "c", "d", "e"});
    t.close();
    t = TableHandle::open(files, "t");
  }
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t;
};

TEST_F(FiveRows, GoToRowOutsideTheTableGivesTheEndPosition) {
  for (std::int64_t target : {std::int64_t{0}, std::int64_t{10}, std::int64_t{-1}}) {
    t.go_to_row(3);
    t.go_to_row(target);
    EXPECT_TRUE(t.at_end()) << target;
    EXPECT_EQ(t.row_number(), 6) << target;
  }
  t.go_to_row(5);
  EXPECT_FALSE(t.at_end());
  EXPECT_EQ(t.read_text("name"), "e   ");
}

TEST_F(FiveRows, SkippingAtBothEnds) {
  struct Step {
    std::int64_t start;  // row to go to first
    std::int64_t skip;
    std::int64_t row;
    bool end;
  };
  const Step steps[] = {
      {5, 1, 6, true},    // past the last row: the end position
      {6, 1, 6, true},    // and it stays there
      {1, -1, 1, false},  // before the first row: stays on it
      {6, -1, 5, false},  // from the end position back to the last row
      {2, 1, 3, false},
      {3, -1, 2, false},
  };
  for (const Step& step : steps) {
    t.go_to_row(step.start);
    t.skip_rows(step.skip);
    EXPECT_EQ(t.row_number(), step.row) << step.start << " " << step.skip;
    EXPECT_EQ(t.at_end(), step.end) << step.start << " " << step.skip;
  }
  t.go_to_row(5);
  t.skip_rows(1);
  t.skip_rows(1);
  EXPECT_EQ(t.row_number(), 6);
}

TEST_F(FiveRows, TopAndBottom) {
  t.go_bottom();
  EXPECT_EQ(t.row_number(), 5);
  t.go_top();
  EXPECT_EQ(t.row_number(), 1);
  EXPECT_EQ(t.read_text("name"), "a   ");
}

TEST_F(FiveRows, EndPositionReadsBlankAndIgnoresWrites) {
  t.close();
  std::string before = read_bytes("t.dbf");
  t = TableHandle::open(files, "t");
  t.go_bottom();
  t.skip_rows(1);
  ASSERT_TRUE(t.at_end());
  EXPECT_EQ(t.read_text("name"), "    ");
  EXPECT_EQ(t.read_number("n").integer, 0);
  EXPECT_FALSE(t.is_deleted());
  t.write_field("name", "zzzz");
  t.write_field("n", integer_number(7));
  t.mark_deleted();
  EXPECT_EQ(t.read_text("name"), "    ");
  t.close();
  EXPECT_EQ(read_bytes("t.dbf"), before);
}

TEST_F(FiveRows, ChangesReachTheFileWhenThePointerMoves) {
  t.go_to_row(2);
  t.write_field("name", "B");
  t.mark_deleted();
  t.go_to_row(4);
  t.go_to_row(2);
  EXPECT_EQ(t.read_text("name"), "B   ");
  EXPECT_TRUE(t.is_deleted());
  t.close();
  std::string bytes = read_bytes("t.dbf");
  std::size_t row2 = u16_at(bytes, 8) + u16_at(bytes, 10);
  EXPECT_EQ(bytes.substr(row2, 5), "*B   ");
}

TEST(TableFile, AppendingWritesTheHeaderAtClose) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}});
  append_texts(t, {"n1", "n2"});
  t.close();
  std::string bytes = read_bytes("t.dbf");
  ASSERT_EQ(bytes.size(), 66u + 2 * 9 + 1);
  EXPECT_EQ(u32_at(bytes, 4), 2u);
  EXPECT_EQ(bytes.substr(1, 3), today_bytes());
  EXPECT_EQ(bytes.back(), '\x1A');
  EXPECT_EQ(bytes.substr(66, 18), " n1       n2      ");
}

TEST(TableFile, ChangingRowsInPlaceKeepsTheHeaderDate) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}});
  append_texts(t, {"n1", "n2"});
  t.close();
  std::string bytes = read_bytes("t.dbf");
  bytes[1] = 101;  // 2001-02-03
  bytes[2] = 2;
  bytes[3] = 3;
  write_bytes("t.dbf", bytes);
  t = TableHandle::open(files, "t");
  t.write_field("nr", "changed");
  t.skip_rows(1);
  t.close();
  std::string after = read_bytes("t.dbf");
  EXPECT_EQ(after.substr(0, 66), bytes.substr(0, 66));
  EXPECT_EQ(after.substr(67, 8), "changed ");
}

TEST(TableFile, RowCountComesFromTheFileSize) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}});
  append_texts(t, {"n1", "n2", "n3"});
  t.close();
  std::string bytes = read_bytes("t.dbf");
  bytes[4] = 9;  // a wrong count in the header
  write_bytes("t.dbf", bytes);
  t = TableHandle::open(files, "t");
  EXPECT_EQ(t.row_count(), 3);
}

// Several tables open at once, each in a handle of its own; closing them
// lets go of each file.
TEST(TableFile, ClosedHandlesHoldNoTableAndLetGoOfTheirFiles) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  std::vector<TableHandle> tables;
  for (int number : {1, 2, 6}) tables.push_back(make_table(files, "t" + std::to_string(number), {{"nr", "C", 8, 0}}));
  for (TableHandle& table : tables) table.close();
  for (const TableHandle& table : tables) EXPECT_FALSE(table.is_open());
  const TableHandle t = TableHandle::open(files, "t6");  // no longer held
  EXPECT_TRUE(t.is_open());
}

TEST(TableFile, MakingAnotherTableKeepsTheFirstTablesPointer) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "a", {{"nr", "C", 8, 0}});
  append_texts(t, {"1", "2", "3"});
  t.go_to_row(2);
  const TableHandle other = make_table(files, "b", {{"nr", "C", 8, 0}});
  EXPECT_EQ(t.row_number(), 2);
  EXPECT_EQ(t.read_text("nr"), "2       ");
}

TEST(TableFile, SecondOpenOfAHeldTableIsAnOpenFailure) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}});
  FailureRecorder recorder(FailureChoice::stop);
  TableHandle second;
  EXPECT_THROW(second = TableHandle::open(files, "t"), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Open error");
  EXPECT_EQ(recorder.failures[0].subject, "t.dbf");
  EXPECT_EQ(recorder.failures[0].detail, "in use by another program");
  EXPECT_TRUE(recorder.failures[0].can_retry);
  EXPECT_FALSE(second.is_open());
}

TEST(TableFile, RetryRepeatsTheOpen) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "model", {{"nr", "C", 8, 0}});
  append_texts(t, {"x"});
  t.close();
  int calls = 0;
  set_failure_handler([&](const Failure&) {
    ++calls;
    write_bytes("late.dbf", read_bytes("model.dbf"));
    return FailureChoice::retry;
  });
  t = TableHandle::open(files, "late");
  EXPECT_EQ(calls, 1);
  EXPECT_EQ(t.read_text("nr"), "x       ");
}

TEST(TableFile, SharedASecondOpenSucceeds) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}});
  t.close();
  const TableHandle first = TableHandle::open(files, "t", TableAccess::shared);
  TableHandle second = TableHandle::open(files, "t", TableAccess::shared);
  EXPECT_TRUE(second.is_open());
  FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(second.pack_table(), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Exclusive required");
}

TEST(TableFile, TooManyFieldsIsACreateFailure) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  FailureRecorder recorder(FailureChoice::stop);
  std::vector<FieldSpec> fields;
  for (int i = 0; i < 2047; ++i) fields.push_back({"f" + std::to_string(i), "N", 1, 0});
  EXPECT_THROW(make_table(files, "t", fields), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Create error");
  EXPECT_FALSE(file_exists(files, "t.dbf"));
}

// --- Damaged files ---------------------------------------------------------

TEST(TableFile, DamagedFilesAreReportedNotRead) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "good", {{"nr", "C", 8, 0}, {"n", "N", 4, 0}});
  append_texts(t, {"a", "b"});
  t.close();
  const std::string good = read_bytes("good.dbf");
  auto with = [&](std::size_t at, char byte) {
    std::string bytes = good;
    bytes[at] = byte;
    return bytes;
  };
  struct Case {
    const char* what;
    std::string bytes;
  };
  const std::vector<Case> cases = {
      {"version byte", with(0, 0x04)},
      {"empty file", ""},
      {"truncated header", good.substr(0, 20)},
      {"header cut inside the descriptors", good.substr(0, 70)},
      {"header length beyond the file", with(9, 0x40)},
      {"header length too small", with(8, 10)},
      {"row length not matching the fields", with(10, 20)},
      {"row length 0", with(10, 0) + ""},
      {"unknown field type", with(32 + 11, 'Q')},
      {"no terminator", with(96, 'X')},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes("bad.dbf", c.bytes);
    FailureRecorder recorder(FailureChoice::stop);
    TableHandle bad;
    EXPECT_THROW(bad = TableHandle::open(files, "bad"), RunStopped);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].kind, FailureKind::corruption);
    EXPECT_EQ(recorder.failures[0].subject, "bad.dbf");
    EXPECT_FALSE(bad.is_open());
  }
}

TEST(TableFile, MemoPointerThatIsNotANumberIsCorruption) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}, {"ab", "M", 10, 0}});
  t.append_row();
  t.write_field("ab", "text");
  t.close();
  std::string bytes = read_bytes("t.dbf");
  std::size_t field = u16_at(bytes, 8) + 1 + 8;
  bytes.replace(field, 10, "     1x   ");
  write_bytes("t.dbf", bytes);
  t = TableHandle::open(files, "t");
  FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(t.read_text("ab"), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].kind, FailureKind::corruption);
}

// --- A disk that fills up --------------------------------------------------

TEST(TableFile, FailedRowWriteIsAWriteFailureNamingTheFile) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "done", {{"nr", "C", 8, 0}});
  append_texts(t, {"kept"});
  t.close();
  const std::string closed_before = read_bytes("done.dbf");

  FullDisk disk("big.dbf", 1 << 30);  // outlives the table opened through it
  FailureRecorder recorder(FailureChoice::stop);
  TableHandle big = make_table(disk, "big", {{"data", "C", 200, 0}});
  disk.set_budget(100000);
  EXPECT_THROW(append_numbered_rows_and_close(big, 100000), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Write error");
  EXPECT_EQ(recorder.failures[0].subject, "big.dbf");

  // Still no room: closing reports nothing and throws nothing.
  EXPECT_FALSE(big.close_quietly());
  EXPECT_EQ(read_bytes("done.dbf"), closed_before);
}

TEST(TableFile, QuietCloseAfterAWriteFailureLeavesAValidTable) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  FullDisk disk("big.dbf", 1 << 30);  // outlives the table opened through it
  FailureRecorder recorder(FailureChoice::stop);
  TableHandle t = make_table(disk, "big", {{"data", "C", 200, 0}});
  disk.set_budget(50000);
  try {
    for (int i = 0; i < 20000; ++i) {
      t.append_row();
      t.write_field("data", std::to_string(i));
    }
  } catch (const RunStopped&) {
  }
  ASSERT_EQ(recorder.failures.size(), 1u);
  disk.set_budget(1 << 30);  // room again for the header
  t.close_quietly();
  std::string bytes = read_bytes("big.dbf");
  std::uint32_t rows = u32_at(bytes, 4);
  EXPECT_GT(rows, 0u);
  EXPECT_EQ(bytes.size(), 66u + rows * 201u + 1u);
  EXPECT_EQ(bytes.back(), '\x1A');
  t = TableHandle::open(files, "big");
  EXPECT_EQ(t.row_count(), rows);
  t.go_bottom();
  EXPECT_EQ(trim_right(t.read_text("data")), std::to_string(rows - 1));
}

}  // namespace
}  // namespace wosnet::testing

namespace wosnet::testing {
namespace {

// Where the file system gives no maps, every row goes through the window.
class NoMaps : public FileSystem {
 public:
  const char* map_for_reading(FileDescriptor, std::int64_t) override { return nullptr; }
};

void walk_rows_of_a_large_table(FileSystem& files) {
  const int rows = 20000;  // many windows' worth of 101-byte rows
  TableHandle t = make_table(files, "t", {{"nr", "C", 6, 0}, {"pad", "C", 90, 0}, {"n", "N", 4, 0}});
  for (int i = 1; i <= rows; ++i) {
    t.append_row();
    t.write_field("nr", std::to_string(i));
  }
  t.close();
  t = TableHandle::open(files, "t");
  // Forward with changes, backward, jumps.
  for (t.go_top(); !t.at_end(); t.skip_rows(1)) t.write_field("n", integer_number(t.row_number() % 1000));
  std::int64_t expected = rows;
  for (t.go_bottom(); expected >= 1; t.skip_rows(-1), --expected) {
    ASSERT_EQ(trim_right(t.read_text("nr")), std::to_string(expected));
    ASSERT_EQ(t.read_number("n").integer, expected % 1000);
    if (expected == 1) break;
  }
  for (std::int64_t row : {17777, 3, 19999, 10000, 1}) {
    t.go_to_row(row);
    ASSERT_EQ(trim_right(t.read_text("nr")), std::to_string(row));
  }
  // Index order (descending numbers as text) and a pack of every other row.
  t.create_index("n", "n");
  t.go_top();
  EXPECT_EQ(t.read_number("n").integer, 0);
  t.clear_indexes();
  t.for_each_row([&] {
    if (t.row_number() % 2 == 0) t.mark_deleted();
  });
  t.pack_table();
  EXPECT_EQ(t.row_count(), rows / 2);
  t.go_bottom();
  EXPECT_EQ(trim_right(t.read_text("nr")), std::to_string(rows - 1));
  t.append_row();
  t.write_field("nr", "last");
  t.go_to_row(1);
  EXPECT_EQ(trim_right(t.read_text("nr")), "1");
  t.go_bottom();
  EXPECT_EQ(trim_right(t.read_text("nr")), "last");
  t.close();
  std::string bytes = read_bytes("t.dbf");
  EXPECT_EQ(bytes.size(), 130u + (rows / 2 + 1) * 101u + 1);
}

TEST(RowAccess, LargeTableWithMaps) {
  ScratchFolder scratch;
  walk_rows_of_a_large_table(operating_system_files());
}

TEST(RowAccess, LargeTableWithoutMaps) {
  ScratchFolder scratch;
  NoMaps no_maps;
  walk_rows_of_a_large_table(no_maps);
}

// A row's stored bytes, deletion mark first, copied whole into another row;
// nothing happens at the end position, where the row reads as blanks.
TEST(RowAccess, AStoredRowCopiedIntoAnother) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "s", {{"nr", "C", 4, 0}, {"n", "N", 3, 0}});
  t.append_row();
  t.write_field("nr", "ab");
  t.write_field("n", integer_number(7));
  t.mark_deleted();
  const std::string prepared = t.stored_row();
  EXPECT_EQ(prepared, "*ab    7");  // mark, "ab" in 4, 7 in 3
  t.append_row();
  t.put_stored_row(prepared);
  t.write_field("n", integer_number(8));
  EXPECT_EQ(t.stored_row(), "*ab    8");
  t.go_bottom();
  t.skip_rows(1);
  ASSERT_TRUE(t.at_end());
  t.put_stored_row(prepared);
  EXPECT_EQ(t.stored_row(), std::string(8, ' '));
  t.close();

  t = TableHandle::open(files, "s");
  ASSERT_EQ(t.row_count(), 2);
  for (t.go_top(); !t.at_end(); t.skip_rows(1)) {
    EXPECT_TRUE(t.is_deleted());
    EXPECT_EQ(trim_right(t.read_text("nr")), "ab");
    EXPECT_EQ(t.read_number("n").integer, 6 + t.row_number());
  }
  t.close();
}

// An appended row is filled in place: it reads back, takes its deletion mark
// and more changes while it is current, stays blank when nothing is written,
// and is changed like any other row once the pointer has left it.
TEST(RowAccess, AppendedRowsChangeWhileCurrentAndAfter) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "a", {{"nr", "C", 6, 0}, {"pad", "C", 200, 0}, {"n", "N", 4, 0}});
  const int rows = 6000;  // several windows of 211-byte rows
  for (int i = 1; i <= rows; ++i) {
    t.append_row();
    if (i % 3 == 0) continue;
    t.write_field("nr", std::to_string(i));
    ASSERT_EQ(trim_right(t.read_text("nr")), std::to_string(i));
    t.write_field("n", integer_number(i % 1000));
    if (i % 5 == 0) t.mark_deleted();
  }
  t.go_to_row(2);
  t.write_field("nr", "second");
  t.go_to_row(rows - 1);
  t.write_field("pad", "changed after the rows that followed it");
  t.close();

  t = TableHandle::open(files, "a");
  ASSERT_EQ(t.row_count(), rows);
  for (t.go_top(); !t.at_end(); t.skip_rows(1)) {
    const std::int64_t i = t.row_number();
    const std::string nr = i == 2 ? "second" : i % 3 == 0 ? "" : std::to_string(i);
    ASSERT_EQ(trim_right(t.read_text("nr")), nr) << i;
    ASSERT_EQ(t.read_number("n").integer, i % 3 == 0 ? 0 : i % 1000) << i;
    ASSERT_EQ(t.is_deleted(), i % 3 != 0 && i % 5 == 0) << i;
    ASSERT_EQ(trim_right(t.read_text("pad")), i == rows - 1 ? "changed after the rows that followed it" : "") << i;
  }
  t.close();
}

}  // namespace
}  // namespace wosnet::testing

namespace wosnet::testing {
namespace {

// Passes maps through to the operating system, keeping account of how much
// of each file is mapped at once.
class CountedMaps : public FileSystem {
 public:
  const char* map_for_reading(FileDescriptor fd, std::int64_t size) override {
    const char* data = FileSystem::map_for_reading(fd, size);
    if (data != nullptr) {
      ++maps;
      live_bytes += size;
      most_live_bytes = std::max(most_live_bytes, live_bytes);
    }
    return data;
  }
  void unmap(const char* data, std::int64_t size) override {
    if (data != nullptr) live_bytes -= size;
    FileSystem::unmap(data, size);
  }

  int maps = 0;
  std::int64_t live_bytes = 0;
  std::int64_t most_live_bytes = 0;
};

// A table of about 290 MB: more than a table maps for its jumps.
TEST(RowAccess, JumpsAllOverALargeTableMapNoMoreThanABoundedPart) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  std::vector<FieldSpec> fields{{"nr", "C", 6, 0}};
  for (int i = 1; i < 30; ++i) fields.push_back({"f" + std::to_string(i), "C", 254, 0});
  TableHandle t = make_table(files, "wide", fields);
  const std::int64_t rows = 38000;
  for (std::int64_t i = 1; i <= rows; ++i) {
    t.append_row();
    t.write_field("nr", std::to_string(i));
  }
  t.close();

  CountedMaps counted;  // outlives the table opened through it
  TableHandle wide = TableHandle::open(counted, "wide");
  // Jumps in a scattered order reach every part of the file.
  for (std::int64_t step = 0; step < rows; ++step) {
    std::int64_t row = (step * 7919) % rows + 1;
    wide.go_to_row(row);
    ASSERT_EQ(trim_right(wide.read_text("nr")), std::to_string(row));
  }
  EXPECT_LE(counted.most_live_bytes, std::int64_t{256} << 20);
  wide.close();
  EXPECT_EQ(counted.live_bytes, 0);
}

// Rows changed and appended after a region was mapped read back as written.
TEST(RowAccess, JumpsSeeRowsWrittenAfterTheMapWasMade) {
  ScratchFolder scratch;
  CountedMaps counted;
  TableHandle t = make_table(counted, "t", {{"nr", "C", 6, 0}, {"pad", "C", 200, 0}});
  for (int i = 1; i <= 5000; ++i) {
    t.append_row();
    t.write_field("nr", std::to_string(i));
  }
  t.close();
  t = TableHandle::open(counted, "t");
  t.go_to_row(4000);
  t.go_to_row(10);
  t.write_field("nr", "ten");
  for (int i = 5001; i <= 9000; ++i) {
    t.append_row();
    t.write_field("nr", std::to_string(i));
  }
  for (std::int64_t row : {8999, 10, 4000, 9000, 1}) {
    t.go_to_row(row);
    EXPECT_EQ(trim_right(t.read_text("nr")), row == 10 ? "ten" : std::to_string(row));
  }
  EXPECT_GT(counted.maps, 0);
}

}  // namespace
}  // namespace wosnet::testing

namespace wosnet::testing {
namespace {

// Records, per file, the hints to read and the writes that start in the
// first 4 KiB, in the order they come.
class HeaderWrites : public FileSystem {
 public:
  FileDescriptor open_existing(const std::string& name, bool writable) override {
    const FileDescriptor fd = FileSystem::open_existing(name, writable);
    names_[fd] = name;
    return fd;
  }
  FileDescriptor create_new(const std::string& name) override {
    const FileDescriptor fd = FileSystem::create_new(name);
    names_[fd] = name;
    return fd;
  }
  std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) override {
    if (offset < 4096) events.push_back(names_[fd] + " write " + std::to_string(offset));
    return FileSystem::write_at(fd, data, size, offset);
  }
  void will_read(FileDescriptor fd, std::int64_t offset, std::int64_t size) override {
    if (offset == 0) events.push_back(names_[fd] + " asked " + std::to_string(size));
    FileSystem::will_read(fd, offset, size);
  }
  bool writes_in_background() const override { return false; }

  std::vector<std::string> events;

 private:
  std::map<FileDescriptor, std::string> names_;
};

// ext4 reads a block back before a part of it is written: at the close the
// header blocks of the table and of its memo file are asked for before the
// rows and texts settle and the headers go in.
TEST(Closing, TheHeaderBlocksAreAskedForBeforeTheHeadersAreWritten) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}, {"ab", "M", 10, 0}});
  t.close();
  HeaderWrites recorded;  // outlives the table opened through it
  TableHandle reopened = TableHandle::open(recorded, "t");
  for (int i = 0; i < 3; ++i) {
    reopened.append_row();
    reopened.write_field("nr", "n" + std::to_string(i));
    reopened.write_field("ab", std::string(600, 'a'));
  }
  reopened.close();
  const auto at = [&](const std::string& event) {
    return std::find(recorded.events.begin(), recorded.events.end(), event) - recorded.events.begin();
  };
  const auto end = static_cast<std::ptrdiff_t>(recorded.events.size());
  ASSERT_LT(at("t.dbf write 0"), end);
  EXPECT_LT(at("t.dbf asked 98"), at("t.dbf write 0"));
  ASSERT_LT(at("t.dbt write 0"), end);
  EXPECT_LT(at("t.dbt asked 4"), at("t.dbt write 0"));
}

}  // namespace
}  // namespace wosnet::testing
