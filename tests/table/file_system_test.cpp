// The file interface: outputs are created in the folder itself and always
// as new files (a symbolic link or an earlier file at the name is replaced,
// never written through; a folder, FIFO or device refused without
// waiting), and the file system held in memory behaves as the disk does.
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <iterator>
#include <optional>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "table/memory_file_system.h"
#include "table/program_folder.h"
#include "table_test_support.h"

namespace wosnet::testing {
namespace {

namespace fs = std::filesystem;

bool is_link(const fs::path& path) { return fs::is_symlink(fs::symlink_status(path)); }

TEST(CreatedFiles, ALinkToAFileIsReplacedAndItsTargetKeepsItsBytes) {
  ScratchFolder scratch;
  fs::create_directory("elsewhere");
  write_bytes("elsewhere/thesis.txt", "the user's own text");
  fs::create_symlink("elsewhere/thesis.txt", "out.dbf");
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "out", {{"nr", "C", 4, 0}});
  append_texts(t, {"one"});
  t.close();
  EXPECT_FALSE(is_link("out.dbf"));
  EXPECT_TRUE(fs::is_regular_file("out.dbf"));
  EXPECT_EQ(read_bytes("elsewhere/thesis.txt"), "the user's own text");
}

TEST(CreatedFiles, ADanglingLinkCreatesNothingAtItsTarget) {
  ScratchFolder scratch;
  fs::create_directory("elsewhere");
  fs::create_symlink("elsewhere/new.txt", "out.txt");
  const FileHandle handle = file_create(operating_system_files(), "out.txt");
  ASSERT_GE(handle, 0);
  EXPECT_EQ(file_write(handle, "bytes"), 5);
  EXPECT_TRUE(file_close(handle));
  EXPECT_FALSE(fs::exists("elsewhere/new.txt"));
  EXPECT_EQ(read_bytes("out.txt"), "bytes");
}

TEST(CreatedFiles, AFolderFifoOrDeviceOfThatNameIsRefusedAtOnce) {
  ScratchFolder scratch;
  fs::create_directory("folder.dbf");
  ASSERT_EQ(::mkfifo("fifo.dbf", 0600), 0);
  FileSystem& files = operating_system_files();
  for (const std::string name : {"folder.dbf", "fifo.dbf"}) {
    SCOPED_TRACE(name);
    EXPECT_FALSE(File::create(files, name, true).is_open());
    EXPECT_FALSE(File::open(files, name, true, false).is_open());
    EXPECT_FALSE(File::open(files, name, false, false).is_open());
  }
  if (fs::exists("/dev/null")) {
    // A device reached by a link: the link goes, the device stays untouched.
    fs::create_symlink("/dev/null", "null.dbf");
    EXPECT_TRUE(File::create(files, "null.dbf", true).is_open());
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status("null.dbf")));
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
  }
  EXPECT_TRUE(fs::is_directory("folder.dbf"));
  EXPECT_TRUE(fs::is_fifo("fifo.dbf"));
}

TEST(CreatedFiles, TablesAreNotOpenedForWritingThroughALink) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "real", {{"nr", "C", 4, 0}});
  append_texts(t, {"one"});
  t.close();
  fs::create_symlink("real.dbf", "link.dbf");
  EXPECT_FALSE(File::open(files, "link.dbf", true, false).is_open());
  // Reading through a link stays allowed (data.txt may be one).
  EXPECT_TRUE(File::open(files, "link.dbf", false, false).is_open());
}

// Every kind of file the layer writes, each made anew under the name "out"
// with its extension: a table with its memo file, an index, an SDF text and
// a plain file.
struct MadeFile {
  const char* name;
  void (*make)(FileSystem& files);
};

void make_memo_table(FileSystem& files) {
  TableHandle t = make_table(files, "out", {{"nr", "C", 4, 0}, {"note", "M", 10, 0}});
  append_texts(t, {"one"});
  t.write_field("note", "a memo text");
  t.close();
}

