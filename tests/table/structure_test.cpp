// Structure tables, creation from them, copies, per-row evaluation and packing.
#include <gtest/gtest.h>

#include "table_test_support.h"

namespace wosnet::testing {
namespace {

std::string row_bytes(const std::string& file, int row) {
  std::string bytes = read_bytes(file);
  std::size_t length = u16_at(bytes, 10);
  return bytes.substr(u16_at(bytes, 8) + length * static_cast<std::size_t>(row - 1), length);
}

TEST(Structure, CreateTableFromTheStructureRows) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "au", {{"nr", "c", 8, 0}, {"au", "c", 80, 0}, {"aunr", "n", 4, 0}});
  ASSERT_EQ(t.field_count(), 3);
  EXPECT_EQ(t.field_name(1), "NR");
  EXPECT_EQ(t.field_name(3), "AUNR");
  EXPECT_TRUE(t.at_end());
  t.close();
  std::string bytes = read_bytes("au.dbf");
  EXPECT_EQ(u16_at(bytes, 8), 130u);
  EXPECT_EQ(u16_at(bytes, 10), 93u);
  EXPECT_EQ(bytes[32 + 32 * 2 + 11], 'N');
  EXPECT_EQ(bytes[32 + 32 * 2 + 16], 4);
  EXPECT_EQ(bytes[32 + 32 * 2 + 17], 0);
  t = TableHandle::open(files, "st");  // the structure table was closed, so it can be opened
  EXPECT_EQ(t.row_count(), 3);
}

TEST(Structure, FieldListRules) {
  struct Case {
    FieldSpec row;
    char type;
    int byte16;
    int byte17;
    int row_length;
  };
  const Case cases[] = {
      {{"data", "c", 210, 0}, 'C', 210, 0, 211},
      {{"x", "C", 44, 1}, 'C', 44, 1, 301},
      {{"cos", "N", 10, 6}, 'N', 10, 6, 11},
      {{"ab", "m", 0, 0}, 'M', 10, 0, 11},
      {{"ab", "M", 80, 0}, 'M', 10, 0, 11},
      {{" name", "Character", 5, 0}, 'C', 5, 0, 6},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    FileSystem& files = operating_system_files();
    SCOPED_TRACE(c.row.name);
    TableHandle t = make_table(files, "t", {c.row});
    t.close();
    std::string bytes = read_bytes("t.dbf");
    EXPECT_EQ(bytes[32 + 11], c.type);
    EXPECT_EQ(static_cast<unsigned char>(bytes[32 + 16]), c.byte16);
    EXPECT_EQ(bytes[32 + 17], c.byte17);
    EXPECT_EQ(u16_at(bytes, 10), static_cast<std::uint32_t>(c.row_length));
    EXPECT_EQ(bytes[0], c.type == 'M' ? '\x83' : '\x03');
    EXPECT_EQ(file_exists(files, "t.dbt"), c.type == 'M');
  }
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  const TableHandle t = make_table(files, "t", {{"\tname", "C", 5, 0}, {"longfieldname", "C", 5, 0}});
  EXPECT_EQ(t.field_name(1), "NAME");
  EXPECT_EQ(t.field_name(2), "LONGFIELDN");
}

TEST(Structure, BlankLengthsReadAsZero) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle st = TableHandle::create_structure_table(files, "st");
  st.append_row();
  st.write_field("field_name", "ab");
  st.write_field("field_type", "m");
  st.close();
  TableHandle t = TableHandle::create_from_structure(files, "t", "st");
  EXPECT_EQ(t.field_count(), 1);
  t.close();
  EXPECT_EQ(read_bytes("t.dbf")[32 + 16], 10);
}

TEST(Structure, RowsMarkedDeletedStillDescribeFields) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle st = TableHandle::create_structure_table(files, "st");
  for (const char* name : {"a", "b"}) {
    st.append_row();
    st.write_field("field_name", name);
    st.write_field("field_type", "C");
    st.write_field("field_len", integer_number(3));
    st.mark_deleted();
  }
  st.close();
  const TableHandle t = TableHandle::create_from_structure(files, "t", "st");
  EXPECT_EQ(t.field_count(), 2);
}

