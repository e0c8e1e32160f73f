// Damaged table files found by fuzzing, kept as cases with the reported
// failure they must end in (the corpus in tests/fuzz replays the raw inputs).
#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "table_test_support.h"

namespace wosnet::testing {
namespace {

// A memo header whose next free block lies past the end of the file would
// make the next stored text land terabytes away (and reading the file then
// walks through a sparse file of zeros).
TEST(DamagedFiles, MemoHeaderPastTheEndOfTheFileIsCorruption) {
  ScratchFolder folder;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "m.dbf", {{"NR", "C", 8, 0}, {"AB", "M", 10, 0}});
  t.append_row();
  t.write_field("AB", "a text");
  t.close();
  std::string memo = read_bytes("m.dbt");
  memo[0] = memo[1] = memo[2] = memo[3] = '\xff';
  write_bytes("m.dbt", memo);

  FailureRecorder failures(FailureChoice::stop);
  TableHandle damaged;
  EXPECT_THROW(damaged = TableHandle::open(files, "m.dbf"), RunStopped);
  ASSERT_EQ(failures.failures.size(), 1u);
  EXPECT_EQ(failures.failures[0].kind, FailureKind::corruption);
  EXPECT_EQ(failures.failures[0].subject, "m.dbt");
  EXPECT_FALSE(damaged.is_open());
}

// The next free block just past the last stored text is sound.
TEST(DamagedFiles, MemoHeaderAtTheEndOfTheFileOpens) {
  ScratchFolder folder;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "m.dbf", {{"NR", "C", 8, 0}, {"AB", "M", 10, 0}});
  for (std::size_t length : {10u, 510u, 511u, 512u, 1023u}) {
    t.append_row();
    t.write_field("AB", std::string(length, 'x'));
  }
  t.close();
  t = TableHandle::open(files, "m.dbf");
  t.go_bottom();
  EXPECT_EQ(t.read_text("AB"), std::string(1023, 'x'));
  t.close();
}

}  // namespace
}  // namespace wosnet::testing