void make_index(FileSystem& files) {
  TableHandle t = make_table(files, "rows", {{"nr", "C", 4, 0}});
  append_texts(t, {"b", "a"});
  t.create_index("out.ntx", "nr");
  t.close();
}

void make_sdf_text(FileSystem& files) {
  TableHandle t = make_table(files, "rows", {{"nr", "C", 4, 0}});
  append_texts(t, {"b", "a"});
  t.export_sdf("out.txt");
  t.close();
}

void make_plain_file(FileSystem& files) {
  const FileHandle handle = file_create(files, "out.prn");
  file_write(handle, "plain bytes");
  file_close(handle);
}

const MadeFile kMadeFiles[] = {{"out.dbf", make_memo_table}, {"out.dbt", make_memo_table},
                               {"out.ntx", make_index},      {"out.txt", make_sdf_text},
                               {"out.prn", make_plain_file}};

// A file is never written over in place: an earlier file of the name goes
// and a new one takes it, so another name of the earlier file (a hard link,
// as a snapshot backup makes) keeps every byte.
TEST(CreatedFiles, AnEarlierFileIsReplacedByANewOneItsOtherNamesKeepTheirBytes) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  for (const MadeFile& made : kMadeFiles) {
    SCOPED_TRACE(made.name);
    write_bytes(made.name, "bytes of an earlier run");
    const std::string backup = std::string("backup-") + made.name;
    fs::create_hard_link(made.name, backup);
    made.make(files);
    EXPECT_EQ(read_bytes(backup), "bytes of an earlier run");
    EXPECT_NE(read_bytes(made.name), "bytes of an earlier run");
    EXPECT_EQ(fs::hard_link_count(made.name), 1u);
  }
}

// What may not be written in place is not replaced either: a file without
// write permission (permission bits do not stop root), and one that another
// open holds locked.
TEST(CreatedFiles, AReadOnlyOrLockedEarlierFileStays) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  if (::geteuid() != 0) {
    write_bytes("read-only.dbf", "kept");
    fs::permissions("read-only.dbf", fs::perms::owner_read);
    errno = 0;
    EXPECT_FALSE(File::create(files, "read-only.dbf", true).is_open());
    EXPECT_EQ(errno, EACCES);
    EXPECT_EQ(read_bytes("read-only.dbf"), "kept");
  }
  MemoryFileSystem memory;
  memory.put("held.dbf", "kept");
  File holder = File::open(memory, "held.dbf", true, true);
  ASSERT_TRUE(holder.is_open());
  errno = 0;
  EXPECT_FALSE(File::create(memory, "held.dbf", false).is_open());
  EXPECT_EQ(errno, EWOULDBLOCK);
  EXPECT_FALSE(file_make_room(memory, "held.dbf"));
  EXPECT_EQ(memory.contents("held.dbf"), "kept");
  holder.close();
  EXPECT_TRUE(file_make_room(memory, "held.dbf"));
  EXPECT_EQ(memory.names(), std::vector<std::string>{});
}

std::size_t open_descriptors() {
  return static_cast<std::size_t>(std::distance(fs::directory_iterator("/proc/self/fd"), fs::directory_iterator()));
}

