// The import's load reads the rewrite as it is made: the same data2.txt and
// data.dbf as the rewrite followed by the load of data2.txt, with the read
// ahead on a thread of its own or each piece made when asked for.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "import/import_steps.h"
#include "import/rewrite.h"
#include "import/rewritten_text.h"
#include "support/scratch.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/table.h"

namespace wosnet {
namespace {

// The disk's files; whether pieces are read ahead on a thread is the test's
// choice, and reads of one file or writes of another may fail past their
// first bytes.
class TestDisk : public FileSystem {
 public:
  explicit TestDisk(bool read_ahead) : read_ahead_(read_ahead) {}
  void fail_reads_of(std::string name, std::int64_t readable) {
    failing_read_name_ = std::move(name);
    readable_ = readable;
  }
  void fail_writes_to(std::string name, std::int64_t writable) {
    failing_write_name_ = std::move(name);
    writable_ = writable;
  }

  bool reads_in_background() const override { return read_ahead_; }
  FileDescriptor open_existing(const std::string& name, bool writable) override {
    const FileDescriptor fd = FileSystem::open_existing(name, writable);
    if (name == failing_read_name_) failing_read_ = fd;
    return fd;
  }
  FileDescriptor open_or_create(const std::string& name) override {
    const FileDescriptor fd = FileSystem::open_or_create(name);
    if (name == failing_write_name_) failing_write_ = fd;
    return fd;
  }
  std::int64_t read_at(FileDescriptor fd, char* data, std::size_t size, std::int64_t offset) override {
    if (fd == failing_read_ && offset + static_cast<std::int64_t>(size) > readable_) {
      errno = EIO;
      return -1;
    }
    return FileSystem::read_at(fd, data, size, offset);
  }
  std::int64_t write_at(FileDescriptor fd, const char* data, std::size_t size, std::int64_t offset) override {
    if (fd == failing_write_ && offset + static_cast<std::int64_t>(size) > writable_) {
      errno = ENOSPC;
      return -1;
    }
    return FileSystem::write_at(fd, data, size, offset);
  }

 private:
  bool read_ahead_;
  std::string failing_read_name_, failing_write_name_;
  std::int64_t readable_ = 0, writable_ = 0;
  FileDescriptor failing_read_ = -1, failing_write_ = -1;
};

class InstalledDisk {
 public:
  explicit InstalledDisk(TestDisk& disk) : previous_(install_file_system(&disk)) {}
  ~InstalledDisk() { install_file_system(previous_); }

