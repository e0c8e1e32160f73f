// data2.txt into data.dbf: one row per line, tag and data.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "import/import_steps.h"
#include "support/scratch.h"
#include "table/table.h"
#include "tables_reading.h"

namespace wosnet {
namespace {

using Rows = std::vector<std::vector<std::string>>;

Rows load(const std::string& input) {
  testing::write_bytes("data.txt", input);
  rewrite_input();
  create_import_tables();
  load_tagged_lines();
  return testing::trimmed_rows("data.dbf", {"fieldn", "data"});
}

TEST(LoadTaggedLines, WorkedExampleGivesTenRows) {
  testing::ScratchFolder scratch;
  const Rows rows = load(testing::crlf_lines(
      {"PT J", "AU Quorn, AB", "   Pelmet, C", "TI Tracer flow in a model estuary",
       "AB We measured the dispersion of a dye tracer released at the head of a laboratory model estuary "
       "under steady river inflow and a tidal cycle of twelve minutes, and we compare the observed plume "
       "with a simple box model of the flushing time.",
       "ER", "", "EF"}));
  const Rows expected = {
      {"PT", "J"},
      {"AU", "Quorn, AB"},
      {"", "Pelmet, C"},
      {"TI", "Tracer flow in a model estuary"},
      {"AB",
       "We measured the dispersion of a dye tracer released at the head of a laboratory model estuary under "
       "steady river inflow and a ti|||"},
      {"", "dal cycle of twelve minutes, and we compare the observed plume with a simple box model of the "
           "flushi|||"},
      {"", "ng time."},
      {"ER", ""},
      {"", ""},
      {"EF", ""},
  };
  EXPECT_EQ(rows, expected);
  // The tags keep their blank: three characters each.
  const Rows raw = testing::table_rows("data.dbf", {"fieldn"});
  EXPECT_EQ(raw[0][0], "PT ");
  EXPECT_EQ(raw[2][0], "   ");
}

TEST(LoadTaggedLines, EmptyInputGivesOneBlankRow) {
  testing::ScratchFolder scratch;
  const Rows raw = [] {
    testing::write_bytes("data.txt", "");
    rewrite_input();
    create_import_tables();
    load_tagged_lines();
    return testing::table_rows("data.dbf", {"fieldn", "data"});
  }();
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0][0], "   ");
  EXPECT_EQ(raw[0][1], std::string(97, ' ') + "|||" + std::string(110, ' '));
}

TEST(LoadTaggedLines, EfpLineOpensADocument) {
  testing::ScratchFolder scratch;
  const Rows rows = load("EFPT J\nTI A title\nER\n");
  ASSERT_GE(rows.size(), 2u);
  EXPECT_EQ(rows[0], (std::vector<std::string>{"PT", "T J"}));
  document_pass();
  text_field_pass();
  EXPECT_EQ(testing::trimmed_rows("core.dbf", {"nr", "ti"}), (Rows{{"n1", "A title"}}));
}

TEST(LoadTaggedLines, ReplacesTheRowsOfAnEarlierLoad) {
  testing::ScratchFolder scratch;
  load("PT J\nTI First\n");
  testing::write_bytes("data.txt", "PT J\n");
  rewrite_input();
  load_tagged_lines();
  EXPECT_EQ(testing::trimmed_rows("data.dbf", {"fieldn", "data"}), (Rows{{"PT", "J"}}));
}

}  // namespace
}  // namespace wosnet