TEST(Structure, BadStructureRowsAreArgumentFailures) {
  const FieldSpec cases[] = {{"", "C", 5, 0}, {"x", "D", 8, 0}, {"x", "N", 300, 0}, {"x", " ", 3, 0}};
  for (const FieldSpec& row : cases) {
    ScratchFolder scratch;
    FileSystem& files = operating_system_files();
    FailureRecorder recorder(FailureChoice::stop);
    SCOPED_TRACE(row.name + "/" + row.type);
    TableHandle t;
    EXPECT_THROW(t = make_table(files, "t", {row}), RunStopped);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].kind, FailureKind::argument);
    EXPECT_FALSE(t.is_open());
  }
}

TEST(Structure, CopyStructureExtendedRoundTripsWideFields) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"wide", "C", 44, 1}, {"cos", "N", 10, 6}, {"ab", "M", 10, 0}});
  append_texts(t, {"x", "y"});
  t.go_to_row(2);
  t.copy_structure_extended("ext");
  EXPECT_EQ(t.row_number(), 2);
  EXPECT_EQ(t.read_text("wide").substr(0, 1), "y");
  TableHandle ext = TableHandle::open(files, "ext");
  ASSERT_EQ(ext.row_count(), 3);
  struct Row {
    const char* name;
    const char* type;
    std::int64_t length;
    std::int64_t decimals;
  };
  const Row expected[] = {{"WIDE      ", "C", 44, 1}, {"COS       ", "N", 10, 6}, {"AB        ", "M", 10, 0}};
  for (const Row& row : expected) {
    EXPECT_EQ(ext.read_text("field_name"), row.name);
    EXPECT_EQ(ext.read_text("field_type"), row.type);
    EXPECT_EQ(ext.read_number("field_len").integer, row.length);
    EXPECT_EQ(ext.read_number("field_dec").integer, row.decimals);
    ext.skip_rows(1);
  }
  ext.close();
  TableHandle back = TableHandle::create_from_structure(files, "back", "ext");
  EXPECT_EQ(read_bytes("ext.dbf").size(), 162u + 3 * 18 + 1);
  back.close();
  std::string bytes = read_bytes("back.dbf");
  EXPECT_EQ(u16_at(bytes, 10), 1u + 300 + 10 + 10);
}

TEST(Structure, CopyStructureMakesAnEmptyTableAndLeavesTheCurrentOne) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}, {"ab", "M", 10, 0}});
  append_texts(t, {"1", "2"});
  t.go_to_row(1);
  t.copy_structure("empty");
  EXPECT_EQ(t.row_number(), 1);
  EXPECT_EQ(read_bytes("empty.dbf").size(), 98u + 1);
  EXPECT_EQ(read_bytes("empty.dbt").size(), 512u);
  // The new table is left closed: nothing holds it.
  EXPECT_TRUE(TableHandle::open(files, "empty").is_open());
}

class MarkedRows : public ::testing::Test {
 protected:
  // Rows 1 to 5 with keys b, a, b, a, c; rows 2 and 4 marked deleted.
  void SetUp() override {
    t = make_table(files, "t", {{"key", "C", 4, 0}, {"n", "N", 3, 0}});
    const char* keys[] = {"b", "a", "b", "a", "c"};
    for (int i = 0; i < 5; ++i) {
      t.append_row();
      t.write_field("key", keys[i]);
      t.write_field("n", integer_number(i + 1));
      if (i == 1 || i == 3) t.mark_deleted();
    }
    t.close();
    t = TableHandle::open(files, "t");
  }
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t;
};

TEST_F(MarkedRows, CopyRowsKeepsMarksInPhysicalOrder) {
  t.copy_rows("copy");
  EXPECT_TRUE(t.at_end());
  EXPECT_TRUE(TableHandle::open(files, "copy").is_open());  // left closed
  std::string source = read_bytes("t.dbf");
  std::string copy = read_bytes("copy.dbf");
  EXPECT_EQ(copy.substr(32), source.substr(32));
  EXPECT_EQ(u32_at(copy, 4), 5u);
}

