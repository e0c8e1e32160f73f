/*
 * Checks how one cited reference is taken apart into stored text, author, year, source and DOI,
 * and how a document's own reference key is put together in the same style. parse_reference is
 * tested on whole references, while cited_source and cut_at_three_blanks are also called alone for
 * their edge cases. The expected values include odd results for irregular references, which fix
 * the present behaviour.
 */
#include "import/references_text.h"

#include <gtest/gtest.h>

#include <string>

namespace wosnet {
namespace {

struct ExpectedRow {
  std::string text, reference, author;
  bool has_year;
  std::string year, source, doi;
};

TEST(ReferencesText, SixReferenceExample) {
  // The third row has no author: "2003" is taken as one because it stands before the first comma,
  // and the four characters after it, "ANN ", are no year. The source is still found. "Tansy F"
  // has no comma and so gives no author either.
  const ExpectedRow rows[] = {
      {"Quorn AB, 2001, J MODEL HYDRAUL, V12, P34, DOI 10.0000/example.034", "Quorn AB, 2001, J MODEL HYDRAUL, V12, P34",
       "Quorn AB", true, "2001", "J MODEL HYDRAUL", "DOI 10.0000/example.034"},
      {"Pelmet C, 1998, WATER RES BULL, V3, P101", "Pelmet C, 1998, WATER RES BULL, V3, P101", "Pelmet C", true, "1998",
       "WATER RES BULL", ""},
      {"2003, ANN REP WATER BOARD, P12", "2003, ANN REP WATER BOARD, P12", "2003", false, "ANN ",
       "ANN REP WATER BOARD", ""},
      {"Varnish D, 1995, 5123456", "Varnish D, 1995, 5123456", "Varnish D", true, "1995", "PATENT", ""},
      {"Oakum E, 1990, THESIS", "Oakum E, 1990, THESIS", "Oakum E", true, "1990", "THESIS", ""},
      {"Tansy F", "Tansy F", "", false, "", "", ""},
  };
  for (const ExpectedRow& row : rows) {
    const CitedReference parsed = parse_reference(row.text);
    EXPECT_EQ(parsed.reference, row.reference) << row.text;
    EXPECT_EQ(parsed.author, row.author) << row.text;
    EXPECT_EQ(parsed.has_year, row.has_year) << row.text;
    // The year text counts only when has_year is set, so the "ANN " of the third row is never
    // compared.
    if (row.has_year) {
      EXPECT_EQ(parsed.year, row.year) << row.text;
    }
    EXPECT_EQ(parsed.source, row.source) << row.text;
    EXPECT_EQ(parsed.doi, row.doi) << row.text;
  }
}

TEST(ReferencesText, SourceRules) {
  struct Case {
    std::string text, source;
  };
  // Four digits at the end are cut off, which removes a repeated year but also turns "US 5123456"
  // into "US 512". A source that is a number, with or without a hyphen, becomes PATENT, and "2001"
  // shows that this comes before the cut. "0000" is changed by neither rule.
  const Case cases[] = {
      {"Quorn AB, 2001, J MODEL HYDRAUL 2001, V12", "J MODEL HYDRAUL"},
      {"Quorn AB, 2001, J MODEL HYDRAUL 2001", "J MODEL HYDRAUL"},
      {"Quorn AB, 2001, J MODEL HYDRAUL", "J MODEL HYDRAUL"},
      {"Quorn AB, 2001", ""},
      {"Quorn AB, 2001,", ""},
      {"1999, SOME REPORT", "SOME REPORT"},
      {"2001, ", ""},
      {"Quorn AB, 1999, 0000", "0000"},
      {"Quorn AB, 1999, 12-3456", "PATENT"},
      {"Quorn AB, 1999, US 5123456", "US 512"},
      {"Quorn AB, 1999, 2001", "PATENT"},
      {"Quorn AB, 1999, 1999 ANN M AM ASS, P1", "1999 ANN M AM ASS"},
      {"Quorn AB, 1999, P ANN M 2001   , P1", "P ANN M"},
  };
  for (const Case& c : cases) EXPECT_EQ(cited_source(c.text), c.source) << c.text;
}

TEST(ReferencesText, ThreeBlankRunCutsTheSource) {
  EXPECT_EQ(cut_at_three_blanks("J MODEL   HYDRAUL"), "J MODEL");
  EXPECT_EQ(cut_at_three_blanks("J MODEL  HYDRAUL"), "J MODEL  HYDRAUL");
  // The run of blanks starts at character 40, the last one a source can keep, and no blank may be
  // left at the end.
  EXPECT_EQ(cut_at_three_blanks(std::string(39, 'A') + "   B"), std::string(39, 'A'));
  // Without such a run the source is still cut to 40 characters.
  EXPECT_EQ(cut_at_three_blanks(std::string(45, 'A')), std::string(40, 'A'));
  const CitedReference parsed = parse_reference("Quorn AB, 2001, J MODEL   HYDRAUL, V12");
  EXPECT_EQ(parsed.source, "J MODEL");
}

TEST(ReferencesText, StoredReferenceIsCutTo90AndGivesAuthorAndYear) {
  // The cut to 90 removes the first comma, so neither author nor year can be found in the stored
  // text. The source still comes out, because it is taken from the full text.
  const std::string text = std::string(95, 'Q') + ", 2001, J X";
  const CitedReference parsed = parse_reference(text);
  EXPECT_EQ(parsed.reference, std::string(90, 'Q'));
  EXPECT_EQ(parsed.author, "");
  EXPECT_FALSE(parsed.has_year);
  EXPECT_EQ(parsed.source, "J X");

  // The author's 86 characters and the comma with its blank take 88 of the 90, which leaves two
  // characters of the year. It still counts as a year, with the value "19".
  const std::string near_end_text = std::string(86, 'Q') + ", 1987, J X";
  const CitedReference near_end = parse_reference(near_end_text);
  EXPECT_EQ(near_end.author, std::string(86, 'Q'));
  EXPECT_TRUE(near_end.has_year);
  EXPECT_EQ(near_end.year, "19");
}

TEST(ReferencesText, DoiPartStartsAtTheFirstDoi) {
  // Everything from the first DOI on goes to the DOI part, later ones and brackets included. The
  // comma and blank before it belong to neither part.
  const CitedReference parsed =
      parse_reference("Quorn AB, 2001, J MODEL HYDRAUL, V12, DOI [10.1/a, DOI 10.1/b], DOI 10.2/c");
  EXPECT_EQ(parsed.reference, "Quorn AB, 2001, J MODEL HYDRAUL, V12");
  EXPECT_EQ(parsed.doi, "DOI [10.1/a, DOI 10.1/b], DOI 10.2/c");
  EXPECT_EQ(parse_reference(", DOI 10.1/x").reference, "");
}

TEST(ReferencesText, OwnReferenceKey) {
  // The arguments carry trailing blanks, as table fields do, and these are dropped. The author
  // loses its comma and the journal is put in upper case.
  EXPECT_EQ(own_reference_key("Quorn, AB      ", "2009      ", "J Model Hydraul     ", "21        ", "101       "),
            "Quorn AB, 2009, J MODEL HYDRAUL, V21, P101");
  // Empty parts keep their separators and letters, so a missing volume leaves a bare "V".
  EXPECT_EQ(own_reference_key("", "2009", "J X", "", "7"), ", 2009, J X, V, P7");
  // The key is cut to 80 characters: 70 of the author and ten more, the last of them the blank
  // inside "J X", which is kept.
  EXPECT_EQ(own_reference_key(std::string(70, 'A'), "2009", "J X", "1", "1"),
            std::string(70, 'A') + ", 2009, J ");
}

}  // namespace
}  // namespace wosnet
