// The recogniser of "Plain text" downloads that the join and the run share,
// and the run's check of data.txt through the table layer's file system.
#include <gtest/gtest.h>

#include <optional>
#include <string>

#include "import/download_check.h"
#include "table/memory_file_system.h"

namespace wosnet {
namespace {

std::string utf16_le(std::string_view ascii) {
  std::string wide;
  for (char byte : ascii) {
    wide.push_back(byte);
    wide.push_back('\0');
  }
  return wide;
}

TEST(DownloadCheck, EachWrongExportIsToldApartByItsFirstBytes) {
  const std::string record = "PT J\r\nAU Quorn, AB\r\nER\r\n";
  struct Case {
    const char* what;
    std::string head;
    const char* refusal;  // nullptr: taken as a download
  };
  const Case cases[] = {
      {"a download", "FN Clarivate Analytics Web of Science\r\nVR 1.0\r\n" + record, nullptr},
      {"a byte-order mark before PT", "\xEF\xBB\xBF" + record, nullptr},
      {"lone CR line ends", "FN x\rVR 1.0\rPT J\rER\r", nullptr},
      {"empty", "", "holds no record"},
      {"a web page", "<!DOCTYPE html>\n<html><body>Session expired</body></html>\n", "holds no record"},
      {"tab-delimited", "PT\tAU\tTI\r\nJ\tQuorn, AB\tFlow\r\n", "is a tab-delimited export"},
      {"UTF-16 with its mark", "\xFF\xFE" + utf16_le("PT\tAU\r\n"), "is a UTF-16 file"},
      {"UTF-16 without a mark", utf16_le("FN Clarivate\r\nPT J\r\n"), "is a UTF-16 file"},
      {"binary with a zero byte", std::string("PK\x03\x04\x14\0\x06\0", 8) + "[Content_Types].xml", "is a binary file"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    const std::optional<std::string> refusal = plain_text_refusal("data.txt", c.head);
    if (c.refusal == nullptr) {
      EXPECT_EQ(refusal, std::nullopt);
      continue;
    }
    ASSERT_TRUE(refusal.has_value());
    EXPECT_TRUE(refusal->starts_with(std::string("wosnet: data.txt ") + c.refusal)) << *refusal;
    EXPECT_TRUE(refusal->ends_with("; export the records again and choose the \"Plain text\" format")) << *refusal;
  }
}

// The check reads data.txt as the import would, through the file system it
// is given, and refuses with the reason before anything is written.
TEST(DownloadCheck, TheRunsCheckOfDataTxtRefusesWithTheReason) {
  MemoryFileSystem memory;
  const auto refusal = [&memory]() -> std::string {
    try {
      check_input_file(memory);
      return "";
    } catch (const InputRefused& refused) {
      return refused.what();
    }
  };
  EXPECT_EQ(refusal(), "wosnet: cannot read data.txt (No such file or directory)");
  memory.put("data.txt", "");
  EXPECT_TRUE(refusal().starts_with("wosnet: data.txt holds no record"));
  // Only the first bytes count: what follows them is not read.
  memory.put("data.txt", "PT J\nER\n" + std::string(kDownloadHeadBytes, 'x') + std::string(1 << 20, '\0'));
  EXPECT_EQ(refusal(), "");
  EXPECT_EQ(memory.names(), std::vector<std::string>{"data.txt"});
}

}  // namespace
}  // namespace wosnet
