// varlbl.sps: label lines and the file layout.
#include "cities/spss_labels.h"

#include <gtest/gtest.h>

#include "support/scratch.h"
#include "table/file_io.h"

namespace wosnet {
namespace {

TEST(SpssLabelLine, QuotesTheLabelWithoutTrailingBlanks) {
  EXPECT_EQ(spss_label_line("v1        ", "Aachen, Germany                   "), "v1 'Aachen, Germany' /");
}

TEST(SpssLabelLine, DoublesEveryApostropheOfTheLabel) {
  EXPECT_EQ(spss_label_line("v2", "L'aquila, Italy"), "v2 'L''aquila, Italy' /");
  EXPECT_EQ(spss_label_line("v3", "X' /. Delete Variables v1, Y"), "v3 'X'' /. Delete Variables v1, Y' /");
  EXPECT_EQ(spss_label_line("v4", "''"), "v4 '''''' /");
}

TEST(SpssLabelLine, WritesEachControlByteAsABlank) {
  // A CR or LF would end the quoted string, a tab or escape split or hide it.
  EXPECT_EQ(spss_label_line("v5", "Ro\rme, Italy"), "v5 'Ro me, Italy' /");
  EXPECT_EQ(spss_label_line("v6", "Pa\tris\x01, Fr\nance\x1b\x7f\r"), "v6 'Pa ris , Fr ance' /");
  EXPECT_EQ(spss_label_line("v7", "Back\\slash, Italy"), "v7 'Back\\slash, Italy' /");
}

TEST(SpssLabels, OneLabelFileByteForByte) {
  testing::ScratchFolder scratch;
  write_spss_labels(operating_system_files(), {{"v1", "Aachen, Germany"}});
  EXPECT_EQ(testing::read_bytes("varlbl.sps"),
            "\r\nGet translate file='matrix.dbf'/type=db3 /map.\r\nVariable labels \r\n"
            "v1 'Aachen, Germany' /\r\n.\r\n\x1a");
}

}  // namespace
}  // namespace wosnet
