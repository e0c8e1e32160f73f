/*
 * Checks the two text files made for VOSviewer: the map, with a header and one row per city, and
 * the network, with one row per linked pair and no header. The texts are compared byte by byte,
 * including tabs and CR LF line ends, and a last test writes both files into the working folder.
 */
#include "report/vosviewer_files.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "support/scratch.h"
#include "table/file_io.h"

namespace wosnet {
namespace {

// Pairs name cities by their index from 0, followed by the co-occurrence count and the cosine. The
// files number cities from 1, so {0, 1, 3, 0.0} is written as 1, 2, 3.
ReportFacts three_cities() {
  ReportFacts facts;
  facts.cities = {{"Amsterdam, Netherlands", 4, "Netherlands"},
                  {"Leiden, Netherlands", 2, "Netherlands"},
                  {"Paris, France", 1, "France"}};
  facts.pairs = {{0, 1, 3, 0.0}, {1, 2, 1, 0.0}};
  return facts;
}

TEST(VosviewerMap, HeaderItemsAndPositionsWithQuotedLabels) {
  EXPECT_EQ(vosviewer_map_text(three_cities(), {{0.25, 0.5}, {1.0, 0.0}, {-4.8936, 52.3740}}),
            "id\tlabel\tx\ty\tweight<Addresses>\r\n"
            "1\t\"Amsterdam, Netherlands\"\t0.2500\t0.5000\t4\r\n"
            "2\t\"Leiden, Netherlands\"\t1.0000\t0.0000\t2\r\n"
            "3\t\"Paris, France\"\t-4.8936\t52.3740\t1\r\n");
}

TEST(VosviewerMap, WithoutPositionsTheColumnsAreLeftOut) {
  // Without positions both the x and y headings and their cells go, so the rows still match the
  // header.
  EXPECT_EQ(vosviewer_map_text(three_cities(), {}),
            "id\tlabel\tweight<Addresses>\r\n"
            "1\t\"Amsterdam, Netherlands\"\t4\r\n"
            "2\t\"Leiden, Netherlands\"\t2\r\n"
            "3\t\"Paris, France\"\t1\r\n");
}

TEST(VosviewerMap, LabelsThatWouldBreakTheColumns) {
  struct Case {
    std::string label;
    std::string written;
  };
  const Case cases[] = {
      {"Xi'an, Peoples R China", "\"Xi'an, Peoples R China\""},
      {"Say \"Hi\", USA", "\"Say 'Hi', USA\""},          // no escape inside quotes
      {"Tab\there, USA", "\"Tab here, USA\""},           // a tab would start a column
      {"S\xC3\xA3o Paulo, Brazil", "\"S\xC3\xA3o Paulo, Brazil\""},
      {"Bras\xC3", "\"Bras\xEF\xBF\xBD\""},               // a character cut by the field width
      {"\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9, Egypt",
       "\"\xD8\xA7\xD9\x84\xD9\x82\xD8\xA7\xD9\x87\xD8\xB1\xD8\xA9, Egypt\""},  // right-to-left script
  };
  for (const Case& c : cases) {
    ReportFacts facts;
    facts.cities = {{c.label, 1, ""}};
    EXPECT_EQ(vosviewer_map_text(facts, {}), "id\tlabel\tweight<Addresses>\r\n1\t" + c.written + "\t1\r\n")
        << c.label;
  }
}

TEST(VosviewerNetwork, OnePositiveLinkPerPairWithoutHeader) {
  ReportFacts facts = three_cities();
  facts.pairs.push_back({0, 2, 0, 0.4});  // a cosine without co-occurrence is no link
  EXPECT_EQ(vosviewer_network_text(facts), "1\t2\t3\r\n2\t3\t1\r\n");
  // No pairs give an empty text, not even a line end.
  EXPECT_EQ(vosviewer_network_text(ReportFacts{}), "");
}

TEST(VosviewerFiles, BothAreWrittenIntoTheFolder) {
  testing::ScratchFolder folder;
  write_vosviewer_files(operating_system_files(), three_cities(), {});
  EXPECT_EQ(testing::read_bytes(folder.path() / "vosviewer-network.txt"), "1\t2\t3\r\n2\t3\t1\r\n");
  // The first bytes are already the header, so nothing such as a byte order mark may precede it.
  EXPECT_EQ(testing::read_bytes(folder.path() / "vosviewer-map.txt").substr(0, 4), "id\tl");
}

}  // namespace
}  // namespace wosnet
