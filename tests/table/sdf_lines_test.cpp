// The line rules of SDF text, read through the file layer.
#include "table/sdf_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "table/memory_file_system.h"

namespace wosnet {
namespace {

struct LinesCase {
  const char* what;
  std::string text;
  std::size_t width;
  std::vector<std::string> lines;
};

std::vector<std::string> lines_of(const std::string& text, std::size_t width, std::int64_t& consumed,
                                  std::int64_t& length) {
  MemoryFileSystem memory;
  memory.put("text.txt", text);
  std::vector<std::string> lines;
  {
    const File file = File::open(memory, "text.txt", false, false);
    SdfLineReader reader(file, width);
    std::string line;
    while (reader.next(line)) lines.push_back(line);
    EXPECT_FALSE(reader.failed());
    consumed = reader.consumed();
    length = reader.text_length();
  }
  return lines;
}

TEST(SdfLines, EndAtCrLfOnlyAndKeepTheFirstBytes) {
  const LinesCase cases[] = {
      {"two lines", "a\r\nbc\r\n", 5, {"a", "bc"}},
      {"a lone LF is a byte of the line", "a\nb\r\n", 5, {"a\nb"}},
      {"a lone CR is a byte of the line", "a\rb\r\n", 5, {"a\rb"}},
      {"a last line without CR LF counts", "a\r\nbc", 5, {"a", "bc"}},
      {"the last byte 0x1A is no line", "abc\r\n\x1A", 5, {"abc"}},
      {"0x1A elsewhere is a byte", "a\x1A" "b\r\n", 5, {"a\x1A" "b"}},
      {"only the very last 0x1A goes", "a\r\n\x1A\x1A", 5, {"a", "\x1A"}},
      {"a long line keeps its first bytes", "abcdefgh\r\nxy\r\n", 5, {"abcde", "xy"}},
      {"a CR past the kept bytes", "abcde\r\nf\r\n", 5, {"abcde", "f"}},
      {"LF kept as the last byte of a cut line", "abcd\nxyz\r\n", 5, {"abcd\n"}},
      {"empty lines", "\r\n\r\n", 5, {"", ""}},
      {"no text", "", 5, {}},
      {"only the end mark", "\x1A", 5, {}},
  };
  for (const LinesCase& c : cases) {
    std::int64_t consumed = 0;
    std::int64_t length = 0;
    EXPECT_EQ(lines_of(c.text, c.width, consumed, length), c.lines) << c.what;
    const bool marked = !c.text.empty() && c.text.back() == '\x1A';
    EXPECT_EQ(length, static_cast<std::int64_t>(c.text.size()) - (marked ? 1 : 0)) << c.what;
    EXPECT_EQ(consumed, length) << c.what;
  }
}

}  // namespace
}  // namespace wosnet
