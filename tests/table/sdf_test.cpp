// SDF text export and import.
#include <gtest/gtest.h>

#include <cerrno>
#include <system_error>

#include "support/failing_reads.h"
#include "table_test_support.h"

namespace wosnet::testing {
namespace {

std::vector<std::vector<std::string>> all_rows(TableHandle& t) {
  std::vector<std::vector<std::string>> rows;
  for (t.go_top(); !t.at_end(); t.skip_rows(1)) {
    std::vector<std::string> row;
    for (int field = 1; field <= t.field_count(); ++field) row.push_back(t.read_text(FieldRef{field}));
    rows.push_back(row);
  }
  return rows;
}

using FieldRows = std::vector<std::vector<std::string>>;

TEST(SdfExport, UniqueIndexOrderWithEndByte) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "cs1", {{"country", "C", 80, 0}, {"n", "N", 4, 0}});
  append_texts(t, {"Paris, France", "Bonn, Germany", "Paris, France", "Lyon, France"});
  t.create_index("country", "country", IndexKeys::unique);
  t.export_sdf("words.txt", {"country"});
  EXPECT_TRUE(t.at_end());
  auto line = [](const std::string& text) { return text + std::string(80 - text.size(), ' ') + "\r\n"; };
  std::string expected = line("Bonn, Germany") + line("Lyon, France") + line("Paris, France") + "\x1A";
  std::string bytes = read_bytes("words.txt");
  EXPECT_EQ(bytes.size(), 247u);
  EXPECT_EQ(bytes, expected);
}

TEST(SdfExport, AllFieldsNumbersRewrittenMarkedRowsIncluded) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"a", "C", 3, 0}, {"n", "N", 5, 2}, {"ab", "M", 10, 0}});
  t.append_row();
  t.write_field("a", "x");
  t.write_field("n", float_number(1.5, 2, 2));
  t.write_field("ab", "memo text");
  t.append_row();  // blank number reads as 0
  t.mark_deleted();
  t.export_sdf("out", {});
  EXPECT_EQ(read_bytes("out.txt"), "x   1.50          \r\n    0.00          \r\n\x1A");
}

TEST(SdfExport, MissingNamesAreLeftOutAndEmptyTableGivesAnEmptyFile) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"a", "C", 2, 0}, {"b", "C", 2, 0}});
  t.export_sdf("empty.txt", {"b", "a"});
  EXPECT_EQ(read_bytes("empty.txt"), "");
  t.append_row();
  t.write_field("a", "12");
  t.write_field("b", "34");
  t.export_sdf("some.txt", {" b", "nothing", "A"});
  EXPECT_EQ(read_bytes("some.txt"), "3412\r\n\x1A");
}

TEST(SdfImport, LinesFillFieldsByWidth) {
  struct Case {
    const char* what;
    std::string text;
    FieldRows rows;
  };
  const std::vector<Case> cases = {
      {"example", "AB xyz\r\n\r\nPT header text\r\n",
       {{"AB ", "xyz  "}, {"   ", "     "}, {"PT ", "heade"}}},
      {"last line without CR LF", "abc\r\ndefgh", {{"abc", "     "}, {"def", "gh   "}}},
      {"end byte after the last line", "abc\r\n\x1A", {{"abc", "     "}}},
      {"end byte alone", "\x1A", {}},
      {"empty file", "", {}},
      {"end byte inside a line", "a\x1A" "b\r\nc", {{"a\x1A" "b", "     "}, {"c  ", "     "}}},
      {"lone LF and CR stay in the line", "a\nb\rc\r\n", {{"a\nb", "\rc   "}}},
      {"exactly the row width", "12345678\r\n", {{"123", "45678"}}},
      {"longer than the row", "123456789XYZ\r\nnext\r\n", {{"123", "45678"}, {"nex", "t    "}}},
      {"two CR LF pairs in the middle", "a\r\n\r\nb\r\n", {{"a  ", "     "}, {"   ", "     "}, {"b  ", "     "}}},
      {"CR at the very end", "ab\r", {{"ab\r", "     "}}},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    FileSystem& files = operating_system_files();
    SCOPED_TRACE(c.what);
    TableHandle t = make_table(files, "data", {{"tag", "C", 3, 0}, {"data", "C", 5, 0}});
    write_bytes("in.txt", c.text);
    t.import_sdf("in.txt");
    EXPECT_EQ(t.row_count(), static_cast<std::int64_t>(c.rows.size()));
    if (!c.rows.empty()) {
      EXPECT_EQ(t.row_number(), t.row_count());
    }
    EXPECT_EQ(all_rows(t), c.rows);
  }
}

