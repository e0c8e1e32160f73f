// Rows laid out away from the table (row_layout.h) and appended all at
// once: the same bytes as field writes, in order with rows appended one by
// one, and a valid table after a full disk.
#include <gtest/gtest.h>

#include "table/row_layout.h"
#include "table_test_support.h"

namespace wosnet::testing {
namespace {

// Row length 1 + 8 + 5 + 20 = 34; header 32 + 3 * 32 + 2 = 130.
TableHandle make_small_table(FileSystem& files) {
  return make_table(files, "t", {{"nr", "C", 8, 0}, {"year", "N", 5, 0}, {"title", "C", 20, 0}});
}

std::string lay_out(const RowLayout& layout, std::string& rows, std::string_view nr, std::int64_t year,
                    std::string_view title) {
  char* row = layout.add_blank_row(rows);
  layout.put_text(row, FieldRef{1}, nr);
  EXPECT_TRUE(layout.put_number(row, FieldRef{2}, integer_number(year)));
  layout.put_text(row, FieldRef{3}, title);
  return std::string(row, layout.row_length());
}

TEST(StoredRows, LaidOutRowsGoInAfterAndBeforeRowsAppendedOneByOne) {
  ScratchFolder scratch;
  TableHandle t = make_small_table(operating_system_files());
  const RowLayout layout = RowLayout::of(t);
  ASSERT_EQ(layout.row_length(), 34u);

  t.append_row();
  t.write_field("nr", "first");
  // Many windows' worth (handed to the background writer), then a few rows
  // (written at once), then one more appended as usual.
  std::string many;
  for (int i = 1; i <= 20000; ++i) lay_out(layout, many, "m" + std::to_string(i), 1900 + i % 100, "many");
  t.append_stored_rows(many);
  EXPECT_TRUE(t.at_end());
  std::string few;
  const std::string few_row = lay_out(layout, few, "f1", 2024, "a title longer than its field");
  t.append_stored_rows(few);
  t.append_row();
  t.write_field("nr", "last");
  t.close();

  const std::string bytes = read_bytes("t.dbf");
  const std::size_t rows = 1 + 20000 + 1 + 1;
  ASSERT_EQ(bytes.size(), 130 + rows * 34 + 1);
  EXPECT_EQ(u32_at(bytes, 4), rows);
  EXPECT_EQ(few_row, " f1       2024a title longer than ");
  EXPECT_EQ(bytes.substr(130, 34), " first                            ");
  EXPECT_EQ(bytes.substr(130 + 34, 34), " m1       1901many                ");
  EXPECT_EQ(bytes.substr(130 + 20000 * 34, 34), " m20000   1900many                ");
  EXPECT_EQ(bytes.substr(130 + 20001 * 34, 34), few_row);
  EXPECT_EQ(bytes.substr(130 + 20002 * 34, 34), " last                             ");
  EXPECT_EQ(bytes.back(), '\x1A');
}

TEST(StoredRows, LaidOutFieldsHoldWhatFieldWritesStore) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"text", "C", 6, 0}, {"count", "N", 4, 0}, {"ratio", "N", 8, 3}});
  const RowLayout layout = RowLayout::of(t);
  struct Case {
    std::string text;
    Number number;
    bool fits;
  };
  const std::vector<Case> cases = {
      {"", integer_number(0), true},
      {"abcdefgh", integer_number(-12), true},
      {"ab", float_number(2.5, 10, 1), true},
      {"wide", integer_number(123456), false},
  };
  for (const Case& item : cases) {
    SCOPED_TRACE(item.text);
    t.append_row();
    t.write_field("text", item.text);
    FailureRecorder recorder(FailureChoice::go_on);
    t.write_field("count", item.number);
    t.write_field("ratio", item.number);
    EXPECT_EQ(recorder.failures.size(), item.fits ? 0u : 2u);

    std::string rows;
    char* row = layout.add_blank_row(rows);
    layout.put_text(row, FieldRef{1}, item.text);
    EXPECT_EQ(layout.put_number(row, FieldRef{2}, item.number), item.fits);
    EXPECT_EQ(layout.put_number(row, FieldRef{3}, item.number), item.fits);
    EXPECT_EQ(rows, t.stored_row());
  }
  t.close();
}

TEST(StoredRows, QuietCloseAfterAFullDiskKeepsTheRowsBeforeTheLostWrite) {
  ScratchFolder scratch;
  FullDisk disk("t.dbf", 1 << 30);  // outlives the table opened through it
  FailureRecorder recorder(FailureChoice::stop);
  TableHandle t = make_small_table(disk);
  const RowLayout layout = RowLayout::of(t);
  disk.set_budget(130 + 500 * 34 + 10);  // room for 500 whole rows and part of one
  // 300 rows go in; 3000 rows, queued, go in part way; the next rows find
  // the loss and stop the run.
  try {
    for (const int count : {300, 3000, 1000}) {
      std::string rows;
      for (int i = 1; i <= count; ++i) lay_out(layout, rows, std::to_string(i), 2000, "x");
      t.append_stored_rows(rows);
    }
  } catch (const RunStopped&) {
  }
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Write error");
  EXPECT_EQ(recorder.failures[0].subject, "t.dbf");

  disk.set_budget(1 << 30);  // room again for the header
  t.close_quietly();
  const std::string bytes = read_bytes("t.dbf");
  ASSERT_EQ(u32_at(bytes, 4), 300u);
  EXPECT_EQ(bytes.size(), 130 + 300 * 34 + 1);
  EXPECT_EQ(bytes.substr(130 + 299 * 34, 14), " 300      2000");
  EXPECT_EQ(bytes.back(), '\x1A');
}

}  // namespace
}  // namespace wosnet::testing
