// Plain byte files: results at the edges that the logic relies on.
#include <gtest/gtest.h>

#include "table/memory_file_system.h"
#include "table_test_support.h"

namespace wosnet::testing {
namespace {

TEST(PlainFile, ReadReturnsWhatIsLeftAndKeepsTheRestOfTheBuffer) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  write_bytes("in.txt", std::string(130, 'x'));
  FileHandle handle = file_open(files, "in.txt");
  ASSERT_NE(handle, -1);
  std::string buffer(100, ' ');
  EXPECT_EQ(file_read(handle, buffer, 100), 100);
  buffer.assign(100, ' ');
  EXPECT_EQ(file_read(handle, buffer, 100), 30);
  EXPECT_EQ(buffer, std::string(30, 'x') + std::string(70, ' '));
  buffer.assign(100, '-');
  EXPECT_EQ(file_read(handle, buffer, 100), 0);
  EXPECT_EQ(buffer, std::string(100, '-'));
  EXPECT_TRUE(file_close(handle));
}

TEST(PlainFile, ReadRefusesAShortBufferAndBadHandles) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  write_bytes("in.txt", std::string(300, 'x'));
  FileHandle handle = file_open(files, "in.txt");
  std::string small(10, ' ');
  EXPECT_EQ(file_read(handle, small, 100), 0);
  EXPECT_EQ(small, std::string(10, ' '));
  std::string buffer(50, ' ');
  EXPECT_EQ(file_read(handle, buffer, 50), 50);  // nothing was consumed before
  EXPECT_EQ(file_read(-1, buffer, 50), 0);
  EXPECT_EQ(file_write(-1, "abc"), 0);
  EXPECT_FALSE(file_close(-1));
  EXPECT_EQ(file_write(handle, "abc"), 0);  // opened for reading
  file_close(handle);
  EXPECT_EQ(file_read(handle, buffer, 50), 0);  // closed
}

TEST(PlainFile, ReadingInSmallAndLargeBlocks) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  std::string content;
  for (int i = 0; i < 300000; ++i) content += static_cast<char>('a' + i % 26);
  write_bytes("in.txt", content);
  for (std::int64_t block : {1, 7, 512, 100000}) {
    FileHandle handle = file_open(files, "in.txt");
    std::string all;
    std::string buffer(static_cast<std::size_t>(block), ' ');
    std::int64_t got;
    while ((got = file_read(handle, buffer, block)) > 0) all.append(buffer, 0, static_cast<std::size_t>(got));
    file_close(handle);
    EXPECT_EQ(all, content) << block;
  }
}

TEST(PlainFile, WriteCounts) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  FileHandle handle = file_create(files, "out.txt");
  std::string text(512, 'y');
  EXPECT_EQ(file_write(handle, text, 20), 20);
  EXPECT_EQ(file_write(handle, text, 0), 0);
  EXPECT_EQ(file_write(handle, "ab", 10), 2);
  EXPECT_EQ(file_write(handle, "\r\n\x1A"), 3);
  EXPECT_TRUE(file_close(handle));
  EXPECT_EQ(read_bytes("out.txt"), std::string(20, 'y') + "ab\r\n\x1A");
}

TEST(PlainFile, CreateEmptiesAnExistingFile) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  write_bytes("out.txt", "old contents");
  FileHandle handle = file_create(files, "out.txt");
  EXPECT_EQ(read_bytes("out.txt"), "");
  file_write(handle, "new");
  file_close(handle);
  EXPECT_EQ(read_bytes("out.txt"), "new");
}

TEST(PlainFile, ExistsAndDeleteTakeNamesLiterally) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  write_bytes("a.ntx", "x");
  EXPECT_TRUE(file_exists(files, "a.ntx"));
  EXPECT_FALSE(file_exists(files, "a"));
  EXPECT_FALSE(file_exists(files, "*.ntx"));
  EXPECT_EQ(file_delete(files, "*.ntx"), -1);
  EXPECT_TRUE(file_exists(files, "a.ntx"));
  EXPECT_EQ(file_delete(files, "a.ntx"), 0);
  EXPECT_FALSE(file_exists(files, "a.ntx"));
  EXPECT_EQ(file_delete(files, "a.ntx"), -1);
  std::filesystem::create_directory("folder");
  EXPECT_FALSE(file_exists(files, "folder"));
  EXPECT_EQ(file_open(files, "missing.txt"), -1);
  EXPECT_EQ(file_create(files, "no/such/folder.txt"), -1);
}

TEST(PlainFile, WriteFailureShowsInTheResults) {
  ScratchFolder scratch;
  FullDisk disk("out.txt", 1000);
  FileHandle handle = file_create(disk, "out.txt");
  std::string block(100000, 'z');
  file_write(handle, block);
  EXPECT_EQ(file_write(handle, "more"), 0);
  EXPECT_FALSE(file_close(handle));
}

TEST(PlainFile, ManyHandlesAtOnce) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  std::vector<FileHandle> handles;
  for (int i = 0; i < 20; ++i) {
    handles.push_back(file_create(files, "f" + std::to_string(i)));
    file_write(handles.back(), std::to_string(i));
  }
  for (FileHandle handle : handles) EXPECT_TRUE(file_close(handle));
  EXPECT_EQ(read_bytes("f7"), "7");
  EXPECT_EQ(read_bytes("f19"), "19");
}

// What a stop leaves open goes at the end of the run, with what was
// written, while the file system it was opened through is still there.
TEST(PlainFile, CloseEveryFileClosesWhatAStopLeftOpen) {
  MemoryFileSystem memory;
  const FileHandle written = file_create(memory, "cities.txt");
  memory.put("temp.txt", "kept");
  const FileHandle read = file_open(memory, "temp.txt");
  ASSERT_GE(written, 0);
  ASSERT_GE(read, 0);
  file_write(written, "Leiden, Netherlands\r\n");
  close_every_file();
  EXPECT_EQ(memory.open_count(), 0u);
  EXPECT_EQ(memory.contents("cities.txt"), "Leiden, Netherlands\r\n");
  EXPECT_FALSE(file_close(written));  // no longer open
}

}  // namespace
}  // namespace wosnet::testing