TEST(SdfImport, LongLinesAcrossReadBlocks) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "data", {{"data", "C", 213, 0}});
  std::string first(3 << 20, 'a');  // longer than any read block
  first[0] = 'A';
  std::string text = first + "\r\n" + std::string(300, 'b') + "\r\nshort\r\n";
  write_bytes("in.txt", text);
  t.import_sdf("in.txt");
  ASSERT_EQ(t.row_count(), 3);
  t.go_to_row(1);
  EXPECT_EQ(t.read_text("data"), "A" + std::string(212, 'a'));
  t.go_to_row(2);
  EXPECT_EQ(t.read_text("data"), std::string(213, 'b'));
  t.go_to_row(3);
  EXPECT_EQ(t.read_text("data"), "short" + std::string(208, ' '));
}

TEST(SdfImport, CrLfSplitAcrossAReadBlock) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "data", {{"data", "C", 4, 0}});
  std::string text(1 << 20, 'x');
  text[(1 << 20) - 1] = '\r';  // the CR ends one block, its LF starts the next
  text += "\nlast";
  write_bytes("in.txt", text);
  t.import_sdf("in.txt");
  ASSERT_EQ(t.row_count(), 2);
  t.go_to_row(2);
  EXPECT_EQ(t.read_text("data"), "last");
}

TEST(SdfRoundTrip, ExportOfC80IntoC50AndC10) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"label", "C", 80, 0}});
  std::string label;
  for (int i = 0; i < 80; ++i) label += static_cast<char>('0' + i % 10);
  append_texts(t, {label});
  t.export_sdf("temp.txt", {"label"});
  TableHandle words = make_table(files, "words", {{"word", "C", 50, 0}, {"varname", "C", 10, 0}});
  words.import_sdf("temp.txt");
  EXPECT_EQ(all_rows(words), (FieldRows{{label.substr(0, 50), label.substr(50, 10)}}));
}

TEST(SdfImport, MissingFileIsAnOpenFailure) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"a", "C", 2, 0}});
  FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(t.import_sdf("none"), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Open error");
  EXPECT_EQ(recorder.failures[0].subject, "none.txt");
  EXPECT_EQ(recorder.failures[0].detail, "No such file or directory");
  EXPECT_EQ(t.row_count(), 0);
}

// A failed read stops the import with the system's reason.
TEST(SdfImport, FailedReadGivesTheSystemsReason) {
  ScratchFolder scratch;
  std::string text;
  for (int i = 0; i < 50'000; ++i) text += "ab\r\n";
  write_bytes("in.txt", text);
  FailureRecorder recorder(FailureChoice::stop);
  {
    FailingReads failing("in.txt", 70'000);
    TableHandle t = make_table(failing, "t", {{"a", "C", 2, 0}});
    EXPECT_THROW(t.import_sdf("in"), RunStopped);
    t.close_quietly();
  }
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Read error");
  EXPECT_EQ(recorder.failures[0].subject, "in.txt");
  EXPECT_EQ(recorder.failures[0].detail, std::generic_category().message(EIO));
}

TEST(SdfExport, FailedWriteNamesTheTextFile) {
  FullDisk disk("out.txt", 10000);  // outlives the table opened through it
  ScratchFolder scratch;
  TableHandle t = make_table(disk, "t", {{"a", "C", 100, 0}});
  for (int i = 0; i < 30000; ++i) t.append_row();
  FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(t.export_sdf("out.txt", {}), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Write error");
  EXPECT_EQ(recorder.failures[0].subject, "out.txt");
}

}  // namespace
}  // namespace wosnet::testing
