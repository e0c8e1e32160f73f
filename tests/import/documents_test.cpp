// core.dbf as the import of the documents fills it.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import/import_schemas.h"
#include "import/import_steps.h"
#include "support/scratch.h"
#include "tables_reading.h"

namespace wosnet {
namespace {

using Rows = std::vector<std::vector<std::string>>;
using testing::crlf_lines;

// core.dbf's field names, in its order.
std::vector<std::string> core_field_names() {
  std::vector<std::string> names;
  for (const FieldSpec& field : kCoreFields) names.emplace_back(field.name);
  return names;
}

const std::vector<std::string> kExampleDocument = {
    "PT J",
    "AU Quorn, AB",
    "   Pelmet, C",
    "AF Quorn, Alba B.",
    "   Pelmet, Cyril",
    "TI Tracer flow in a model estuary with",
    "   tidal forcing",
    "SO JOURNAL OF MODEL",
    "   HYDRAULICS",
    "LA English",
    "DT Article",
    "DE estuary; tracer; flushing time",
    "ID DISPERSION; MIXING",
    "NR 2",
    "TC 5",
    "Z9 6",
    "SN 1234-5678",
    "J9 J MODEL HYDRAUL",
    "PD JUN",
    "PY 2009",
    "VL 21",
    "IS 3",
    "BP 101",
    "EP 110",
    "DI 10.0000/example.101",
    "PG 10",
    "WC Water Resources; Engineering, Civil",
    "SC Water Resources; Engineering",
    "GA 123AB",
    "UT WOS:000123456700001",
    "ER",
};

std::vector<std::string> with_header_and_end(std::vector<std::string> document) {
  document.insert(document.begin(), {"FN Clarivate Analytics Web of Science", "VR 1.0"});
  document.insert(document.end(), {"", "EF"});
  return document;
}

TEST(DocumentRecords, WorkedExampleFillsAllFields) {
  testing::ScratchFolder scratch;
  testing::import_through_text_fields(crlf_lines(with_header_and_end(kExampleDocument)));
  const Rows rows = testing::trimmed_rows("core.dbf", core_field_names());
  const Rows expected = {{
      "n1",
      "Tracer flow in a model estuary with tidal forcing",
      "JOURNAL OF MODEL HYDRAULICS",
      "",
      "English",
      "Article",
      "",
      "1234-5678",
      "",
      "     5",
      "101",
      "110",
      "10",
      "J MODEL HYDRAUL",
      "2009",
      "JUN",
      "21",
      "3",
      "10.0000/example.101",
      "WOS:000123456700001",
      "",
      "",
      "estuary; tracer; flushing time",
      "    2",
      "Water Resources; Engineering, Civil",
      "Water Resources; Engineering",
      "DISPERSION; MIXING",
      "",
      "",
      "     6",
      "     0",
      "     0",
      "123AB",
      // The own reference key is filled in the same walk: first author, PY, J9, "V" VL, "P" BP.
      "Quorn AB, 2009, J MODEL HYDRAUL, V21, P101",
  }};
  EXPECT_EQ(rows, expected);
  // Character fields are stored at their full width.
  EXPECT_EQ(testing::table_rows("core.dbf", {"nr"})[0][0], "n1      ");
}

TEST(DocumentRecords, AbstractCutTwiceIsTheInputTextStoredOnce) {
  testing::ScratchFolder scratch;
  const std::string abstract =
      "We measured the dispersion of a dye tracer released at the head of a laboratory model estuary "
      "under steady river inflow and a tidal cycle of twelve minutes, and we compare the observed plume "
      "with a simple box model of the flushing time.";
  testing::import_through_text_fields(crlf_lines(
      {"PT J", "AU Quorn, AB", "   Pelmet, C", "TI Tracer flow in a model estuary", "AB " + abstract, "ER", "", "EF"}));

  const Rows rows = testing::table_rows("core.dbf", {"ab"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].substr(0, rows[0][0].find_last_not_of(' ') + 1), abstract);

  // core.dbt holds the joined text once, at block 1: the abstract, then the
  // blanks that pad the DATA of its last line ("ng time." and 202 blanks),
  // then the two end bytes; the next free block is 2.
  const std::string memo = testing::read_bytes("core.dbt");
  ASSERT_EQ(memo.size(), 512u + abstract.size() + 202u + 2u);
  EXPECT_EQ(memo.substr(512), abstract + std::string(202, ' ') + "\x1A\x1A");
  EXPECT_EQ(testing::little_endian(memo, 0, 4), 2u);

  // The row points at it.
  const std::string core = testing::read_bytes("core.dbf");
  const std::size_t header_length = testing::little_endian(core, 8, 2);
  std::size_t offset = 1;
  for (const auto& field : testing::table_fields("core.dbf")) {
    if (field.name == "AB") break;
    offset += static_cast<std::size_t>(field.width);
  }
  EXPECT_EQ(core.substr(header_length + offset, 10), "         1");
}

// An abstract of many short lines costs the memo file its length once, not
// a copy for each line.
TEST(DocumentRecords, AbstractOfManyLinesIsStoredOnceWhole) {
  testing::ScratchFolder scratch;
  std::vector<std::string> lines = {"PT J", "AB w0"};
  std::string abstract = "w0";
  for (int i = 1; i < 20'000; ++i) {
    lines.push_back("   w" + std::to_string(i));
    abstract += " w" + std::to_string(i);
  }
  lines.insert(lines.end(), {"ER", "", "EF"});
  testing::import_through_text_fields(crlf_lines(lines));

  const Rows rows = testing::table_rows("core.dbf", {"ab"});
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0][0].substr(0, rows[0][0].find_last_not_of(' ') + 1), abstract);
  // The text with the blanks of its last line's DATA (210 bytes, "w19999" and 204 blanks).
  const std::size_t stored = abstract.size() + 204;
  EXPECT_EQ(std::filesystem::file_size("core.dbt"), 512u + stored + 2u);
  EXPECT_EQ(testing::little_endian(testing::read_bytes("core.dbt"), 0, 4), 1u + stored / 512u + 1u);
}

