// Large writes go to the background writer: they land in order, anything that
// reads the file sees them, and a write that fails there still reaches the
// user as a write failure naming the file, leaving a valid table behind.
#include <algorithm>
#include <cerrno>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "table/write_behind.h"
#include "table_test_support.h"

namespace wosnet::testing {
namespace {

TEST(WriteBehind, QueuedAndDirectWritesLandInTheOrderGiven) {
  ScratchFolder scratch;
  File file = File::create(operating_system_files(), "order.bin", true);
  ASSERT_TRUE(file.is_open());
  const std::string first(100000, 'a');
  const std::string second(50000, 'b');
  ASSERT_TRUE(file.write_at(first, 0));
  ASSERT_TRUE(file.write_at(second, 1000));  // over the first
  ASSERT_TRUE(file.write_at("cc", 1010));    // small: written directly, after both
  ASSERT_TRUE(file.write_at(second, 100000));

  std::string expected = first;
  expected.replace(1000, second.size(), second);
  expected.replace(1010, 2, "cc");
  expected += second;
  std::string read(expected.size(), '\0');
  EXPECT_EQ(file.read_at(read.data(), read.size(), 0), static_cast<std::int64_t>(read.size()));
  EXPECT_EQ(read, expected);
  EXPECT_TRUE(file.close());
  EXPECT_EQ(read_bytes("order.bin"), expected);
}

TEST(WriteBehind, ALostWriteShowsWhenTheFileSettlesAndCloses) {
  ScratchFolder scratch;
  FullDisk disk("lost.bin", 70000, FullDisk::Room::growth, FullDisk::Names::ending_with, /*in_background=*/true);
  File file = File::create(disk, "lost.bin", true);
  const std::string block(50000, 'x');
  ASSERT_TRUE(file.write_at(block, 0));
  ASSERT_TRUE(file.write_at(block, 50000));  // queued: the loss is not known yet
  EXPECT_FALSE(file.settle_writes());
  EXPECT_EQ(file.lost_write_offset(), 50000);
  // The writer thread's errno comes back with the loss.
  EXPECT_EQ(file.error_number(), ENOSPC);
  EXPECT_FALSE(file.write_at(block, 100000));
  EXPECT_FALSE(file.close());
  EXPECT_EQ(file.error_number(), ENOSPC);
}

TEST(WriteBehind, RowsLostInTheBackgroundLeaveAValidTableWithoutGaps) {
  ScratchFolder scratch;
  FullDisk disk("big.dbf", 1 << 30, FullDisk::Room::growth, FullDisk::Names::ending_with, /*in_background=*/true);
  FailureRecorder recorder(FailureChoice::stop);
  TableHandle t = make_table(disk, "big", {{"data", "C", 200, 0}});
  disk.set_budget(1000000);
  EXPECT_THROW(append_numbered_rows_and_close(t, 20000), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Write error");
  EXPECT_EQ(recorder.failures[0].subject, "big.dbf");
  EXPECT_EQ(recorder.failures[0].detail, "No space left on device");

  disk.set_budget(1 << 30);  // room again: later rows must still not follow a gap
  t.close_quietly();
  std::string bytes = read_bytes("big.dbf");
  std::uint32_t rows = u32_at(bytes, 4);
  EXPECT_GT(rows, 0u);
  EXPECT_LT(rows, 1000000u / 201u);
  ASSERT_EQ(bytes.size(), 66u + rows * 201u + 1u);
  EXPECT_EQ(bytes.back(), '\x1A');
  t = TableHandle::open(disk, "big");
  for (t.go_top(); !t.at_end(); t.skip_rows(1)) {
    ASSERT_EQ(trim_right(t.read_text("data")), std::to_string(t.row_number() - 1));
  }
  t.close();
}

TEST(WriteBehind, MemoTextsLostInTheBackgroundAreNotClaimedByItsHeader) {
  ScratchFolder scratch;
  FullDisk disk("t.dbt", 1 << 30, FullDisk::Room::growth, FullDisk::Names::ending_with, /*in_background=*/true);
  FailureRecorder recorder(FailureChoice::stop);
  TableHandle t = make_table(disk, "t", {{"nr", "C", 8, 0}, {"ab", "M", 10, 0}});
  disk.set_budget(3000000);
  const std::string text(3000, 'w');
  EXPECT_THROW(
      {
        for (int i = 0; i < 3000; ++i) {
          t.append_row();
          t.write_field("nr", std::to_string(i));
          t.write_field("ab", text);
        }
        t.close();
      },
      RunStopped);
  ASSERT_FALSE(recorder.failures.empty());
  EXPECT_EQ(recorder.failures[0].subject, "t.dbt");
  EXPECT_EQ(recorder.failures[0].detail, "No space left on device");
  disk.set_budget(1 << 30);  // room again for the header
  t.close_quietly();

  // The memo file opens: its header names no block past its end.
  std::string memo = read_bytes("t.dbt");
  std::uint32_t next_free = u32_at(memo, 0);
  EXPECT_LE(std::int64_t{next_free} * 512, static_cast<std::int64_t>(memo.size()) + 511);
  t = TableHandle::open(disk, "t");
  t.close();
}

// The operating system's files, except that every write waits until released.
class HeldWrites : public FileSystem {
 public:
  std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) override {
    std::unique_lock lock(mutex_);
    released_changed_.wait(lock, [this] { return released_; });
    lock.unlock();
    return FileSystem::write_at(fd, data, size, offset);
  }
  bool writes_in_background() const override { return true; }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    released_changed_.notify_all();
  }

