#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include <vector>

#include "import/abstracts_text.h"
#include "support/full_disk.h"
#include "support/scratch.h"
#include "table/failure.h"

namespace wosnet::testing {
namespace {

// abstract.txt as a copy of temp.txt in 512-byte blocks leaves it, whatever
// pieces temp.txt's bytes come in: one byte at a time, a few, or all at once.
TEST(AbstractsCopy, DropsTheFirstLineBreakAndTrailingBlanksOfTheLastBlock) {
  struct Case {
    std::string temp, copy;
  };
  const std::string full_block = "\r\n" + std::string(510, 'x');
  const std::string block_and_a_bit = "\r\n" + std::string(600, 'y') + "   ";
  // Blanks that end a full block stay: only the last, short block is trimmed.
  const std::string blanks_ending_a_block = "\r\n" + std::string(500, 'z') + std::string(10, ' ');
  const std::string blanks_across_the_block_end = "\r\n" + std::string(505, 'w') + std::string(10, ' ');
  const Case cases[] = {
      {"", ""},
      {"\r\n", ""},
      {"\r", ""},
      {"\r\n   ", ""},
      {"\r\nn1      | text", "n1      | text"},
      {full_block, std::string(510, 'x')},
      {block_and_a_bit, std::string(600, 'y')},
      {blanks_ending_a_block, std::string(500, 'z') + std::string(10, ' ')},
      {blanks_across_the_block_end, std::string(505, 'w') + std::string(5, ' ')},
      {"\r\nn1      | a  \r\nn2      | b ", "n1      | a  \r\nn2      | b"},
  };
  for (const Case& c : cases) {
    for (const std::size_t piece : {std::size_t{1}, std::size_t{7}, c.temp.size()}) {
      ScratchFolder scratch;
      write_bytes("abstract.txt", "old contents that must go");
      AbstractCopy copy(operating_system_files(), "abstract.txt");
      for (std::size_t at = 0; at < c.temp.size(); at += std::max<std::size_t>(piece, 1)) {
        copy.add(std::string_view(c.temp).substr(at, piece));
      }
      copy.finish();
      EXPECT_EQ(read_bytes("abstract.txt"), c.copy) << c.temp.size() << " bytes in pieces of " << piece;
    }
  }
}

// temp.txt and abstract.txt from the same lines: the first holds each
// line after a line break, the second drops the first line break.
TEST(AbstractsCopy, LinesOfTheDocumentsInBothFiles) {
  ScratchFolder scratch;
  {
    AbstractLines lines(operating_system_files());
    lines.write("n1      ", "An abstract.   ");
    lines.write("n2      ", "   ");
    lines.write("n3      ", "Another.");
    lines.finish();
  }
  EXPECT_EQ(read_bytes("temp.txt"), "\r\nn1      | An abstract.\r\nn3      | Another.");
  EXPECT_EQ(read_bytes("abstract.txt"), "n1      | An abstract.\r\nn3      | Another.");
}

// Enough lines that temp.txt's buffer is written more than once.
void write_many_lines(AbstractLines& lines) {
  for (int document = 0; document < 200; ++document) lines.write("n1      ", std::string(1000, 'a'));
}

// A file that the disk cannot take is reported by its name when the lines end.
TEST(AbstractsCopy, FullDiskNamesTheFileAtTheEnd) {
  for (const char* name : {"temp.txt", "abstract.txt"}) {
    ScratchFolder scratch;
    std::vector<Failure> reported;
    set_failure_handler([&](const Failure& failure) {
      reported.push_back(failure);
      return FailureChoice::stop;
    });
    {
      FullDisk disk(name, 1000, FullDisk::Room::file_size, FullDisk::Names::exactly);
      AbstractLines lines(disk);
      write_many_lines(lines);
      EXPECT_THROW(lines.finish(), RunStopped) << name;
    }
    set_failure_handler({});
    ASSERT_EQ(reported.size(), 1u) << name;
    EXPECT_EQ(reported[0].kind, FailureKind::write) << name;
    EXPECT_EQ(reported[0].subject, name);
  }
}

// A stop in the middle of the documents after temp.txt lost a write: the
// stop is what the run reports, and the lines so far stay in abstract.txt.
TEST(AbstractsCopy, StopAfterALostWriteOfTempTxt) {
  ScratchFolder scratch;
  FullDisk disk("temp.txt", 1000, FullDisk::Room::file_size, FullDisk::Names::exactly);
  try {
    AbstractLines lines(disk);
    write_many_lines(lines);
    throw RunStopped("Write error: core.dbt");
  } catch (const RunStopped& stop) {
    EXPECT_STREQ(stop.what(), "Write error: core.dbt");
  }
  EXPECT_EQ(read_bytes("abstract.txt").size(), 200 * (8 + 2 + 1000) + 199 * 2);
}

TEST(AbstractsCopy, LineOfADocument) {
  EXPECT_EQ(abstract_line("n1      ", "An abstract.   "), "n1      | An abstract.");
}

}  // namespace
}  // namespace wosnet::testing