struct CoreCase {
  const char* name;
  std::string input;
  std::vector<std::string> fields;
  Rows expected;
};

std::vector<CoreCase> core_cases() {
  const std::string keywords = std::string(120, 'k') + " " + std::string(106, 'w');
  return {
      {"no document", "FN x\nVR 1.0\nTI Not a document\nEF\n", {"nr"}, {}},
      {"counts absent, given, and NR into NREF", "PT J\nTC 12\nNR 35\nER\nPT J\nER\n", {"nr", "tc", "nref", "z9"},
       {{"n1", "    12", "   35", "     0"}, {"n2", "     0", "    0", "     0"}}},
      {"last line of the table ends the document", "PT J\nTI Last\nTC 7", {"nr", "ti", "tc"},
       {{"n1", "Last", "     7"}}},
      {"two PT rows in a row", "PT J\nPT J\nTI Second\nTC 3\n", {"nr", "ti", "tc"},
       {{"n1", "", "     0"}, {"n2", "Second", "     3"}}},
      {"PT row as the last row starts no document", "PT J\nTI Only\nPT J\n", {"nr", "ti"}, {{"n1", "Only"}}},
      {"repeated tag replaces the earlier one", "PT J\nTI First title\nPY 2001\nTI Second title\nPY 2002\n",
       {"ti", "py"}, {{"Second title", "2002"}}},
      {"ER does not end a document", "PT J\nER\nTC 4\nTI After ER\n", {"ti", "tc"}, {{"After ER", "     4"}}},
      {"page count keeps three characters", "PT J\nPG 1234\n", {"pg"}, {{"123"}}},
      // DE wraps over continuation lines in today's exports (it once kept its first line only).
      {"continuation lines of DE are joined", "PT J\nDE one; two\n   three\n", {"de"}, {{"one; two three"}}},
      // The DE line is cut after 192 characters of its text and joined again
      // exactly (it once kept only the first piece).
      {"DE cut by the rewrite is joined exactly", "PT J\nDE " + keywords + "\n", {"de"}, {{keywords}}},
      {"RP with continuation lines", "PT J\nRP Quorn, A (corresponding author), Univ X,\n   Springfield, USA.\n",
       {"rp"}, {{"Quorn, A (corresponding author), Univ X, Springfield, USA."}}},
      {"continuation line of blanks adds nothing", "PT J\nTI Tracer flow\n   \n", {"ti"}, {{"Tracer flow"}}},
      {"title and source joined and trimmed", "PT J\nTI A  \n   b\nSO X\n   Y   \n", {"ti", "so"}, {{"A b", "X Y"}}},
      {"PM and DI go to PMID and DOI", "PT J\nPM 12345678\nDI 10.1/x\n", {"pmid", "doi"},
       {{"12345678", "10.1/x"}}},
  };
}

TEST(DocumentRecords, TagRulesAndEdgeCases) {
  for (const CoreCase& test : core_cases()) {
    testing::ScratchFolder scratch;
    testing::import_through_text_fields(test.input);
    EXPECT_EQ(testing::trimmed_rows("core.dbf", test.fields), test.expected) << test.name;
  }
}

TEST(DocumentRecords, TitleCutInsideAWordIsJoinedExactly) {
  testing::ScratchFolder scratch;
  // The first block ends inside the title; the second lies wholly inside it.
  const std::string title = std::string(60, 'a') + " " + std::string(150, 'b') + " tail";
  testing::import_through_text_fields("PT J\nTI " + title + "\nER\n");
  EXPECT_EQ(testing::trimmed_rows("core.dbf", {"ti"}), (Rows{{title}}));
}

TEST(DocumentRecords, ReprintAddressCutByTheRewriteIsJoinedExactly) {
  testing::ScratchFolder scratch;
  // The second block lies wholly inside the RP line, which is cut after 192
  // characters of its text; the piece follows without a blank (only the
  // first piece was once kept, and the country was lost).
  testing::import_through_text_fields("PT J\nRP " + std::string(250, 'r') + " end\nER\n");
  EXPECT_EQ(testing::trimmed_rows("core.dbf", {"rp"}), (Rows{{std::string(250, 'r') + " end"}}));
}

}  // namespace
}  // namespace wosnet
