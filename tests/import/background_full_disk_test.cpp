// The disk fills up while the import's background writers write data.dbf:
// the fault is injected by a wrapper around the operating system's files, so
// the import runs with the threads it runs with for a user, and the lost
// write reaches the user as the failure of that file.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <cstdint>
#include <mutex>
#include <set>
#include <string>
#include <system_error>
#include <thread>
#include <vector>

#include "import/import_steps.h"
#include "support/dbf_reader.h"
#include "support/failure_recorder.h"
#include "support/scratch.h"
#include "table/failure.h"

namespace wosnet {
namespace {

// The operating system's files, except that the file of one name cannot
// grow past a size: a write beyond it stores what fits and fails with
// ENOSPC. Notes whether a write that failed came from a thread other than
// the one that made the file system.
class NoRoomPast : public ForwardingFileSystem {
 public:
  NoRoomPast(std::string name, std::int64_t room)
      : ForwardingFileSystem(operating_system_files()), name_(std::move(name)), room_(room) {}

  FileDescriptor open_existing(const std::string& name, bool writable) override {
    return track(inner().open_existing(name, writable), name);
  }
  FileDescriptor create_new(const std::string& name) override { return track(inner().create_new(name), name); }
  std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) override {
    {
      std::lock_guard lock(mutex_);
      if (!full_.contains(fd)) return inner().write_at(fd, data, size, offset);
    }
    const std::int64_t fits = std::clamp<std::int64_t>(room_ - offset, 0, static_cast<std::int64_t>(size));
    const std::int64_t written = fits == 0 ? 0 : inner().write_at(fd, data, static_cast<std::size_t>(fits), offset);
    if (written == static_cast<std::int64_t>(size)) return written;
    if (std::this_thread::get_id() != maker_) failed_on_other_thread = true;
    errno = ENOSPC;
    return written;
  }
  bool close(FileDescriptor fd) override {
    {
      std::lock_guard lock(mutex_);
      full_.erase(fd);
    }
    return inner().close(fd);
  }

  std::atomic<bool> failed_on_other_thread = false;

 private:
  FileDescriptor track(FileDescriptor fd, const std::string& name) {
    if (fd >= 0 && name == name_) {
      std::lock_guard lock(mutex_);
      full_.insert(fd);
    }
    return fd;
  }

  std::string name_;
  std::int64_t room_;
  std::thread::id maker_ = std::this_thread::get_id();
  std::mutex mutex_;
  std::set<FileDescriptor> full_;  // the open descriptors of that file
};

TEST(ImportOnAFullDisk, ALostBackgroundWriteOfDataDbfStopsTheRunNamingTheFile) {
  testing::ScratchFolder scratch;
  std::string input;
  for (int document = 1; document <= 4000; ++document) {
    input += "PT J\nAU Quorn, AB\n   Pelmet, C\nTI Tracer flow " + std::to_string(document) + "\nPY 2001\nER\n\n";
  }
  testing::write_bytes("data.txt", input);
  // About 7 MB of rows; the disk takes the header and 2 MB of them.
  constexpr std::int64_t kRoom = 2'000'000;
  testing::FailureRecorder recorder(FailureChoice::stop);
  {
    NoRoomPast disk("data.dbf", kRoom);
    ASSERT_TRUE(disk.writes_in_background());
    ASSERT_TRUE(disk.reads_in_background());
    EXPECT_THROW(
        {
          for (const ImportStep& step : kImportSteps) step.run(disk);
        },
        RunStopped);
    EXPECT_TRUE(disk.failed_on_other_thread);
  }

  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Write error");
  EXPECT_EQ(recorder.failures[0].subject, "data.dbf");
  EXPECT_EQ(recorder.failures[0].detail, std::generic_category().message(ENOSPC));

  // data.dbf stays a valid table of the rows that reached the disk: its
  // header counts whole rows that are all there, each a line of the input
  // in its order.
  const std::string bytes = testing::read_bytes("data.dbf");
  ASSERT_LE(static_cast<std::int64_t>(bytes.size()), kRoom);
  const testing::DbfTable table = testing::read_dbf("data.dbf");
  const std::uint32_t rows = testing::header_row_count("data.dbf");
  ASSERT_GT(rows, 0u);
  ASSERT_GE(table.rows.size(), rows);
  const auto trimmed = table.trimmed_rows();
  ASSERT_EQ(table.fields[0].name, "DATA");
  ASSERT_EQ(table.fields[1].name, "FIELDN");
  const std::vector<std::vector<std::string>> lines = {
      {"J", "PT"}, {"Quorn, AB", "AU"}, {"Pelmet, C", ""}, {"", "TI"}, {"2001", "PY"}, {"", "ER"}, {"", ""}};
  for (std::uint32_t row = 0; row < rows; ++row) {
    std::vector<std::string> expected = lines[row % lines.size()];
    if (expected[1] == "TI") expected[0] = "Tracer flow " + std::to_string(row / lines.size() + 1);
    ASSERT_EQ(trimmed[row], expected) << "row " << row + 1;
  }
}

}  // namespace
}  // namespace wosnet
