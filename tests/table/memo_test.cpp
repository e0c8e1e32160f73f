// Memo files: block arithmetic, reading back, and the rebuild by pack.
#include <cerrno>
#include <optional>
#include <string>

#include <gtest/gtest.h>

#include "table/memo.h"
#include "table_test_support.h"

namespace wosnet::testing {
namespace {

std::string memo_header(std::uint32_t next_free) {
  std::string bytes(512, '\0');
  for (int i = 0; i < 4; ++i) bytes[static_cast<std::size_t>(i)] = static_cast<char>((next_free >> (8 * i)) & 0xFF);
  bytes[5] = 0x02;  // block size 512
  bytes.replace(8, 7, "Quorvex");
  return bytes;
}

std::string memo_field(const std::string& dbf, int row) {
  std::size_t length = u16_at(dbf, 10);
  return dbf.substr(u16_at(dbf, 8) + length * static_cast<std::size_t>(row - 1) + 1 + 4, 10);
}

class CoreTable : public ::testing::Test {
 protected:
  void SetUp() override { t = make_table(files, "core", {{"nr", "C", 4, 0}, {"ab", "m", 0, 0}}); }
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t;
};

TEST_F(CoreTable, NewMemoFileIsItsHeader) {
  t.close();
  EXPECT_EQ(read_bytes("core.dbt"), memo_header(1));
  EXPECT_EQ(read_bytes("core.dbf")[0], '\x83');
}

TEST_F(CoreTable, BlockArithmetic) {
  struct Case {
    std::vector<std::size_t> sizes;  // texts stored one after another into one row
    std::uint32_t next_free;
    std::size_t file_size;
    std::size_t last_block;  // where the last text starts
  };
  const std::vector<Case> cases = {
      {{100}, 2, 614, 1},
      {{100, 100}, 3, 1126, 2},
      {{512}, 3, 1026, 1},
      {{511}, 2, 1025, 1},       // the second 0x1A is the first byte of block 2
      {{511, 10}, 3, 1036, 2},   // which the next text overwrites
      {{1023}, 3, 1537, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.sizes.size() == 1 ? std::to_string(c.sizes[0]) : "two texts");
    t.close();
    t = make_table(files, "core", {{"nr", "C", 4, 0}, {"ab", "m", 0, 0}});
    t.append_row();
    for (std::size_t size : c.sizes) t.write_field("ab", std::string(size, 't'));
    t.close();
    std::string memo = read_bytes("core.dbt");
    EXPECT_EQ(memo.size(), c.file_size);
    EXPECT_EQ(u32_at(memo, 0), c.next_free);
    EXPECT_EQ(memo_field(read_bytes("core.dbf"), 1), "         " + std::to_string(c.last_block));
    std::size_t last_start = 512 * c.last_block;
    EXPECT_EQ(memo.substr(last_start, c.sizes.back()), std::string(c.sizes.back(), 't'));
    EXPECT_EQ(memo.substr(last_start + c.sizes.back(), 2), "\x1A\x1A");
  }
}

TEST_F(CoreTable, HundredByteTextsAsStored) {
  t.append_row();
  t.write_field("ab", std::string(100, 'a'));
  t.append_row();
  t.write_field("ab", std::string(100, 'b'));
  t.close();
  std::string memo = read_bytes("core.dbt");
  std::string expected = memo_header(3) + std::string(100, 'a') + "\x1A\x1A" + std::string(410, '\0') +
                         std::string(100, 'b') + "\x1A\x1A";
  EXPECT_EQ(memo, expected);
  std::string dbf = read_bytes("core.dbf");
  EXPECT_EQ(memo_field(dbf, 1), "         1");
  EXPECT_EQ(memo_field(dbf, 2), "         2");
}

TEST_F(CoreTable, ReadingBackAndReplacing) {
  t.append_row();
  t.write_field("ab", "first line");
  EXPECT_EQ(t.read_text("ab"), "first line");
  t.write_field("ab", t.read_text("ab") + " second line");
  EXPECT_EQ(std::get<Text>(t.read_field("ab")), "first line second line");
  t.append_row();
  EXPECT_EQ(t.read_text("ab"), "");
  t.write_field("ab", "");
  t.skip_rows(1);
  EXPECT_EQ(t.read_text("ab"), "");  // end position
  t.close();
  std::string memo = read_bytes("core.dbt");
  EXPECT_EQ(memo.substr(512, 10), "first line");  // the old copy stays
  EXPECT_EQ(memo.substr(1024, 22), "first line second line");
  EXPECT_EQ(memo_field(read_bytes("core.dbf"), 2), "          ");
  t = TableHandle::open(files, "core");
  EXPECT_EQ(t.read_text("ab"), "first line second line");
}

TEST_F(CoreTable, EmptyTextLeavesTheFileUnchanged) {
  t.append_row();
  t.write_field("ab", "x");
  t.close();
  std::string before = read_bytes("core.dbt");
  t = TableHandle::open(files, "core");
  t.write_field("ab", "");
  EXPECT_EQ(t.read_text("ab"), "");
  t.close();
  EXPECT_EQ(read_bytes("core.dbt"), before);
}

// A text and its two end bytes where block `block` begins, zeros before it.
void put_stored_text(std::string& file, std::size_t block, const std::string& text) {
  const std::string stored = text + "\x1A\x1A";
  if (file.size() < 512 * block + stored.size()) file.resize(512 * block + stored.size(), '\0');
  file.replace(512 * block, stored.size(), stored);
}

// Texts laid out away from the table land as texts stored one by one would:
// a small buffer among the pending stores, a large one written as it is,
// the blocks of both counted on from the next free one.
TEST_F(CoreTable, TextsLaidOutApartLandAsTextsStoredOneByOne) {
  const std::string a(100, 'a'), b(511, 'b'), c(10, 'c'), d(5, 'd'), e(1, 'e');
  const std::string x(500, 'x');
  t.append_row();
  t.write_field("ab", a);  // block 1

  MemoBlocks few;
  EXPECT_EQ(few.add_text(b), 0u);
  EXPECT_EQ(few.add_text(c), 1u);  // over b's second end byte
  EXPECT_EQ(t.store_memo_blocks(few), std::optional<std::uint32_t>(2));
  EXPECT_TRUE(few.empty());
  t.append_row();
  t.write_memo_block(t.field_ref("ab"), 2 + 1);
  EXPECT_EQ(t.read_text("ab"), c);

  t.append_row();
  t.write_field("ab", d);  // block 4

  MemoBlocks many;  // 300 KB: more than the pending stores take
  for (std::uint32_t i = 0; i < 600; ++i) EXPECT_EQ(many.add_text(x), i);
  EXPECT_EQ(t.store_memo_blocks(many), std::optional<std::uint32_t>(5));
  t.append_row();
  t.write_memo_block(t.field_ref("ab"), 5 + 599);
  t.append_row();
  t.write_field("ab", e);  // block 605
  t.append_row();
  t.write_memo_block(t.field_ref("ab"), std::nullopt);
  t.close();

  std::string expected = memo_header(606);
  put_stored_text(expected, 1, a);
  put_stored_text(expected, 2, b);
  put_stored_text(expected, 3, c);
  put_stored_text(expected, 4, d);
  for (std::size_t block = 5; block <= 604; ++block) put_stored_text(expected, block, x);
  put_stored_text(expected, 605, e);
  EXPECT_EQ(read_bytes("core.dbt"), expected);
  const std::string dbf = read_bytes("core.dbf");
  EXPECT_EQ(memo_field(dbf, 1), "         1");
  EXPECT_EQ(memo_field(dbf, 2), "         3");
  EXPECT_EQ(memo_field(dbf, 3), "         4");
  EXPECT_EQ(memo_field(dbf, 4), "       604");
  EXPECT_EQ(memo_field(dbf, 5), "       605");
  EXPECT_EQ(memo_field(dbf, 6), "          ");
  t = TableHandle::open(files, "core");
  t.go_to_row(4);
  EXPECT_EQ(t.read_text("ab"), x);
}

TEST_F(CoreTable, ManyStoresBeyondTheWriteBuffer) {
  std::string text;
  for (int row = 1; row <= 300; ++row) {
    t.append_row();
    text += std::string(37, static_cast<char>('a' + row % 26));
    t.write_field("ab", text);  // a growing text stored again and again
  }
  t.go_to_row(150);
  EXPECT_EQ(t.read_text("ab"), text.substr(0, 150 * 37));
  t.close();
  t = TableHandle::open(files, "core");
  t.go_to_row(300);
  EXPECT_EQ(t.read_text("ab"), text);
}

TEST_F(CoreTable, PackKeepsOnlyTheTextsOfKeptRows) {
  const char* texts[] = {"alpha", "", "gamma", "delta"};
  for (const char* text : texts) {
    t.append_row();
    t.write_field("ab", "old version");
    t.write_field("ab", text);
  }
  t.go_to_row(1);
  t.mark_deleted();
  t.pack_table();
  EXPECT_EQ(t.row_count(), 3);
  t.close();
  std::string memo = read_bytes("core.dbt");
  // gamma at block 1 and delta at block 2, each followed by one 0x1A.
  std::string expected = memo_header(3) + "gamma\x1A" + std::string(506, '\0') + "delta\x1A";
  EXPECT_EQ(memo, expected);
  std::string dbf = read_bytes("core.dbf");
  EXPECT_EQ(memo_field(dbf, 1), "          ");
  EXPECT_EQ(memo_field(dbf, 2), "         1");
  EXPECT_EQ(memo_field(dbf, 3), "         2");
  t = TableHandle::open(files, "core");
  t.go_to_row(3);
  EXPECT_EQ(t.read_text("ab"), "delta");
  EXPECT_FALSE(file_exists(files, "core.dbt.tmp"));
}

TEST(Memo, MissingMemoFileIsAnOpenFailure) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "core", {{"ab", "M", 10, 0}});
  t.close();
  file_delete(files, "core.dbt");
  FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(t = TableHandle::open(files, "core"), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Open error");
  EXPECT_EQ(recorder.failures[0].subject, "core.dbt");
  EXPECT_FALSE(t.is_open());
}

// A file system on which memo files cannot be made.
class NoMemoFiles : public FileSystem {
 public:
  FileDescriptor create_new(const std::string& name) override {
    if (name.ends_with(".dbt")) {
      errno = EACCES;
      return -1;
    }
    return FileSystem::create_new(name);
  }
};

// The memo file is made before the table file, so that a run stopped between
// the two never leaves a table file whose memo file is missing.
TEST(Memo, TableFileIsMadeOnlyAfterItsMemoFile) {
  ScratchFolder scratch;
  FailureRecorder recorder(FailureChoice::stop);
  {
    NoMemoFiles no_memo_files;
    EXPECT_THROW(make_table(no_memo_files, "core", {{"nr", "C", 4, 0}, {"ab", "M", 10, 0}}), RunStopped);
  }
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Create error");
  EXPECT_EQ(recorder.failures[0].subject, "core.dbt");
  EXPECT_FALSE(file_exists(operating_system_files(), "core.dbf"));
}

}  // namespace
}  // namespace wosnet::testing