 private:
  std::mutex mutex_;
  std::condition_variable released_changed_;
  bool released_ = false;
};

TEST(WriteBehind, TheQueueHoldsAtMostItsBoundInBuffersHoweverFewBytesTheyWrite) {
  ScratchFolder scratch;
  File file = File::create(operating_system_files(), "held.bin", true);
  ASSERT_TRUE(file.is_open());
  HeldWrites system;
  constexpr std::size_t buffer_capacity = std::size_t{4} << 20;
  constexpr std::size_t write_size = write_behind::smallest_queued_write;
  // More than twice the bound in buffers, each with a few bytes to write.
  constexpr int writes = 2 * static_cast<int>(write_behind::most_queued_memory / buffer_capacity) + 8;
  std::atomic<int> queued{0};
  std::thread producer([&] {
    for (int i = 0; i < writes; ++i) {
      std::string buffer;
      buffer.reserve(buffer_capacity);
      buffer.assign(write_size, static_cast<char>('a' + i % 26));
      write_behind::queue_taking(system, file.descriptor(), buffer, 0, write_size,
                                 static_cast<std::int64_t>(i * write_size));
      ++queued;
    }
  });
  // The producer either waits at the bound or has queued everything.
  while (queued < writes && write_behind::queued_memory() + buffer_capacity < write_behind::most_queued_memory) {
    std::this_thread::yield();
  }
  const int queued_while_held = queued;
  const std::size_t memory_while_held = write_behind::queued_memory();
  system.release();
  producer.join();
  EXPECT_EQ(write_behind::settle(file.descriptor()), -1);

  EXPECT_LT(queued_while_held, writes);
  EXPECT_LE(memory_while_held, write_behind::most_queued_memory + buffer_capacity);
  EXPECT_EQ(write_behind::queued_memory(), 0u);
  const std::string bytes = read_bytes("held.bin");
  ASSERT_EQ(bytes.size(), writes * write_size);
  for (int i = 0; i < writes; ++i) EXPECT_EQ(bytes[i * write_size], static_cast<char>('a' + i % 26)) << i;
  EXPECT_TRUE(file.close());
}

// The operating system's files, except that writes to one descriptor wait
// until released; every write's descriptor and first byte are recorded in
// the order the writes were made.
class OneFileHeld : public FileSystem {
 public:
  std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) override {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return fd != held_ || released_; });
    made_.emplace_back(fd, data[0]);
    lock.unlock();
    return FileSystem::write_at(fd, data, size, offset);
  }
  bool writes_in_background() const override { return true; }
  void hold(FileDescriptor fd) { held_ = fd; }
  void release() {
    {
      std::lock_guard lock(mutex_);
      released_ = true;
    }
    changed_.notify_all();
  }
  // The first bytes of the writes made to fd, in order.
  std::string made_to(FileDescriptor fd) {
    std::lock_guard lock(mutex_);
    std::string bytes;
    for (const auto& [to, first] : made_) {
      if (to == fd) bytes += first;
    }
    return bytes;
  }

 private:
  std::mutex mutex_;
  std::condition_variable changed_;
  FileDescriptor held_ = -1;
  bool released_ = false;
  std::vector<std::pair<FileDescriptor, char>> made_;
};

TEST(WriteBehind, EachFilesWritesLandInTheirOrderWhileAHeldFileHoldsUpNoOther) {
  ScratchFolder scratch;
  File held_file = File::create(operating_system_files(), "held.bin", true);
  File free_file = File::create(operating_system_files(), "free.bin", true);
  ASSERT_TRUE(held_file.is_open() && free_file.is_open());
  OneFileHeld system;
  system.hold(held_file.descriptor());
  // Every write covers the same bytes of its file, so only the last one
  // queued may be left; the two files' writes alternate in the queue.
  constexpr std::size_t write_size = write_behind::smallest_queued_write;
  const std::string letters = "abcdefghijklmnopqrstuvwxyz";
  for (char letter : letters) {
    for (File* file : {&held_file, &free_file}) {
      std::string buffer(write_size, letter);
      ASSERT_TRUE(write_behind::queue_taking(system, file->descriptor(), buffer, 0, write_size, 0));
    }
  }
  if (write_behind::writer_threads() > 1) {
    // The held file's first write keeps one thread; the other file's writes
    // all go in on another meanwhile. (The deadline only ends the wait when
    // they never would.)
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
    while (system.made_to(free_file.descriptor()) != letters && std::chrono::steady_clock::now() < deadline) {
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(system.made_to(free_file.descriptor()), letters);
    EXPECT_EQ(system.made_to(held_file.descriptor()), "");
  }
  system.release();
  EXPECT_EQ(write_behind::settle(held_file.descriptor()), -1);
  EXPECT_EQ(write_behind::settle(free_file.descriptor()), -1);
  EXPECT_EQ(system.made_to(held_file.descriptor()), letters);
  EXPECT_EQ(system.made_to(free_file.descriptor()), letters);
  EXPECT_TRUE(held_file.close());
  EXPECT_TRUE(free_file.close());
  EXPECT_EQ(read_bytes("held.bin"), std::string(write_size, 'z'));
  EXPECT_EQ(read_bytes("free.bin"), std::string(write_size, 'z'));
}

}  // namespace
}  // namespace wosnet::testing
