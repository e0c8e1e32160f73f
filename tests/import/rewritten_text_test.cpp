// The import's load reads the rewrite as it is made: the same data2.txt and
// data.dbf as the rewrite followed by the load of data2.txt, with the read
// ahead on a thread of its own or each piece made when asked for.
#include <gtest/gtest.h>

#include <cerrno>
#include <cstdint>
#include <optional>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

#include "import/import_steps.h"
#include "import/rewrite.h"
#include "import/rewritten_text.h"
#include "support/dbf_reader.h"
#include "support/failing_reads.h"
#include "support/full_disk.h"
#include "support/scratch.h"
#include "table/failure.h"
#include "table/file_io.h"

namespace wosnet {
namespace {

// The disk's files with the background threads off: each piece is then
// made when the load asks for it, since such a file system allows no
// read-ahead thread.
class InTurn : public FileSystem {};

// Documents enough for several pieces (a piece is at most about 256 KiB, and
// a few thousand lines).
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
  create_import_tables(operating_system_files());
  std::optional<InTurn> in_turn;
  if (!read_ahead) in_turn.emplace();
  load_and_import_documents(in_turn ? *in_turn : operating_system_files());
  return {testing::read_bytes("data2.txt"), testing::read_bytes("data.dbf")};
}

// The rewrite, then the load of data2.txt on its own.
Loaded rewrite_then_load(const std::string& input) {
  testing::ScratchFolder scratch;
  testing::write_bytes("data.txt", input);
  rewrite_input(operating_system_files());
  create_import_tables(operating_system_files());
  load_tagged_lines(operating_system_files());
  return {testing::read_bytes("data2.txt"), testing::read_bytes("data.dbf")};
}

// data.dbf's rows: the deletion mark, DATA (210) and FIELDN (3).
constexpr std::size_t kLoadedRowLength = 1 + 210 + 3;
constexpr std::size_t kLoadedTagOffset = 1 + 210;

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
  const std::string input = many_documents(40000);
  const std::string full_rows = [&] {
    testing::ScratchFolder scratch;
    testing::write_bytes("data.txt", input);
    create_import_tables(operating_system_files());
    load_and_import_documents(operating_system_files());
    return testing::stored_row_bytes("data.dbf");
  }();
  for (const Case& test : cases) {
    for (bool read_ahead : {true, false}) {
      const std::string label = std::string(test.name) + (read_ahead ? ", read ahead" : ", in turn");
      testing::ScratchFolder scratch;
      testing::write_bytes("data.txt", input);
      create_import_tables(operating_system_files());
      std::vector<Failure> reported;
      set_failure_handler([&](const Failure& failure) {
        reported.push_back(failure);
        return FailureChoice::stop;
      });
      {
        // Past the first piece, so that the failure comes in the middle of the load.
        std::optional<testing::FailingReads> failing_reads;
        std::optional<testing::FullDisk> full_disk;
        if (test.reads_fail) {
          failing_reads.emplace(test.failing_file, 6'000'000, read_ahead);
        } else {
          full_disk.emplace(test.failing_file, 6'000'000, testing::FullDisk::Room::file_size,
                            testing::FullDisk::Names::exactly, read_ahead);
        }
        FileSystem& files = failing_reads ? static_cast<FileSystem&>(*failing_reads) : *full_disk;
        EXPECT_THROW(load_and_import_documents(files), RunStopped) << label;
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
      // data.dbf keeps the rows loaded before the failure, and core.dbf a row
      // for every document they complete (each but the last they open).
      const std::string rows = testing::stored_row_bytes("data.dbf");
      EXPECT_EQ(rows, full_rows.substr(0, rows.size())) << label;
      std::uint32_t documents_opened = 0;
      for (std::size_t at = 0; at + kLoadedRowLength <= rows.size(); at += kLoadedRowLength) {
        if (rows.compare(at + kLoadedTagOffset, 3, "PT ") == 0) ++documents_opened;
      }
      EXPECT_GT(documents_opened, 1u) << label;
      EXPECT_EQ(testing::header_row_count("core.dbf"), documents_opened - 1) << label;
    }
  }
}

TEST(RewrittenText, GivenUpAfterItsFirstPieceTheReadAheadStops) {
  testing::ScratchFolder scratch;
  const std::string input = many_documents(30000);
  testing::write_bytes("data.txt", input);
  {
    RewrittenText text(operating_system_files());
    RewrittenPiece piece;
    text.next_piece(piece);
    EXPECT_FALSE(RewrittenText::text_of(piece).empty());
  }
  // The thread stopped a few pieces ahead; data2.txt holds the start of the rewrite.
  const std::string rewritten = testing::read_bytes("data2.txt");
  const std::string whole = rewrite_text(input);
  EXPECT_LT(rewritten.size(), whole.size());
  EXPECT_EQ(rewritten, whole.substr(0, rewritten.size()));
}

}  // namespace
}  // namespace wosnet
