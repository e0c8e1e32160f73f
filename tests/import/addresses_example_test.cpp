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

// 999 is the reprint address's number: the C1 addresses go from 998 to
// 1000, and the 999th of them is neither taken for a reprint address nor
// dropped as one that repeats an earlier address. The links follow.
TEST(AddressesExample, TheNinehundredNinetyNinthAddressIsNumberedOnPastTheReprintNumber) {
  std::vector<std::string> c1;
  for (int i = 1; i <= 1000; ++i) c1.push_back("Univ Oslo, Dept " + std::to_string(i) + ", Oslo, Norway.");
  c1[998] = "[Quorn, Alba] " + c1[998];
  c1[999] = "[Quorn, Alba] " + c1[999];
  ScratchFolder scratch;
  run_import_passes(crlf_lines(joined({document({"Quorn, A"}, {"Quorn, Alba"}, c1,
                                                "Quorn, A (reprint author), Univ Bergen, Bergen, Norway.")})));

  const DbfTable cs = read_dbf("cs.dbf");
  ASSERT_EQ(cs.rows.size(), 1001u);
  for (std::size_t row = 0; row < 998; ++row) EXPECT_EQ(cs.rows[row][1], n_field(std::to_string(row + 1), 6));
  EXPECT_EQ(cs.rows[998], cs_row("n1", "1000", "Univ Oslo, Dept 999, Oslo, Norway", "Norway"));
  EXPECT_EQ(cs.rows[999], cs_row("n1", "1001", "Univ Oslo, Dept 1000, Oslo, Norway", "Norway"));
  EXPECT_EQ(cs.rows[1000], cs_row("n1", "999", "Univ Bergen, Bergen, Norway", "Norway"));
  EXPECT_EQ(read_dbf("csau.dbf").rows, (std::vector<std::vector<std::string>>{
                                           csau_row("n1", "1", "1000"),
                                           csau_row("n1", "1", "1001"),
                                       }));
}

// One C1 tag per address, as a dissertations export writes them, each
// address wrapped over a continuation line: the numbers go on over the tags,
// and a continuation line joins the address before it when that one does
// not end as an address ends.
TEST(AddressesExample, AddressesOfRepeatedTagsAreNumberedOnAndWrappedLinesJoined) {
  ScratchFolder scratch;
  run_import_passes(crlf_lines(joined({
      {
          "PT D",
          "AU Rahman, A",
          "TI Teachers' readiness for inclusive classrooms",
          "C1 Sultan Idris Educ Univ, Fac Human Dev, Tanjong Malim 35900, Perak,",
          "   Malaysia",
          // A piece that begins in lower case continues the address.
          "C1 Univ Fed Rio",
          "   de Janeiro, Inst Educ, Rio De Janeiro, Brazil",
          // A piece without a comma is no address of its own: a line that
          // breaks inside a part, and one more that breaks after a comma.
          "C1 Univ Malaya, Fac Educ, Kuala",
          "   Lumpur 50603,",
          "   Malaysia",
          // After an address that ends in its full stop, as the addresses of
          // one C1 field follow one another in most exports, a continuation
          // line is the next address, whatever it looks like.
          "C1 Univ Porto, Fac Engn, Porto, Portugal.",
          "   Univ Lisbon, Lisbon, Portugal.",
          "   Malaysia",
          // A line that looks like an address begins the next one.
          "C1 Univ Coimbra, Dept Fis",
          "   Univ Minho, Braga, Portugal",
          "ER",
          "",
      },
      // With bracket lists every line is an address of its own, those
      // without a list of their own too (real exports have them, some in
      // lower case); the numbers and the links go on over the tags as well.
      {
          "PT J",
          "AU Quorn, A",
          "   Pelmet, C",
          "AF Quorn, Alba",
          "   Pelmet, Cyril",
          "C1 [Quorn, Alba] Univ Oslo, Dept Chem, Oslo, Norway",
          "   iThemba Labs, Cape Town, South Africa.",
          "C1 [Pelmet, Cyril] Univ Bergen, Bergen, Norway.",
          "ER",
          "",
      },
  })));

  EXPECT_EQ(read_dbf("cs.dbf").rows,
            (std::vector<std::vector<std::string>>{
                cs_row("n1", "1", "Sultan Idris Educ Univ, Fac Human Dev, Tanjong Malim 35900, Perak, Malaysia",
                       "Malaysia"),
                cs_row("n1", "2", "Univ Fed Rio de Janeiro, Inst Educ, Rio De Janeiro, Brazil", "Brazil"),
                cs_row("n1", "3", "Univ Malaya, Fac Educ, Kuala Lumpur 50603, Malaysia", "Malaysia"),
                cs_row("n1", "4", "Univ Porto, Fac Engn, Porto, Portugal", "Portugal"),
                cs_row("n1", "5", "Univ Lisbon, Lisbon, Portugal", "Portugal"),
                cs_row("n1", "6", "Malaysia", "Malaysia"),
                cs_row("n1", "7", "Univ Coimbra, Dept Fis", "Dept Fis"),
                cs_row("n1", "8", "Univ Minho, Braga, Portugal", "Portugal"),
                cs_row("n2", "1", "Univ Oslo, Dept Chem, Oslo, Norway", "Norway"),
                cs_row("n2", "2", "iThemba Labs, Cape Town, South Africa", "South Africa"),
                cs_row("n2", "3", "Univ Bergen, Bergen, Norway", "Norway"),
            }));
  EXPECT_EQ(read_dbf("csau.dbf").rows, (std::vector<std::vector<std::string>>{
                                           csau_row("n2", "1", "1"),
                                           csau_row("n2", "2", "3"),
                                       }));
}

}  // namespace
}  // namespace wosnet::testing
