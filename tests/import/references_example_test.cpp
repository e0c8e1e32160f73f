// The cited references and the own reference key on whole inputs.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "console/progress.h"
#include "import2_tables.h"
#include "support/scripted_terminal.h"
#include "table/file_io.h"

namespace wosnet::testing {
namespace {

std::vector<std::string> cr_row(std::string nr, std::string cr, std::string rau, std::string rpy, std::string journal,
                                std::string doi) {
  return {c_field(nr, 8), c_field(cr, 254), c_field(rau, 254), n_field(rpy, 5), c_field(journal, 40),
          c_field(doi, 90)};
}

TEST(ReferencesExample, SixReferencesAndTheOwnReferenceKey) {
  ScratchFolder scratch;
  run_import_passes(crlf_lines({
      "FN Clarivate Analytics Web of Science",
      "VR 1.0",
      "PT J",
      "AU Quorn, AB",
      "   Pelmet, C",
      "TI Tracer flow in a model estuary",
      "CR Quorn AB, 2001, J MODEL HYDRAUL, V12, P34, DOI 10.0000/example.034",
      "   Pelmet C, 1998, WATER RES BULL, V3, P101",
      "   2003, ANN REP WATER BOARD, P12",
      "   Varnish D, 1995, 5123456",
      "   Oakum E, 1990, THESIS",
      "   Tansy F",
      "NR 6",
      "J9 J Model Hydraul",
      "PY 2009",
      "VL 21",
      "BP 101",
      "ER",
      "",
      "EF",
  }));

  const DbfTable cr = read_dbf("cr.dbf");
  EXPECT_EQ(cr.rows, (std::vector<std::vector<std::string>>{
                         cr_row("n1", "Quorn AB, 2001, J MODEL HYDRAUL, V12, P34", "Quorn AB", "2001", "J MODEL HYDRAUL",
                                "DOI 10.0000/example.034"),
                         cr_row("n1", "Pelmet C, 1998, WATER RES BULL, V3, P101", "Pelmet C", "1998", "WATER RES BULL", ""),
                         cr_row("n1", "2003, ANN REP WATER BOARD, P12", "2003", "", "ANN REP WATER BOARD", ""),
                         cr_row("n1", "Varnish D, 1995, 5123456", "Varnish D", "1995", "PATENT", ""),
                         cr_row("n1", "Oakum E, 1990, THESIS", "Oakum E", "1990", "THESIS", ""),
                         cr_row("n1", "Tansy F", "", "", "", ""),
                     }));
  EXPECT_EQ(cr.deleted, std::vector<bool>(6, false));

  const DbfTable core = read_dbf("core.dbf");
  ASSERT_EQ(core.rows.size(), 1u);
  ASSERT_EQ(core.fields.back().name, "CR");
  EXPECT_EQ(core.rows[0].back(), c_field("Quorn AB, 2009, J MODEL HYDRAUL, V21, P101", 80));
}

TEST(ReferencesExample, CutPiecesDoiLinesAndEmptyReferences) {
  ScratchFolder scratch;
  const std::string long_reference =
      "Quorn AB, 2001, J MODEL HYDRAUL, V12, P34, DOI 10.0000/example.0340000000000000000000000000000000000000";
  run_passes_on_rows({
      "PT J",
      "CR Quorn AB, 2001, J MODEL HYDRAUL, V12, P34, DOI 10.0000/exa|||",
      "   mple.0340000000000000000000000000000000000000",
      // Cut just before a blank: the piece keeps the blank (it was once lost).
      "   Pelmet C, 1998, WATER RES|||",
      "    BULL, V3, P101",
      // Cut twice: every piece belongs to the reference (the third piece was
      // once a reference of its own, and the DOI lost its end).
      "   Gray G, 2019, LECT NOTES|||",
      "    COMPUT SC, V11, P1, DOI 10.1007/978-3-030-0|||",
      "   4771-9_9",
      // The DOI number on the next line, whatever its tag.
      "   Varnish D, 1995, J TIDAL RES, V4, P7, DOI",
      "XX   10.0000/tidal.007  ",
      // Empty references are not kept.
      "   ",
      "    leading blank, 1999, J X",
      "   Oakum E, 1990, THESIS",
      "PT J",
      "AU Tansy, F",
      "PY 2010",
      "J9 Ann Rep",
      "BP 5",
      "CR Tansy F, 2005, J REPEATED   NAME, V1, P2",
  });
  const std::vector<std::vector<std::string>> rows = read_dbf("cr.dbf").trimmed_rows();
  EXPECT_EQ(rows, (std::vector<std::vector<std::string>>{
                      {"n1", long_reference.substr(0, 41), "Quorn AB", "2001", "J MODEL HYDRAUL",
                       long_reference.substr(43, 90)},
                      {"n1", "Pelmet C, 1998, WATER RES BULL, V3, P101", "Pelmet C", "1998", "WATER RES BULL", ""},
                      {"n1", "Gray G, 2019, LECT NOTES COMPUT SC, V11, P1", "Gray G", "2019", "LECT NOTES COMPUT SC",
                       "DOI 10.1007/978-3-030-04771-9_9"},
                      {"n1", "Varnish D, 1995, J TIDAL RES, V4, P7", "Varnish D", "1995", "J TIDAL RES",
                       "DOI 10.0000/tidal.007"},
                      {"n1", "Oakum E, 1990, THESIS", "Oakum E", "1990", "THESIS", ""},
                      {"n2", "Tansy F, 2005, J REPEATED   NAME, V1, P2", "Tansy F", "2005", "J REPEATED", ""},
                  }));

  // Without author lines the key begins with ", "; without VL, ", V" meets ", P".
  const DbfTable core = read_dbf("core.dbf");
  ASSERT_EQ(core.rows.size(), 2u);
  EXPECT_EQ(core.rows[0].back(), c_field(", , , V, P", 80));
  EXPECT_EQ(core.rows[1].back(), c_field("Tansy F, 2010, ANN REP, V, P5", 80));
}

// A reference that wants a following line (a cut piece, a DOI number) while
// the next document begins right after it takes nothing from that document,
// so the later documents keep their own record numbers.
TEST(ReferencesExample, LookAheadNeverTakesTheNextDocument) {
  ScratchFolder scratch;
  run_passes_on_rows({
      "PT J",
      "CR Quorn AB, 2001, J MODEL HYDRAUL, DOI",
      "PT J",
      "CR Pelmet C, 1998, WATER RES BULL|||",
      "PT J",
      "CR Oakum E, 1990, THESIS",
  });
  EXPECT_EQ(read_dbf("cr.dbf").trimmed_rows(),
            (std::vector<std::vector<std::string>>{
                {"n1", "Quorn AB, 2001, J MODEL HYDRAUL", "Quorn AB", "2001", "J MODEL HYDRAUL", "DOI"},
                {"n2", "Pelmet C, 1998, WATER RES BULL", "Pelmet C", "1998", "WATER RES BULL", ""},
                {"n3", "Oakum E, 1990, THESIS", "Oakum E", "1990", "THESIS", ""},
            }));
}

// References are laid out a batch of documents at a time beside the other
// tables: across many batches, some documents without references, every row
// keeps its document's record number and its place.
TEST(ReferencesExample, ManyDocumentsKeepTheirReferencesInOrder) {
  ScratchFolder scratch;
  std::vector<std::string> lines = {"FN Clarivate Analytics Web of Science", "VR 1.0"};
  std::vector<std::vector<std::string>> expected;
  for (int document = 1; document <= 150; ++document) {
    lines.push_back("PT J");
    lines.push_back("TI Document " + std::to_string(document));
    const std::string record = "n" + std::to_string(document);
    for (int reference = 1; reference <= document % 5; ++reference) {
      const std::string author = "Author" + std::to_string(document) + " A";
      const std::string year = std::to_string(1900 + reference);
      const std::string text = author + ", " + year + ", J NUMBER " + std::to_string(reference);
      lines.push_back((reference == 1 ? "CR " : "   ") + text);
      expected.push_back({record, text, author, year, "J NUMBER " + std::to_string(reference), ""});
    }
    lines.push_back("ER");
    lines.push_back("");
  }
  lines.push_back("EF");
  run_import_passes(crlf_lines(lines));
  EXPECT_EQ(read_dbf("cr.dbf").trimmed_rows(), expected);
}

// The import of the documents reports how far it has come through data.dbf.
// Its phase is opened longer ago than the line waits before it is drawn, so
// the first document draws it: at row 2 of 4, the first row after the first "PT ".
TEST(ReferencesExample, TheProgressLineShowsHowFarTheImportHasCome) {
  ScratchFolder scratch;
  run_passes_on_rows({"PT J", "CR Quorn AB, 2001, J MODEL HYDRAUL", "   Pelmet C, 1998, WATER RES BULL", "ER"});
  const auto terminal = ScriptedTerminal::install("");
  std::string line;
  {
    ProgressScope phase("cited references");
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    import_loaded_documents(operating_system_files());
    line = terminal->status_line();
  }
  reset_console();
  EXPECT_NE(line.find("cited references"), std::string::npos) << line;
  EXPECT_NE(line.find(" 50.0%"), std::string::npos) << line;
}

}  // namespace
}  // namespace wosnet::testing
