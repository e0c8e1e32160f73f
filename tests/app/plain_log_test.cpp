// The plain log of the console, for output that is no terminal.
#include <gtest/gtest.h>

#include <string>

#include "app/plain_log.h"

namespace wosnet {
namespace {

TEST(PlainLog, LineOutputBecomesLinesAndPositionedTextIsIndented) {
  PlainLog log;
  log.stream_written("\r\n");
  log.stream_written("The data are from ISI's Web-of-Science");
  log.stream_written("\r\n");
  log.stream_written("Any key >");
  log.stream_written("x");
  log.screen_cleared();
  log.text_placed(12, 1, "Processing. Please wait.");
  log.text_placed(16, 10, "Specify threshold ");
  log.text_placed(16, 29, "0.0");
  log.text_placed(16, 0, "          Specify threshold  5.0");
  log.finish();
  EXPECT_EQ(log.take(),
            "\n"
            "The data are from ISI's Web-of-Science\n"
            "Any key >x\n"
            " Processing. Please wait.\n"
            "          Specify threshold  0.0\n"
            "          Specify threshold  5.0\n");
  EXPECT_EQ(log.take(), "");
}

}  // namespace
}  // namespace wosnet
