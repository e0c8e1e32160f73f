// au.dbf, af.dbf and em.dbf: one row per line of a list, numbered in the list.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/scratch.h"
#include "tables_reading.h"

namespace wosnet {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows list_rows(const std::string& table) { return testing::trimmed_rows(table, {"nr", "au", "aunr"}); }

TEST(AuthorLists, WorkedExample) {
  testing::ScratchFolder scratch;
  testing::import_through_text_fields(testing::crlf_lines({
      "PT J",
      "AU Quorn, AB",
      "   Pelmet, C",
      "AF Quorn, Alba B.",
      "   Pelmet, Cyril",
      "TI Tracer flow in a model estuary",
      "EM a.quorn@estuary.example.org; c.pelmet@estuary.example.org",
      "ER",
  }));
  EXPECT_EQ(list_rows("au.dbf"), (Rows{{"n1", "Quorn, AB", "   1"}, {"n1", "Pelmet, C", "   2"}}));
  EXPECT_EQ(list_rows("af.dbf"), (Rows{{"n1", "Quorn, Alba B.", "   1"}, {"n1", "Pelmet, Cyril", "   2"}}));
  EXPECT_EQ(list_rows("em.dbf"),
            (Rows{{"n1", "a.quorn@estuary.example.org; c.pelmet@estuary.example.org", "   1"}}));
}

TEST(AuthorLists, DocumentsInOrderAndOnlyTheirOwnLists) {
  testing::ScratchFolder scratch;
  testing::import_through_text_fields(
      "PT J\nAU One, A\n   Two, B\n   Three, C\nER\n\nPT J\nTI No authors\nER\n\nPT J\nAU Four, D\nER\nEF\n");
  EXPECT_EQ(list_rows("au.dbf"), (Rows{{"n1", "One, A", "   1"},
                                       {"n1", "Two, B", "   2"},
                                       {"n1", "Three, C", "   3"},
                                       {"n3", "Four, D", "   1"}}));
  EXPECT_TRUE(list_rows("af.dbf").empty());
  EXPECT_TRUE(list_rows("em.dbf").empty());
}

TEST(AuthorLists, RepeatedTagNumbersFromOneAgain) {
  testing::ScratchFolder scratch;
  testing::import_through_text_fields("PT J\nAU One, A\n   Two, B\nTI Title\nAU Three, C\nER\n");
  EXPECT_EQ(list_rows("au.dbf"),
            (Rows{{"n1", "One, A", "   1"}, {"n1", "Two, B", "   2"}, {"n1", "Three, C", "   1"}}));
}

TEST(AuthorLists, LongNameIsCutTo80) {
  testing::ScratchFolder scratch;
  const std::string name = "Longname, " + std::string(85, 'x');
  ASSERT_EQ(name.size(), 95u);
  testing::import_through_text_fields("PT J\nAF " + name + "\n");
  EXPECT_EQ(list_rows("af.dbf"), (Rows{{"n1", name.substr(0, 80), "   1"}}));
}

TEST(AuthorLists, CutEmailLineGivesTwoRows) {
  testing::ScratchFolder scratch;
  // The second block lies wholly inside the EM line and ends just before a
  // blank; the cut line's row keeps its first 80 characters.
  const std::string first = std::string(91, 'e') + "@x.org;" + std::string(94, 'f');
  const std::string rest = " second@example.org";
  testing::import_through_text_fields("PT J\nEM " + first + rest + "\nER\n");
  EXPECT_EQ(list_rows("em.dbf"), (Rows{{"n1", first.substr(0, 80), "   1"}, {"n1", rest, "   2"}}));
}

TEST(AuthorLists, ShortCutLineKeepsItsMarker) {
  testing::ScratchFolder scratch;
  // The EM line opens the second block, whose 0xFF bytes vanish: the block
  // has no line feed, so the line is cut after a few characters.
  const std::string first_block = "PT J\nTI " + std::string(91, 't') + "\n";
  ASSERT_EQ(first_block.size(), 100u);
  testing::import_through_text_fields(first_block + "EM a@x.org;" + std::string(89, '\xFF') + " b@y.org\nER\n");
  EXPECT_EQ(list_rows("em.dbf"), (Rows{{"n1", "a@x.org;|||", "   1"}, {"n1", " b@y.org", "   2"}}));
}

}  // namespace
}  // namespace wosnet
