// The addresses and their links on whole inputs run through the import.
#include <gtest/gtest.h>

#include "import2_tables.h"

namespace wosnet::testing {
namespace {

const std::vector<std::string> kTwoDocuments = {
    "PT J",
    "AU Quorn, AB",
    "   Pelmet, C",
    "   Varnish, D",
    "   Oakum, E",
    "AF Quorn, Alba B.",
    "   Pelmet, Cyril",
    "   Varnish, Dora",
    "   Oakum, Edwin",
    "TI Tracer flow in a model estuary",
    "C1 [Quorn, Alba B.; Varnish, Dora; Oakum, Edwin] Univ Examplia, Coll Engn, Dept Civil & Environm Engn, "
    "Hydraul & Coastal Engn Lab, 1200 Main St, Springfield, IL 62701 USA.",
    "   [Pelmet, Cyril] Tech Univ Nordvik, Inst Water Engn, Nordvik, Norway.",
    "RP Quorn, AB (reprint author), Univ Examplia, Coll Engn, Springfield, IL 62701 USA.",
    "ER",
    "",
    "PT J",
    "AU Pelmet, C",
    "C1 Univ Lisbon, Fac Ciencias, P-1749016 Lisbon, Portugal.",
    "RP Pelmet, C (reprint author), Univ Porto, Fac Engn, Porto, Portugal.",
    "ER",
    "",
    "EF",
};

std::vector<std::string> cs_row(std::string nr, std::string csnr, std::string cs, std::string country) {
  return {c_field(nr, 8), n_field(csnr, 6), c_field(cs, 254), c_field(country, 80)};
}

std::vector<std::string> csau_row(std::string nr, std::string afnr, std::string csnr) {
  return {c_field(nr, 8), n_field(afnr, 6), n_field(csnr, 6)};
}

TEST(AddressesExample, TwoDocumentsGiveFourAddressRowsAndFourLinks) {
  ScratchFolder scratch;
  run_import_passes(crlf_lines(kTwoDocuments));

  // The example relies on the rewrite having cut the first C1 line.
  const DbfTable data = read_dbf("data.dbf");
  ASSERT_EQ(data.rows[10][1], "C1 ");
  ASSERT_NE(data.rows[10][0].find("Lab, |||"), std::string::npos);

  const DbfTable cs = read_dbf("cs.dbf");
  const std::vector<std::vector<std::string>> expected_cs = {
      cs_row("n1", "1",
             "Univ Examplia, Coll Engn, Dept Civil & Environm Engn, Hydraul & Coastal Engn Lab, 1200 Main St, "
             "Springfield, IL 62701 USA",
             "USA"),
      cs_row("n1", "2", "Tech Univ Nordvik, Inst Water Engn, Nordvik, Norway", "Norway"),
      cs_row("n2", "1", "Univ Lisbon, Fac Ciencias, P-1749016 Lisbon, Portugal", "Portugal"),
      cs_row("n2", "999", "Univ Porto, Fac Engn, Porto, Portugal", "Portugal"),
  };
  EXPECT_EQ(cs.rows, expected_cs);
  EXPECT_EQ(cs.deleted, std::vector<bool>(4, false));

  const DbfTable csau = read_dbf("csau.dbf");
  const std::vector<std::vector<std::string>> expected_links = {
      csau_row("n1", "1", "1"),
      csau_row("n1", "3", "1"),
      csau_row("n1", "4", "1"),
      csau_row("n1", "2", "2"),
  };
  EXPECT_EQ(csau.rows, expected_links);
}

// A document with the given author lists and address lines.
std::vector<std::string> document(const std::vector<std::string>& short_names,
                                  const std::vector<std::string>& full_names, const std::vector<std::string>& c1,
                                  const std::string& reprint = {}) {
  std::vector<std::string> lines = {"PT J"};
  auto add_list = [&](const std::string& tag, const std::vector<std::string>& items) {
    for (std::size_t i = 0; i < items.size(); ++i) lines.push_back((i == 0 ? tag : std::string("   ")) + items[i]);
  };
  add_list("AU ", short_names);
  add_list("AF ", full_names);
  add_list("C1 ", c1);
  if (!reprint.empty()) lines.push_back("RP " + reprint);
  lines.push_back("ER");
  lines.push_back("");
  return lines;
}

std::vector<std::string> joined(const std::vector<std::vector<std::string>>& documents) {
  std::vector<std::string> lines = {"FN Clarivate Analytics Web of Science", "VR 1.0"};
  for (const auto& d : documents) lines.insert(lines.end(), d.begin(), d.end());
  lines.push_back("EF");
  return lines;
}

TEST(AddressesExample, LinksFallBackToTheShortNamesOnlyWhenTheFullNameIsMissing) {
  ScratchFolder scratch;
  run_import_passes(crlf_lines(joined({
      // No full names: both names fall back. Both rows keyed QUORN, AL are
      // linked; for QUORN, AB the walk links the row stored in capitals and
      // stops at the next one, stored as Quorn, AB, whose key is equal but
      // whose name is not.
      document({"QUORN, AL", "QUORN, AB", "Quorn, AB", "QUORN, AB", "QUORN, AL"}, {},
               {"[Quorn, Alba B.; Quorn, AB] Univ Examplia, Springfield, Norway."}),
      // Pelmet, C begins the full name Pelmet, Cyril: found, no exact match,
      // no link and no fall back to the short name PELMET, C.
      document({"PELMET, C"}, {"Pelmet, Cyril"}, {"[Pelmet, C] Tech Univ Nordvik, Nordvik, Norway."}),
      // Pelmet, Cyril is a full name of the document before only: no link,
      // and no fall back to PELMET, CY either.
      document({"PELMET, CY"}, {"Sorrel, Gwen"}, {"[Pelmet, Cyril] Univ Lisbon, Lisbon, Portugal."}),
      // A name twice in the full names gives two links.
      document({"Tansy, F", "Tansy, F"}, {"Tansy, Fern", "Tansy, Fern"}, {"[Tansy, Fern] Univ Porto, Porto, Portugal."}),
  })));
  const DbfTable csau = read_dbf("csau.dbf");
  EXPECT_EQ(csau.rows, (std::vector<std::vector<std::string>>{
                           csau_row("n1", "1", "1"),
                           csau_row("n1", "5", "1"),
                           csau_row("n1", "2", "1"),
                           csau_row("n4", "1", "1"),
                           csau_row("n4", "2", "1"),
                       }));
}

TEST(AddressesExample, LinksAndReprintsCompareRecordNumbersExactly) {
  std::vector<std::vector<std::string>> documents;
  documents.push_back(document({"Quorn, A"}, {"Quorn, Alba"}, {"[Quorn, Alba] Univ A, Dept B, Oslo, Norway."}));
  for (int i = 2; i <= 9; ++i) documents.push_back(document({"Other, X"}, {"Other, Xavier"}, {"Univ C, Bergen, Norway."}));
  // The tenth document names the same author second, and its reprint
  // address would repeat the C1 address of the first document.
  documents.push_back(document({"Pelmet, C", "Quorn, A"}, {"Pelmet, Cyril", "Quorn, Alba"},
                               {"[Quorn, Alba; Pelmet, Cyril] Univ D, Dept E, Trondheim, Norway."},
                               "Quorn, A (reprint author), Univ A, Oslo, Norway."));
  ScratchFolder scratch;
  run_import_passes(crlf_lines(joined(documents)));

  const DbfTable csau = read_dbf("csau.dbf");
  EXPECT_EQ(csau.rows, (std::vector<std::vector<std::string>>{
                           csau_row("n1", "1", "1"),
                           csau_row("n10", "2", "1"),
                           csau_row("n10", "1", "1"),
                       }));
  const DbfTable cs = read_dbf("cs.dbf");
  ASSERT_EQ(cs.rows.size(), 11u);
  EXPECT_EQ(cs.rows[10], cs_row("n10", "999", "Univ A, Oslo, Norway", "Norway"));
}

TEST(AddressesExample, CutPiecesBracketListsAndReprintCleanUp) {
  ScratchFolder scratch;
  run_passes_on_rows({
      "PT J",
      "AU Quorn, AB",
      "   Pelmet, C",
      "   Varnish, D",
      "   Oakum, E",
      "AF Quorn, Alba B.",
      "   Pelmet, Cyril",
      "   Varnish, Dora",
      "   Oakum, Edwin",
      // Address 1: a bracket list cut inside a name, joined over two pieces.
      "C1 [Quorn, Alba B.; Pel|||",
      "   met, Cyril; Varnish, Dora] Univ Examplia, Coll Engn, Dept Civil|||",
      "    & Environm Engn, Springfield, IL 62701 USA.",
      // Address 2: only a bracket list; its link stays, its row goes.
      "   [Oakum, Edwin]",
      // Address 3: no bracket list, cut twice; both pieces are joined (the
      // second was once read as an address of its own).
      "   Univ Nordvik, Inst Water Engn, Sect Hydraul Modelling|||",
      "   , Grp Tidal Flows, Nordvik|||",
      "   , Norway.",
      // Address 4: its last cut piece holds "[" and is lost.
      "   [Quorn, Alba B.] Univ Lisbon, Lisbon|||",
      "   [Oakum, Edwin] Univ Porto, Porto, Portugal.",
      "   Tech Univ Nordvik, Nordvik, Norway.",
      // Repeats address 5 (city segment " Nordvik", country Norway): dropped.
      "RP Quorn, AB (reprint author), Tech Univ Nordvik, Nordvik, Norway.",
      "ER ",
      "PT J",
      "AU Pelmet, C",
      "C1 Univ Lisbon, Fac Ciencias, Lisbon, Portugal.",
      // A cut reprint line is joined without a blank, a continuation with one.
      "RP Pelmet, C (reprint author), Univ Porto, Fac|||",
      "    Engn, Porto,",
      "   Portugal.",
      "ER ",
  });

  const DbfTable cs = read_dbf("cs.dbf");
  EXPECT_EQ(cs.rows, (std::vector<std::vector<std::string>>{
                         cs_row("n1", "1", "Univ Examplia, Coll Engn, Dept Civil & Environm Engn, Springfield, IL 62701 USA",
                                "USA"),
                         cs_row("n1", "3",
                                "Univ Nordvik, Inst Water Engn, Sect Hydraul Modelling, Grp Tidal Flows, Nordvik, Norway",
                                "Norway"),
                         cs_row("n1", "4", "Univ Lisbon, Lisbon", "Lisbon"),
                         cs_row("n1", "5", "Tech Univ Nordvik, Nordvik, Norway", "Norway"),
                         cs_row("n2", "1", "Univ Lisbon, Fac Ciencias, Lisbon, Portugal", "Portugal"),
                         cs_row("n2", "999", "Univ Porto, Fac Engn, Porto, Portugal", "Portugal"),
                     }));

  const DbfTable csau = read_dbf("csau.dbf");
  EXPECT_EQ(csau.rows, (std::vector<std::vector<std::string>>{
                           csau_row("n1", "1", "1"),
                           csau_row("n1", "2", "1"),
                           csau_row("n1", "3", "1"),
                           csau_row("n1", "4", "2"),
                           csau_row("n1", "1", "4"),
                       }));
}

// Reprint rows: none without a comma after the author part unless it names
// Luxembourg, none when nothing is left; a repeated country is folded.
TEST(AddressesExample, ReprintRowsThatAreKeptAndThatAreNot) {
  ScratchFolder scratch;
  run_passes_on_rows({
      "PT J",
      "RP Quorn, AB (reprint author), Springfield",
      "RP Quorn, AB (reprint author)",
      "   ",
      "RP Quorn, AB (reprint author), Univ Luxembourg",
      "RP Quorn, AB (reprint author), Kuwait Univ, Dept Chem, Safat, Kuwait, Kuwait",
  });
  EXPECT_EQ(read_dbf("cs.dbf").rows, (std::vector<std::vector<std::string>>{
                                         cs_row("n1", "999", "Univ Luxembourg", "Univ Luxembourg"),
                                         cs_row("n1", "999", "Kuwait Univ, Dept Chem, Safat, Kuwait", "Kuwait"),
                                     }));
}

// An address cut right before the next document (no cut piece follows)
// takes nothing from it, so the later documents keep their record numbers.
TEST(AddressesExample, CutAddressNeverTakesTheNextDocument) {
  ScratchFolder scratch;
  run_passes_on_rows({
      "PT J",
      "AU Quorn, AB",
      "C1 Univ Examplia, Springfield, Norway|||",
      "PT J",
      "AU Pelmet, C",
      "AF Pelmet, Cyril",
      "C1 [Pelmet, Cyril] Tech Univ Nordvik, Nordvik, Norway|||",
      "PT J",
      "C1 Univ Lisbon, Lisbon, Portugal.",
  });
  EXPECT_EQ(read_dbf("cs.dbf").rows, (std::vector<std::vector<std::string>>{
                                         cs_row("n1", "1", "Univ Examplia, Springfield, Norway", "Norway"),
                                         cs_row("n2", "1", "Tech Univ Nordvik, Nordvik, Norway", "Norway"),
                                         cs_row("n3", "1", "Univ Lisbon, Lisbon, Portugal", "Portugal"),
                                     }));
  EXPECT_EQ(read_dbf("csau.dbf").rows, (std::vector<std::vector<std::string>>{csau_row("n2", "1", "1")}));
}

}  // namespace
}  // namespace wosnet::testing
