#include <gtest/gtest.h>

#include <string>

#include "import/abstracts_text.h"
#include "support/scratch.h"

namespace wosnet::testing {
namespace {

TEST(AbstractsCopy, DropsTheFirstLineBreakAndTrailingBlanksOfTheLastBlock) {
  struct Case {
    std::string temp, copy;
  };
  const std::string full_block = "\r\n" + std::string(510, 'x');
  const std::string block_and_a_bit = "\r\n" + std::string(600, 'y') + "   ";
  const Case cases[] = {
      {"", ""},
      {"\r\n", ""},
      {"\r\nn1      | text", "n1      | text"},
      {full_block, std::string(510, 'x')},
      {block_and_a_bit, std::string(600, 'y')},
      {"\r\nn1      | a\r\nn2      | b", "n1      | a\r\nn2      | b"},
  };
  for (const Case& c : cases) {
    ScratchFolder scratch;
    write_bytes("temp.txt", c.temp);
    write_bytes("abstract.txt", "old contents that must go");
    copy_without_first_line_break("temp.txt", "abstract.txt");
    EXPECT_EQ(read_bytes("abstract.txt"), c.copy) << c.temp.size();
  }
}

TEST(AbstractsCopy, LineOfADocument) {
  EXPECT_EQ(abstract_line("n1      ", "An abstract.   "), "n1      | An abstract.");
}

}  // namespace
}  // namespace wosnet::testing