TEST_F(MarkedRows, CopyRowsFollowsTheControllingIndexWithItsMarks) {
  t.create_index("key", "key");
  t.copy_rows("copy");
  const char* expected[] = {"*a     2", "*a     4", " b     1", " b     3", " c     5"};
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(row_bytes("copy.dbf", row), expected[row - 1]) << row;
}

// The action sees each source row right after its copy, in the copy's order.
TEST_F(MarkedRows, CopyRowsWithAnActionVisitsEachSourceRowAfterItsCopy) {
  t.create_index("key", "key");
  std::vector<std::pair<std::int64_t, std::string>> visited;
  t.copy_rows("copy", [&] { visited.emplace_back(t.row_number(), t.read_stored(t.field_ref("key"))); });
  const std::vector<std::pair<std::int64_t, std::string>> in_key_order = {
      {2, "a   "}, {4, "a   "}, {1, "b   "}, {3, "b   "}, {5, "c   "}};
  EXPECT_EQ(visited, in_key_order);
  const char* expected[] = {"*a     2", "*a     4", " b     1", " b     3", " c     5"};
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(row_bytes("copy.dbf", row), expected[row - 1]) << row;
}

// The change rewrites the copy's row only; the source keeps its bytes.
TEST_F(MarkedRows, CopyRowsChangingRewritesEachCopiedRowOnly) {
  const std::string source_before = read_bytes("t.dbf");
  t.copy_rows_changing("copy", [](char* row) { row[1] = static_cast<char>(row[1] - 'a' + 'A'); });
  t.close();
  const char* expected[] = {" B     1", "*A     2", " B     3", "*A     4", " C     5"};
  for (int row = 1; row <= 5; ++row) EXPECT_EQ(row_bytes("copy.dbf", row), expected[row - 1]) << row;
  EXPECT_EQ(read_bytes("t.dbf"), source_before);
}

// A copy stopped by its action keeps every row copied until then.
TEST_F(MarkedRows, ACopyStoppedByItsActionKeepsTheRowsCopiedSoFar) {
  struct Stop {};
  int visited = 0;
  EXPECT_THROW(t.copy_rows("copy",
                         [&] {
                           if (++visited == 3) throw Stop{};
                         }),
               Stop);
  t.close();
  const std::string copy = read_bytes("copy.dbf");
  EXPECT_EQ(u32_at(copy, 4), 3u);
  const char* expected[] = {" b     1", "*a     2", " b     3"};
  for (int row = 1; row <= 3; ++row) EXPECT_EQ(row_bytes("copy.dbf", row), expected[row - 1]) << row;
}

TEST_F(MarkedRows, PackRemovesMarkedRows) {
  t.pack_table();
  EXPECT_EQ(t.row_count(), 3);
  EXPECT_EQ(t.row_number(), 1);
  t.close();
  std::string bytes = read_bytes("t.dbf");
  EXPECT_EQ(u32_at(bytes, 4), 3u);
  EXPECT_EQ(bytes.size(), 98u + 3 * 8 + 1);
  EXPECT_EQ(bytes.substr(98, 24), " b     1 b     3 c     5");
  EXPECT_EQ(bytes.back(), '\x1A');
}

TEST_F(MarkedRows, ForEachRowWithAConditionNoRowMeets) {
  t.close();
  std::string before = read_bytes("t.dbf");
  t = TableHandle::open(files, "t");
  int calls = 0;
  t.for_each_row([&] { ++calls; }, [&] { return trim_right(t.read_text("key")) == "z"; });
  EXPECT_EQ(calls, 0);
  EXPECT_TRUE(t.at_end());
  t.close();
  EXPECT_EQ(read_bytes("t.dbf"), before);
}