 private:
  FileSystem* previous_;
};

// Documents enough for several pieces (a piece is about a megabyte).
std::string many_documents(int count) {
  std::string input;
  for (int document = 1; document <= count; ++document) {
    input += "PT J\nAU Quorn, A\n   Pelmet, C\nTI Document " + std::to_string(document) +
             " on the flushing of a model estuary under a steady inflow and a tidal cycle of twelve minutes, with a "
             "long title that the rewrite cuts\nER\n\n";
  }
  return input;
}

struct Loaded {
  std::string rewritten;  // data2.txt
  std::string rows;       // data.dbf
};

// The import's documents step on the input.
Loaded import_load(const std::string& input, bool read_ahead) {
  testing::ScratchFolder scratch;
  testing::write_bytes("data.txt", input);
  create_import_tables();
  TestDisk disk(read_ahead);
  {
    InstalledDisk installed(disk);
    load_and_import_documents();
  }
  return {testing::read_bytes("data2.txt"), testing::read_bytes("data.dbf")};
}

// The rewrite, then the load of data2.txt on its own.
Loaded rewrite_then_load(const std::string& input) {
  testing::ScratchFolder scratch;
  testing::write_bytes("data.txt", input);
  rewrite_input();
  create_import_tables();
  load_tagged_lines();
  return {testing::read_bytes("data2.txt"), testing::read_bytes("data.dbf")};
}

TEST(RewrittenText, TheImportLoadsWhatTheRewriteThenTheLoadGive) {
  const std::vector<std::pair<const char*, std::string>> inputs = {
      {"worked example", "PT J\nAU Quorn, AB\n   Pelmet, C\nTI Tracer flow\nER\n\nEF\n"},
      {"empty", ""},
      {"only the end-of-text byte", "\x1A"},
      {"end-of-text byte at the end", "PT J\r\nTI x\r\nER\r\n\x1A"},
      {"end-of-text byte inside", "PT J\x1A\r\nTI x\x1A\nER"},
      {"CR LF line ends and a cut line", "PT J\r\nAB " + std::string(250, 'a') + "\r\nER\r\n"},
      {"several pieces", many_documents(6000)},
      {"several pieces, end-of-text byte at the end", many_documents(6000) + "\x1A"},
  };
  for (const auto& [name, input] : inputs) {
    const Loaded expected = rewrite_then_load(input);
    ASSERT_EQ(expected.rewritten, rewrite_text(input)) << name;
    for (bool read_ahead : {true, false}) {
      const Loaded loaded = import_load(input, read_ahead);
      EXPECT_EQ(loaded.rewritten, expected.rewritten) << name << (read_ahead ? ", read ahead" : ", in turn");
      EXPECT_EQ(loaded.rows, expected.rows) << name << (read_ahead ? ", read ahead" : ", in turn");
    }
  }
}

TEST(RewrittenText, AFailedReadOrWriteStopsTheLoadNamingTheFile) {
  struct Case {
    const char* name;
    const char* failing_file;
    bool reads_fail;
    FailureKind kind;
    int error;
  };
  const std::vector<Case> cases = {
      {"read of data.txt", "data.txt", true, FailureKind::read, EIO},
      {"write of data2.txt", "data2.txt", false, FailureKind::write, 0},
  };
  const std::string input = many_documents(12000);
  for (const Case& test : cases) {
    for (bool read_ahead : {true, false}) {
      const std::string label = std::string(test.name) + (read_ahead ? ", read ahead" : ", in turn");
      testing::ScratchFolder scratch;
      testing::write_bytes("data.txt", input);
      create_import_tables();
      TestDisk disk(read_ahead);
      // Past the first piece, so that the failure comes in the middle of the load.
      if (test.reads_fail) {
        disk.fail_reads_of(test.failing_file, 1'500'000);
      } else {
        disk.fail_writes_to(test.failing_file, 1'500'000);
      }
      std::vector<Failure> reported;
      set_failure_handler([&](const Failure& failure) {
        reported.push_back(failure);
        return FailureChoice::stop;
      });
      {
        InstalledDisk installed(disk);
        EXPECT_THROW(load_and_import_documents(), RunStopped) << label;
        close_all_tables_quietly();
      }
      set_failure_handler({});
      ASSERT_EQ(reported.size(), 1u) << label;
      EXPECT_EQ(reported[0].kind, test.kind) << label;
      EXPECT_EQ(reported[0].subject, test.failing_file) << label;
      if (test.error != 0) {
        EXPECT_EQ(reported[0].detail, std::generic_category().message(test.error)) << label;
      }
      // What went into data2.txt is the start of the rewrite.
      const std::string rewritten = testing::read_bytes("data2.txt");
      EXPECT_GT(rewritten.size(), 0u) << label;
      EXPECT_EQ(rewritten, rewrite_text(input).substr(0, rewritten.size())) << label;
    }
  }
}

TEST(RewrittenText, GivenUpAfterItsFirstPieceTheReadAheadStops) {
  testing::ScratchFolder scratch;
  const std::string input = many_documents(30000);
  testing::write_bytes("data.txt", input);
  {
    RewrittenText text;
    EXPECT_FALSE(text.peek().empty());
  }
  // The thread stopped a few pieces ahead; data2.txt holds the start of the rewrite.
  const std::string rewritten = testing::read_bytes("data2.txt");
  const std::string whole = rewrite_text(input);
  EXPECT_LT(rewritten.size(), whole.size());
  EXPECT_EQ(rewritten, whole.substr(0, rewritten.size()));
}

}  // namespace
}  // namespace wosnet