// A large file is removed at once and its last reference closed later, on a
// thread of its own: whatever the size, the name goes, a link's target stays,
// and no descriptor is left open.
TEST(RemovedFiles, EveryNameGoesAndNoDescriptorStaysOpen) {
  ScratchFolder scratch;
  write_bytes("small.txt", "a few bytes");
  {
    std::FILE* large = std::fopen("large.txt", "wb");
    ASSERT_NE(large, nullptr);
    ASSERT_EQ(::ftruncate(::fileno(large), off_t{200} << 20), 0);  // sparse: no disk space taken
    std::fclose(large);
  }
  write_bytes("target.txt", "kept");
  fs::create_symlink("target.txt", "link.txt");
  const std::size_t before = open_descriptors();
  FileSystem system;
  for (const char* name : {"small.txt", "large.txt", "link.txt"}) {
    SCOPED_TRACE(name);
    EXPECT_TRUE(system.remove(name));
    EXPECT_FALSE(fs::exists(fs::symlink_status(name)));
  }
  EXPECT_FALSE(system.remove("large.txt"));
  EXPECT_EQ(read_bytes("target.txt"), "kept");
  for (int wait = 0; wait < 200 && open_descriptors() > before; ++wait) {
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
  EXPECT_EQ(open_descriptors(), before);
}

// The memory file system, given to every table and file the tests make.
class InMemory : public ::testing::Test {
 protected:
  ScratchFolder scratch_;  // shows any file that reached the disk
  MemoryFileSystem memory_;
};

// A killed run's lock may stay a few milliseconds after the run is gone: a
// lock that is let go within the wait is taken, one held on is reported.
TEST(FileLocks, ALockLetGoWithinTheWaitIsTakenOneHeldOnIsNot) {
  ScratchFolder scratch;
  write_bytes("held.dbf", "rows");
  FileSystem& disk = operating_system_files();
  const int holder = ::open("held.dbf", O_RDWR);
  ASSERT_GE(holder, 0);
  ASSERT_EQ(::flock(holder, LOCK_EX | LOCK_NB), 0);
  std::thread let_go([holder] {
    std::this_thread::sleep_for(std::chrono::milliseconds(100));
    ::close(holder);
  });
  const FileDescriptor waiting = disk.open_existing("held.dbf", true);
  EXPECT_TRUE(disk.lock_exclusive(waiting));
  let_go.join();

  const FileDescriptor second = disk.open_existing("held.dbf", true);
  const auto start = std::chrono::steady_clock::now();
  EXPECT_FALSE(disk.lock_exclusive(second));
  EXPECT_EQ(errno, EWOULDBLOCK);  // read as "in use by another program"
  EXPECT_GE(std::chrono::steady_clock::now() - start, std::chrono::milliseconds(500));
  disk.close(second);
  disk.close(waiting);
}

TEST_F(InMemory, TablesIndexesAndPlainFilesLiveInMemoryOnly) {
  TableHandle t = make_table(memory_, "t", {{"nr", "C", 8, 0}, {"note", "M", 10, 0}});
  append_texts(t, {"b", "a", "c"});
  t.write_field("note", "a memo text");
  t.create_index("t", "nr");
  t.go_top();
  EXPECT_EQ(std::get<Text>(t.read_field("nr")), "a       ");
  t.close();
  const FileHandle handle = file_create(memory_, "plain.txt");
  EXPECT_EQ(file_write(handle, "abc"), 3);
  EXPECT_TRUE(file_close(handle));

  EXPECT_EQ(memory_.names(), (std::vector<std::string>{"plain.txt", "st.dbf", "t.dbf", "t.dbt", "t.ntx"}));
  EXPECT_EQ(memory_.contents("plain.txt"), "abc");
  EXPECT_EQ(memory_.contents("t.dbf")->size(), 32 * 3 + 2 + 3 * 19 + 1);
  EXPECT_EQ(memory_.open_count(), 0u);
  EXPECT_TRUE(fs::is_empty(scratch_.path()));
}

TEST_F(InMemory, AnEarlierFileIsReplacedByANewOneItsOtherNamesKeepTheirBytes) {
  for (const MadeFile& made : kMadeFiles) {
    SCOPED_TRACE(made.name);
    memory_.put(made.name, "bytes of an earlier run");
    const std::string backup = std::string("backup-") + made.name;
    memory_.link(made.name, backup);
    made.make(memory_);
    EXPECT_EQ(memory_.contents(backup), "bytes of an earlier run");
    EXPECT_NE(memory_.contents(made.name), "bytes of an earlier run");
  }
}

TEST_F(InMemory, LocksRemovalAndRenamesBehaveAsOnDisk) {
  memory_.put("a", "12345");
  const FileDescriptor first = memory_.open_existing("a", true);
  const FileDescriptor second = memory_.open_existing("a", false);
  EXPECT_TRUE(memory_.lock_exclusive(first));
  EXPECT_FALSE(memory_.lock_exclusive(second));
  // A removed file stays readable through its open descriptors.
  EXPECT_TRUE(memory_.remove("a"));
  EXPECT_FALSE(memory_.exists("a"));
  char bytes[5] = {};
  EXPECT_EQ(memory_.read_at(second, bytes, 5, 0), 5);
  EXPECT_EQ(std::string(bytes, 5), "12345");
  EXPECT_EQ(memory_.open_existing("a", false), -1);
  EXPECT_EQ(errno, ENOENT);
  // A map shows later writes.
  const char* map = memory_.map_for_reading(first, 5);
  ASSERT_NE(map, nullptr);
  EXPECT_EQ(memory_.write_at(first, "xy", 2, 3), 2);
  EXPECT_EQ(std::string(map, 5), "123xy");
  memory_.unmap(map, 5);
  EXPECT_TRUE(memory_.close(first));
  EXPECT_TRUE(memory_.close(second));

  memory_.put("from", "new");
  memory_.put("to", "old");
  EXPECT_TRUE(memory_.rename("from", "to"));
  EXPECT_EQ(memory_.names(), std::vector<std::string>{"to"});
  EXPECT_EQ(memory_.contents("to"), "new");
}

// What the run's existence check, the join and the phase times ask of a
// file system, the same on disk and in memory: an entry's status (two names
// of one file are one file), a file read in blocks to its end, bytes added
// at the end of a file that is created when missing.
TEST(FileSystemCalls, StatusBlockReadsAndAppendsOnDiskAndInMemory) {
  ScratchFolder scratch;
  MemoryFileSystem memory;
  struct Case {
    const char* name;
    FileSystem& files;
    std::function<void()> link_second_name;
  };
  const std::vector<Case> cases = {
      {"disk", operating_system_files(), [] { fs::create_hard_link("log.txt", "other-name.txt"); }},
      {"memory", memory, [&memory] { memory.link("log.txt", "other-name.txt"); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FileSystem& files = test.files;
    ASSERT_TRUE(files.append("log.txt", "phase\t1.5\n"));
    ASSERT_TRUE(files.append("log.txt", "next\t2\n"));
    ASSERT_TRUE(files.append("other.txt", ""));

    const EntryStatus status = files.status("log.txt");
    EXPECT_EQ(status.kind, EntryStatus::Kind::regular);
    test.link_second_name();
    const EntryStatus second = files.status("other-name.txt");
    EXPECT_EQ(std::pair(second.device, second.inode), std::pair(status.device, status.inode));
    const EntryStatus other = files.status("other.txt");
    EXPECT_NE(std::pair(other.device, other.inode), std::pair(status.device, status.inode));

    const EntryStatus missing = files.status("missing.txt");
    EXPECT_FALSE(missing.found());
    EXPECT_EQ(missing.error, ENOENT);
    errno = 0;
    EXPECT_EQ(files.open_to_read("missing.txt"), -1);
    EXPECT_EQ(errno, ENOENT);

    const FileDescriptor fd = files.open_to_read("log.txt");
    ASSERT_GE(fd, 0);
    const EntryStatus open = files.descriptor_status(fd);
    EXPECT_EQ(std::pair(open.device, open.inode), std::pair(status.device, status.inode));
    std::string read;
    char block[4];
    for (std::int64_t got; (got = files.read_next(fd, block, sizeof block)) > 0;) {
      read.append(block, static_cast<std::size_t>(got));
    }
    EXPECT_EQ(read, "phase\t1.5\nnext\t2\n");
    EXPECT_EQ(files.read_next(fd, block, sizeof block), 0);
    EXPECT_TRUE(files.close(fd));
  }
}

// A symbolic link's target, as the program finds its own folder by: the
// whole of a long one, nothing for a name that is no link or no entry.
TEST(FileSystemCalls, LinkTargetsOnDiskAndInMemory) {
  ScratchFolder scratch;
  MemoryFileSystem memory;
  const std::string long_target = std::string(300, 'x') + "/wosnet";  // beyond a first guess at the length
  fs::create_symlink(long_target, "link");
  write_bytes("file.txt", "x");
  memory.put_link("link", long_target);
  memory.put("file.txt", "x");
  for (FileSystem* files : {&operating_system_files(), static_cast<FileSystem*>(&memory)}) {
    SCOPED_TRACE(files == &memory ? "memory" : "disk");
    EXPECT_EQ(files->link_target("link"), long_target);
    errno = 0;
    EXPECT_EQ(files->link_target("file.txt"), std::nullopt);
    EXPECT_EQ(errno, EINVAL);
    EXPECT_EQ(files->link_target("missing"), std::nullopt);
    EXPECT_EQ(errno, ENOENT);
  }
  EXPECT_EQ(operating_system_files().link_target("/proc/self/exe").value_or("").front(), '/');
}

// What the join asks of a file system for its new data.txt, the same on
// disk and in memory: bytes written one after another, made durable, the
// permission bits of the file it replaces, the names beside it.
TEST(FileSystemCalls, SequentialWritesPermissionsAndFolderNamesOnDiskAndInMemory) {
  ScratchFolder scratch;
  MemoryFileSystem memory;
  struct Case {
    const char* name;
    FileSystem& files;
    std::function<std::string()> bytes;
  };
  const std::vector<Case> cases = {
      {"disk", operating_system_files(), [] { return read_bytes("new.txt"); }},
      {"memory", memory, [&memory] { return memory.contents("new.txt").value_or("none"); }},
  };
  for (const Case& test : cases) {
    SCOPED_TRACE(test.name);
    FileSystem& files = test.files;
    ASSERT_TRUE(files.append("beside.txt", "x"));
    const FileDescriptor fd = files.create_new("new.txt");
    ASSERT_GE(fd, 0);
    EXPECT_EQ(files.write_next(fd, "PT J\n", 5), 5);
    EXPECT_EQ(files.write_next(fd, "ER\n", 3), 3);
    EXPECT_TRUE(files.sync(fd));
    EXPECT_TRUE(files.set_permissions(fd, 0440));
    EXPECT_TRUE(files.close(fd));
    EXPECT_EQ(test.bytes(), "PT J\nER\n");
    EXPECT_EQ(files.status("new.txt").permissions, 0440u);
    std::vector<std::string> names = files.folder_names(".");
    std::ranges::sort(names);
    EXPECT_EQ(names, (std::vector<std::string>{"beside.txt", "new.txt"}));
    EXPECT_EQ(files.write_next(fd, "x", 1), -1);  // closed
  }
  fs::permissions("new.txt", fs::perms::owner_all);  // the scratch folder's removal may take it
}

// A folder's lock, as one run per working folder takes it: held by one
// descriptor at a time, free again once that is closed.
TEST(FileSystemCalls, AFoldersLockIsHeldByOneDescriptorAtATimeOnDiskAndInMemory) {
  ScratchFolder scratch;
  MemoryFileSystem memory;
  for (FileSystem* files : {&operating_system_files(), static_cast<FileSystem*>(&memory)}) {
    SCOPED_TRACE(files == &memory ? "memory" : "disk");
    const FileDescriptor held = files->lock_folder(".");
    ASSERT_GE(held, 0);
    errno = 0;
    EXPECT_EQ(files->lock_folder("."), -1);
    EXPECT_EQ(errno, EWOULDBLOCK);
    EXPECT_TRUE(files->close(held));
    const FileDescriptor again = files->lock_folder(".");
    EXPECT_GE(again, 0);
    EXPECT_TRUE(files->close(again));
  }
  EXPECT_EQ(memory.open_count(), 0u);
  EXPECT_EQ(operating_system_files().lock_folder("missing"), -1);
  EXPECT_EQ(errno, ENOENT);
}

TEST(FileSystemCalls, TheProgramsFolderIsWhereItsOwnLinkPoints) {
  MemoryFileSystem memory;
  EXPECT_EQ(program_folder(memory), "");  // the system does not tell
  memory.put_link("/proc/self/exe", "/opt/wosnet 2/bin/wosnet");
  EXPECT_EQ(program_folder(memory), "/opt/wosnet 2/bin/");
  const std::string own = program_folder(operating_system_files());
  EXPECT_TRUE(own.starts_with('/') && own.ends_with('/')) << own;
}

// On disk, the status tells the kinds of entry apart and keeps the
// permission bits; a folder is not read, a pipe is read as it comes.
TEST(FileSystemCalls, OnDiskAFolderFifoDeviceAndPipeAreToldApart) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  fs::create_directory("folder");
  ASSERT_EQ(::mkfifo("fifo", 0600), 0);
  write_bytes("kept.txt", "x");
  fs::permissions("kept.txt", fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read);
  fs::create_symlink("kept.txt", "link.txt");
  const std::vector<std::pair<std::string, EntryStatus::Kind>> kinds = {
      {"folder", EntryStatus::Kind::folder},    {"fifo", EntryStatus::Kind::fifo},
      {"/dev/null", EntryStatus::Kind::device}, {"kept.txt", EntryStatus::Kind::regular},
      {"link.txt", EntryStatus::Kind::regular},
  };
  for (const auto& [name, kind] : kinds) EXPECT_EQ(files.status(name).kind, kind) << name;
  EXPECT_EQ(files.status("link.txt").permissions, 0640u);

  errno = 0;
  EXPECT_EQ(files.open_to_read("folder"), -1);
  EXPECT_EQ(errno, EISDIR);
  EXPECT_FALSE(files.append("folder", "x"));

  int pipe_ends[2];
  ASSERT_EQ(::pipe(pipe_ends), 0);
  ASSERT_EQ(::write(pipe_ends[1], "piped", 5), 5);
  ::close(pipe_ends[1]);
  const FileDescriptor fd = files.open_to_read("/dev/fd/" + std::to_string(pipe_ends[0]));
  ::close(pipe_ends[0]);
  ASSERT_GE(fd, 0);
  char bytes[16];
  EXPECT_EQ(files.read_next(fd, bytes, sizeof bytes), 5);
  EXPECT_EQ(std::string(bytes, 5), "piped");
  EXPECT_EQ(files.read_next(fd, bytes, sizeof bytes), 0);
  files.close(fd);
}

// Phases run beside each other on one file system: in memory, as on disk,
// each thread's files keep their own bytes and every descriptor is closed.
TEST(MemoryFiles, SeveralThreadsCreateWriteReadAndRemoveFilesAtOnce) {
  MemoryFileSystem memory;
  constexpr int kThreads = 4;
  constexpr int kFilesEach = 300;
  std::vector<int> wrong(kThreads, 0);
  std::vector<std::thread> threads;
  for (int t = 0; t < kThreads; ++t) {
    threads.emplace_back([&memory, &wrong, t] {
      for (int i = 0; i < kFilesEach; ++i) {
        const std::string name = "t" + std::to_string(t) + "-" + std::to_string(i) + ".dbf";
        const std::string bytes = name + " holds these bytes";
        const FileDescriptor fd = memory.create_new(name);
        if (fd < 0 || memory.write_at(fd, bytes.data(), bytes.size(), 0) != static_cast<std::int64_t>(bytes.size())) {
          ++wrong[static_cast<std::size_t>(t)];
        }
        memory.close(fd);
        std::string back(bytes.size(), '\0');
        const FileDescriptor reader = memory.open_to_read(name);
        if (memory.read_next(reader, back.data(), back.size()) != static_cast<std::int64_t>(bytes.size()) ||
            back != bytes) {
          ++wrong[static_cast<std::size_t>(t)];
        }
        memory.close(reader);
        if (i % 2 == 0) memory.remove(name);
      }
    });
  }
  for (std::thread& thread : threads) thread.join();
  EXPECT_EQ(wrong, std::vector<int>(kThreads, 0));
  EXPECT_EQ(memory.open_count(), 0u);
  EXPECT_EQ(memory.names().size(), static_cast<std::size_t>(kThreads * kFilesEach / 2));
}

}  // namespace
}  // namespace wosnet::testing
