// The block rewrite of data.txt into data2.txt, on texts and on files.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <filesystem>
#include <random>
#include <string>
#include <vector>

#include "import/import_steps.h"
#include "import/rewrite.h"
#include "support/scratch.h"
#include "support/failure_recorder.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/value.h"

namespace wosnet {
namespace {

using testing::crlf_lines;

const std::string kAbstractLine =
    "AB We measured the dispersion of a dye tracer released at the head of a laboratory model estuary "
    "under steady river inflow and a tidal cycle of twelve minutes, and we compare the observed plume "
    "with a simple box model of the flushing time.";

std::string example_input() {
  return crlf_lines({"PT J", "AU Quorn, AB", "   Pelmet, C", "TI Tracer flow in a model estuary", kAbstractLine,
                     "ER", "", "EF"});
}

std::string example_rewrite() {
  return crlf_lines({
      "PT J",
      "AU Quorn, AB",
      "   Pelmet, C",
      "TI Tracer flow in a model estuary",
      "AB We measured the dispersion of a dye tracer released at the head of a laboratory model estuary "
      "under steady river inflow and a ti|||",
      "   dal cycle of twelve minutes, and we compare the observed plume with a simple box model of the "
      "flushi|||",
      "   ng time.",
      "ER",
      "",
      "EF",
  });
}

// What a last read of no bytes becomes: 100 blanks of padding without an LF, hence the mark, CR LF
// and three blanks. The right trim takes those three blanks and stops at the LF. The same text
// closes an input whose length is a multiple of 100.
const std::string kEmptyInputLine = std::string(100, ' ') + "|||\r\n";

TEST(RewriteText, WorkedExampleGivesItsTenLines) {
  ASSERT_EQ(example_input().size(), 320u);
  EXPECT_EQ(rewrite_text(example_input()), example_rewrite());
}

struct BlockCase {
  const char* name;
  std::string input;
  std::string expected;
};

std::vector<BlockCase> block_cases() {
  const std::string line98 = std::string(98, 'a');
  const std::string line99 = std::string(99, 'b');
  // Many cases turn on where the block end falls. With 99 d and a CR the block is full and has no
  // LF: its CR goes, the mark follows, and the LF opens the next block right behind the three
  // blanks. With 97 e, 0xFF, 0xFE and a CR only 98 bytes remain, so the block no longer counts as
  // full and the CR stays. The NUL case gives its lengths, as a plain literal would end at the
  // NUL.
  return {
      {"empty input", "", kEmptyInputLine},
      {"length a multiple of 100", line99 + "\n", line99 + "\r\n" + kEmptyInputLine},
      {"lone LF becomes CR LF", "AU x\nTI y\n", "AU x\r\nTI y\r\n"},
      {"CR LF stays CR LF", "AU x\r\nTI y\r\n", "AU x\r\nTI y\r\n"},
      {"CR CR LF: the lone CR ends a line of its own", "AU x\r\r\nTI y\n", "AU x\r\n\r\nTI y\r\n"},
      {"a lone CR before a CR LF that the block end splits", line98 + "\r" + "\r\nTI y\r\n",
       line98 + "\r\n" + "\r\nTI y\r\n"},
      {"lone CR ends a line as LF does", "AU x\rTI y\r", "AU x\r\nTI y\r\n"},
      {"CR, LF and CR LF mixed", "AU x\rTI y\nPY 2024\r\nVL 9\rER\n", "AU x\r\nTI y\r\nPY 2024\r\nVL 9\r\nER\r\n"},
      {"a lone CR as the 100th byte ends its line", line99 + "\rTI y\r", line99 + "\r\nTI y\r\n"},
      {"a lone CR as the last byte of the input", "AU x\nEF\r", "AU x\r\nEF\r\n"},
      {"0xFF and 0xFE between CR and LF leave one line end", "AU x\r\xFF\xFE\nTI y\r\xFF", "AU x\r\nTI y\r\n"},
      {"CR LF split across blocks is one CR LF", "AU x\n" + std::string(94, 'c') + "\r\nTI y\n",
       "AU x\r\n" + std::string(94, 'c') + "\r\nTI y\r\n"},
      {"block without LF ending in the line's CR gives an empty cut piece",
       std::string(99, 'd') + "\r\nTI y\n", std::string(99, 'd') + "|||\r\n   \r\nTI y\r\n"},
      {"0xFF and 0xFE vanish", "AU \xFFx\xFE\nTI y\n", "AU x\r\nTI y\r\n"},
      {"a block that lost bytes keeps its final CR", std::string(97, 'e') + "\xFF\xFE" + "\r" + "\nTI y\n",
       std::string(97, 'e') + "\r|||\r\n   \r\nTI y\r\n"},
      {"last line without line end after a LF in its block", "AU x\nEF", "AU x\r\nEF"},
      {"last line without line end and no LF in its block", "EF", "EF" + std::string(98, ' ') + "|||\r\n"},
      {"trailing blanks of the last read are dropped", "AU x\nEF   ", "AU x\r\nEF"},
      {"trailing blanks of a full block stay", std::string(96, 'f') + "\n   ",
       std::string(96, 'f') + "\r\n   " + kEmptyInputLine},
      {"NUL and high bytes pass", std::string("AU \0\x80\xE9\n", 7), std::string("AU \0\x80\xE9\r\n", 8)},
  };
}

TEST(RewriteText, BlockRules) {
  for (const BlockCase& test : block_cases()) {
    EXPECT_EQ(rewrite_text(test.input), test.expected) << test.name;
  }
}

TEST(RewriteText, LinesAreCutAtEveryWholeBlock) {
  // A line of 350 characters after a line end that closes the first block.
  const std::string first = std::string(99, 'x') + "\n";
  const std::string long_line = std::string(350, 'y');
  const std::string out = rewrite_text(first + long_line + "\n");
  // The 350 bytes fall into three full blocks, each cut, and 50 bytes with the LF. That last block
  // has a line end, so it gets no mark, and its padding is trimmed away.
  EXPECT_EQ(out, std::string(99, 'x') + "\r\n" + std::string(100, 'y') + "|||\r\n   " + std::string(100, 'y') +
                     "|||\r\n   " + std::string(100, 'y') + "|||\r\n   " + std::string(50, 'y') + "\r\n");
}

// One block as the rewrite steps give it, operation by operation.
std::string block_step_by_step(std::string_view read) {
  std::string buffer(read);
  buffer.resize(100, ' ');
  std::string kept;
  for (char byte : buffer) {
    if (byte != '\xFF' && byte != '\xFE') kept.push_back(byte);
  }
  // A CR that ends a full block may have its LF in the next one, where the LF becomes CR LF by
  // itself; keeping this CR would leave one too many. The size is taken after 0xFF and 0xFE are
  // gone, so a block that lost any keeps its CR.
  if (kept.size() == 100 && kept.back() == '\r') kept.pop_back();
  // Every LF gains a CR first, which makes a CR LF into CR CR LF; the next step folds the pair
  // back into one. In the other order the doubled CRs would remain.
  kept = replace_all(kept, "\n", "\r\n");
  kept = replace_all(kept, "\r\r", "\r");
  // The three blanks stand where the tag would be, so the load reads the next piece as a
  // continuation line.
  if (kept.find('\n') == std::string::npos) kept += "|||\r\n   ";
  // Goes by the length of the read, not of what is left of it. A short read loses its padding, the
  // blanks after a mark and trailing blanks of its own; a full block keeps its blanks.
  if (read.size() < 100) kept = trim_right(kept);
  return kept;
}

TEST(RewriteText, EveryBlockAsTheStepsGiveIt) {
  std::mt19937 random(5);
  const char alphabet[] = {'\r', '\n', '\xFF', '\xFE', ' ', 'a', '\0', '\x80'};
  for (int round = 0; round < 20000; ++round) {
    // Every third round has a random length of 0 to 100 bytes, which brings in the padding and the
    // trim; the others are full blocks.
    const std::size_t length = round % 3 == 0 ? random() % 101 : 100;
    std::string block;
    for (std::size_t i = 0; i < length; ++i) {
      block.push_back(random() % 4 == 0 ? alphabet[random() % 8] : static_cast<char>('b' + random() % 20));
    }
    std::string out;
    // A lone CR inside a block stays a CR here, as in block_step_by_step. rewrite_text ends a line
    // at it, so that has to be settled outside the block rules.
    append_rewritten_block(block, out);
    ASSERT_EQ(out, block_step_by_step(block)) << "round " << round;
  }
}

TEST(RewriteText, NoLineLongerThan202) {
  std::mt19937 random(7);
  std::string input;
  for (int i = 0; i < 20000; ++i) {
    const int pick = static_cast<int>(random() % 40);
    input.push_back(pick == 0 ? '\n' : pick == 1 ? '\r' : static_cast<char>(random() % 256));
  }
  const std::string out = rewrite_text(input);
  std::size_t line_start = 0;
  for (std::size_t at = out.find("\r\n"); at != std::string::npos; at = out.find("\r\n", line_start)) {
    // The longest line starts after an LF that is the first byte of its block: 99 bytes follow,
    // then a whole block without LF and its mark, 99 + 100 + 3 = 202. A line that starts after a
    // cut reaches at most 3 + 100 + 3 = 106.
    EXPECT_LE(at - line_start, 202u);
    line_start = at + 2;
  }
}

// A lone CR takes the place of an LF: the rewrite of a text whose lines end in
// CR is that of its copy with LF line ends, byte for byte, wherever the line
// ends fall in the blocks.
TEST(RewriteText, CarriageReturnLineEndsGiveTheRewriteOfLineFeeds) {
  std::mt19937 random(13);
  std::string with_line_feeds;
  while (with_line_feeds.size() < 50'000) {
    // Lengths from 0 to 319 give empty lines, where the copy has two CRs in a row, as well as
    // lines that are cut more than once.
    with_line_feeds.append(static_cast<std::size_t>(random() % 320), 'k');
    with_line_feeds += '\n';
  }
  std::string with_carriage_returns = with_line_feeds;
  // Swaps one byte for one byte, so each line end keeps its offset and the blocks of both texts
  // end at the same places.
  std::replace(with_carriage_returns.begin(), with_carriage_returns.end(), '\n', '\r');
  EXPECT_EQ(rewrite_text(with_carriage_returns), rewrite_text(with_line_feeds));
}

// --- On files ----------------------------------------------------------------

// The line ends that fall at the ends of the reads of data.txt: a CR whose LF
// (after any 0xFF and 0xFE) the next read brings stays a CR LF, a CR that no
// LF follows ends its line.
TEST(RewriteInput, LineEndsAcrossReadsAreThoseOfTheWholeText) {
  testing::ScratchFolder scratch;
  const std::string ends[] = {"\r", "\n", "\r\n", "\r\xFF\xFE\xFF\n", "\r\xFF\xFF", "\r\r\n"};
  std::mt19937 random(17);
  std::string input;
  while (input.size() < 1'500'000) {
    input.append(static_cast<std::size_t>(random() % 50), 'w');
    input += ends[random() % std::size(ends)];
  }
  testing::write_bytes("data.txt", input);
  rewrite_input(operating_system_files());
  EXPECT_EQ(testing::read_bytes("data2.txt"), rewrite_text(input));

  // A CR as the very last byte of the first read, followed by an LF or not.
  for (const std::string after : {"\nTI y\n", "TI y\n", "\xFF\xFE\nTI y\n"}) {
    std::string edge;
    while (edge.size() + 50 < 64'000) edge += std::string(49, 'v') + "\n";
    // The loop stops at 63,950 bytes; 49 more make 63,999, and the CR becomes byte 64,000. That is
    // a multiple of 100, so a block ends there too.
    edge.append(63'999 - edge.size(), 'v');
    edge += '\r';
    edge += after;
    testing::write_bytes("data.txt", edge);
    rewrite_input(operating_system_files());
    EXPECT_EQ(testing::read_bytes("data2.txt"), rewrite_text(edge)) << ::testing::PrintToString(after);
  }
}

TEST(RewriteInput, StreamsExactlyAsTheBlockRules) {
  testing::ScratchFolder scratch;
  // Longer than one read buffer, with junk, NUL, 0xFF/0xFE and lines of every length.
  std::mt19937 random(11);
  std::string input;
  while (input.size() < 2'345'678) {
    // One draw in 60 each gives a CR LF, an LF and a run of up to 399 letters, long enough to be
    // cut several times; the rest are single bytes of any value.
    const int pick = static_cast<int>(random() % 60);
    if (pick == 0) {
      input += "\r\n";
    } else if (pick == 1) {
      input += "\n";
    } else if (pick == 2) {
      input.append(static_cast<std::size_t>(random() % 400), 'q');
    } else {
      input.push_back(static_cast<char>(random() % 256));
    }
  }
  testing::write_bytes("data.txt", input);
  rewrite_input(operating_system_files());
  EXPECT_EQ(testing::read_bytes("data2.txt"), rewrite_text(input));
}

TEST(RewriteInput, InputOfWholeReadBuffersEndsWithTheBlankLine) {
  testing::ScratchFolder scratch;
  std::string input;
  while (input.size() < 3'000'000) input += std::string(49, 'r') + "\n";
  testing::write_bytes("data.txt", input);
  rewrite_input(operating_system_files());
  const std::string out = testing::read_bytes("data2.txt");
  EXPECT_EQ(out, rewrite_text(input));
  // The 3,000,000 bytes are exactly 30,000 blocks, so the last read brings nothing and is
  // rewritten as an empty input is.
  EXPECT_EQ(out.substr(out.size() - kEmptyInputLine.size()), kEmptyInputLine);
}

TEST(RewriteInput, OneHugeLineWithoutLineEnd) {
  testing::ScratchFolder scratch;
  const std::string input(5'000'050, 'z');
  testing::write_bytes("data.txt", input);
  rewrite_input(operating_system_files());
  const std::string out = testing::read_bytes("data2.txt");
  // 50,000 full blocks, each cut, then a last read of 50 bytes padded with blanks.
  const std::string cut_block = std::string(100, 'z') + "|||\r\n   ";
  std::string expected;
  for (int i = 0; i < 50'000; ++i) expected += cut_block;
  // The three blanks after the mark are absent, as a short read is trimmed on the right; the 50
  // blanks of padding stay because the mark follows them.
  expected += std::string(50, 'z') + std::string(50, ' ') + "|||\r\n";
  EXPECT_EQ(out, expected);
}

// The disk's files, recording the hints and the reads of data.txt.
class RecordedInputReads : public FileSystem {
 public:
  struct Range {
    std::int64_t from, to;
  };
  FileDescriptor open_existing(const std::string& name, bool writable) override {
    const FileDescriptor fd = FileSystem::open_existing(name, writable);
    if (name == "data.txt") input_ = fd;
    return fd;
  }
  std::int64_t read_at(FileDescriptor fd, char* data, std::size_t size, std::int64_t offset) override {
    const std::int64_t got = FileSystem::read_at(fd, data, size, offset);
    // Stores how far the hints reach at this moment, so that a hint given after the read cannot
    // count for it. A read that brings no bytes, as at the end of the file, is left out.
    if (fd == input_ && got > 0) reads.push_back({offset, offset + got, hinted_to()});
    return got;
  }
  void will_read(FileDescriptor fd, std::int64_t offset, std::int64_t size) override {
    if (fd == input_) hints.push_back({offset, offset + size});
    FileSystem::will_read(fd, offset, size);
  }
  // How far the hints so far reach without a gap from the start.
  std::int64_t hinted_to() const {
    std::int64_t to = 0;
    for (const Range& hint : hints) {
      // A hint that starts beyond the stretch covered so far leaves a gap and is not counted:
      // after 0 to 10 and 10 to 20, one from 30 to 40 leaves the result at 20. One pass is enough
      // for hints given in rising order.
      if (hint.from <= to) to = std::max(to, hint.to);
    }
    return to;
  }
  struct Read {
    std::int64_t from, to, hinted_before;
  };
  std::vector<Range> hints;
  std::vector<Read> reads;

 private:
  FileDescriptor input_ = -1;
};

// A run's files may push the input out of memory before the import reads it:
// every read of data.txt lies within what was asked for before it, a good
// stretch ahead, and no byte is asked for twice.
TEST(RewriteInput, TheInputIsAskedForAheadOfEveryRead) {
  testing::ScratchFolder scratch;
  std::string input;
  while (input.size() < (std::size_t{80} << 20)) input += std::string(99, 'r') + "\n";
  testing::write_bytes("data.txt", input);
  RecordedInputReads recorded;
  rewrite_input(recorded);
  ASSERT_FALSE(recorded.reads.empty());
  for (const auto& read : recorded.reads) {
    // Asks for 32 MiB beyond the end of the read, or for the end of the input if that is nearer.
    // With 80 MiB of input, a read ending at 1 MiB needs hints up to 33 MiB, and one ending past
    // 48 MiB needs them for the whole input.
    EXPECT_GE(read.hinted_before, std::min<std::int64_t>(read.to + (std::int64_t{32} << 20), input.size()))
        << "read at " << read.from;
  }
  for (std::size_t i = 1; i < recorded.hints.size(); ++i) {
    EXPECT_GE(recorded.hints[i].from, recorded.hints[i - 1].to) << "hint " << i;
  }
  EXPECT_EQ(testing::read_bytes("data2.txt"), rewrite_text(input));
}

TEST(RewriteInput, ReplacesAnOlderRewrite) {
  testing::ScratchFolder scratch;
  // 5,000 bytes against the 336 of the new rewrite, so a tail left from the old file would show.
  testing::write_bytes("data2.txt", std::string(5000, 'o'));
  testing::write_bytes("data.txt", example_input());
  rewrite_input(operating_system_files());
  EXPECT_EQ(testing::read_bytes("data2.txt"), example_rewrite());
}

TEST(RewriteInput, UnreadableInputIsReportedAndNothingWritten) {
  testing::ScratchFolder scratch;
  // A directory takes the input's name, which must be reported as a failed open, not a failed
  // read.
  std::filesystem::create_directory("data.txt");
  testing::FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(rewrite_input(operating_system_files()), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].kind, FailureKind::open);
  EXPECT_EQ(recorder.failures[0].subject, "data.txt");
  EXPECT_FALSE(std::filesystem::exists("data2.txt"));
}

TEST(RewriteInput, RetryAfterTheInputBecameReadable) {
  testing::ScratchFolder scratch;
  std::filesystem::create_directory("data.txt");
  int asked = 0;
  set_failure_handler([&](const Failure&) {
    ++asked;
    // The directory has to go before a file of the same name can be written; the retry then opens
    // that file.
    std::filesystem::remove("data.txt");
    testing::write_bytes("data.txt", example_input());
    return FailureChoice::retry;
  });
  rewrite_input(operating_system_files());
  EXPECT_EQ(asked, 1);
  EXPECT_EQ(testing::read_bytes("data2.txt"), example_rewrite());
}

TEST(RewriteInput, InputWithoutReadPermissionIsReported) {
  testing::ScratchFolder scratch;
  testing::write_bytes("data.txt", example_input());
  std::filesystem::permissions("data.txt", std::filesystem::perms::none);
  // A user such as root can read the file in spite of its permissions, and then there is no
  // failure to test.
  if (std::FILE* probe = std::fopen("data.txt", "rb")) {
    std::fclose(probe);
    GTEST_SKIP() << "permissions are not enforced for this user";
  }
  testing::FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(rewrite_input(operating_system_files()), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].kind, FailureKind::open);
  EXPECT_EQ(recorder.failures[0].subject, "data.txt");
  EXPECT_FALSE(std::filesystem::exists("data2.txt"));
}

}  // namespace
}  // namespace wosnet