TEST_F(MarkedRows, ForEachRowVisitsEveryRowAndMayChangeIt) {
  std::vector<std::int64_t> visited;
  t.for_each_row([&] {
    visited.push_back(t.row_number());
    t.write_field("n", integer_number(t.row_number() * 10));
  });
  EXPECT_EQ(visited, (std::vector<std::int64_t>{1, 2, 3, 4, 5}));
  EXPECT_TRUE(t.at_end());
  t.go_to_row(5);
  EXPECT_EQ(t.read_number("n").integer, 50);
}

TEST_F(MarkedRows, ForEachRowWalksItsOwnTableWhateverTheActionDoesToAnother) {
  TableHandle other = make_table(files, "other", {{"x", "C", 1, 0}});
  int rows = 0;
  t.for_each_row([&] {
    ++rows;
    other.append_row();  // the action may work on another table
  });
  EXPECT_EQ(rows, 5);
  EXPECT_EQ(other.row_count(), 5);
  EXPECT_TRUE(t.at_end());
}

TEST_F(MarkedRows, LocateRowStopsAtTheFirstMatch) {
  t.locate_row([&] { return trim_right(t.read_text("key")) == "a"; });
  EXPECT_TRUE(t.found());
  EXPECT_EQ(t.row_number(), 2);
  t.skip_rows(1);
  EXPECT_EQ(t.row_number(), 3);
  EXPECT_FALSE(t.found());
  t.locate_row([] { return false; });
  EXPECT_FALSE(t.found());
  EXPECT_TRUE(t.at_end());
}

TEST(Pack, WithoutMarkedRowsTheFileStaysByteForByte) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}, {"n", "N", 5, 0}});
  for (int i = 0; i < 20000; ++i) {
    t.append_row();
    t.write_field("nr", "n" + std::to_string(i));
    t.write_field("n", integer_number(i));
  }
  t.close();
  std::string bytes = read_bytes("t.dbf");
  bytes[1] = 100;  // an old date shows any rewrite of the header
  write_bytes("t.dbf", bytes);
  t = TableHandle::open(files, "t");
  t.pack_table();
  t.close();
  EXPECT_EQ(read_bytes("t.dbf"), bytes);
}

TEST(Pack, ManyRowsWithScatteredMarks) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"nr", "C", 8, 0}});
  for (int i = 1; i <= 30000; ++i) {
    t.append_row();
    t.write_field("nr", std::to_string(i));
    if (i % 3 == 0) t.mark_deleted();
  }
  t.pack_table();
  EXPECT_EQ(t.row_count(), 20000);
  std::int64_t expected = 1;
  for (t.go_top(); !t.at_end(); t.skip_rows(1)) {
    if (expected % 3 == 0) ++expected;
    ASSERT_EQ(trim_right(t.read_text("nr")), std::to_string(expected));
    ++expected;
  }
}

TEST(Pack, EmptyTableLeavesHeaderAndMemoHeaderOnly) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "core", {{"nr", "C", 8, 0}, {"ab", "M", 10, 0}});
  for (int i = 0; i < 3; ++i) {
    t.append_row();
    t.write_field("ab", std::string(700, 'a'));
  }
  t.close();
  t = TableHandle::open(files, "core");
  t.for_each_row([&] { t.mark_deleted(); });
  t.pack_table();
  EXPECT_EQ(t.row_count(), 0);
  EXPECT_TRUE(t.at_end());
  t.close();
  EXPECT_EQ(read_bytes("core.dbf").size(), 98u + 1);
  std::string memo = read_bytes("core.dbt");
  ASSERT_EQ(memo.size(), 512u);
  EXPECT_EQ(u32_at(memo, 0), 1u);

  // empty_table gives the same files.
  t = make_table(files, "core2", {{"nr", "C", 8, 0}, {"ab", "M", 10, 0}});
  t.append_row();
  t.write_field("ab", "text");
  t.empty_table();
  EXPECT_EQ(t.row_count(), 0);
  t.close();
  EXPECT_EQ(read_bytes("core2.dbf").substr(4), read_bytes("core.dbf").substr(4));
  EXPECT_EQ(read_bytes("core2.dbt"), memo);
}

}  // namespace
}  // namespace wosnet::testing
