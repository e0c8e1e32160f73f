// data2.txt into data.dbf: one row per line, tag and data.
#include <gtest/gtest.h>

#include <cerrno>
#include <functional>
#include <system_error>
#include <utility>
#include <string>
#include <vector>

#include "import/import_steps.h"
#include "support/failing_reads.h"
#include "support/scratch.h"
#include "table/failure.h"
#include "table/file_io.h"
#include "table/table_handle.h"
#include "tables_reading.h"

namespace wosnet {
namespace {

using Rows = std::vector<std::vector<std::string>>;

// Runs an input the whole way: data.txt is rewritten to data2.txt, the tables are made, and each
// line of data2.txt becomes a row of data.dbf. The names are relative, so the caller makes a
// ScratchFolder first. The rows come back trimmed; a test about stored blanks uses table_rows
// instead.
Rows load(const std::string& input) {
  testing::write_bytes("data.txt", input);
  rewrite_input(operating_system_files());
  create_import_tables(operating_system_files());
  load_tagged_lines(operating_system_files());
  return testing::trimmed_rows("data.dbf", {"fieldn", "data"});
}

TEST(LoadTaggedLines, WorkedExampleGivesTenRows) {
  testing::ScratchFolder scratch;
  // The input is 320 bytes and is rewritten 100 at a time. The AB line starts at offset 69, so 31
  // of its bytes share a block with the lines before it. The next two blocks hold no line end and
  // are cut: 31 + 100 = 131 bytes stand before the first mark, 100 before the second.
  const Rows rows = load(testing::crlf_lines(
      {"PT J", "AU Quorn, AB", "   Pelmet, C", "TI Tracer flow in a model estuary",
       "AB We measured the dispersion of a dye tracer released at the head of a laboratory model estuary "
       "under steady river inflow and a tidal cycle of twelve minutes, and we compare the observed plume "
       "with a simple box model of the flushing time.",
       "ER", "", "EF"}));
  // Each cut starts a new line with three blanks, which load as an empty tag, so a cut piece looks
  // like any continuation line. Eight input lines thus give ten rows.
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
    rewrite_input(operating_system_files());
    create_import_tables(operating_system_files());
    load_tagged_lines(operating_system_files());
    return testing::table_rows("data.dbf", {"fieldn", "data"});
  }();
  ASSERT_EQ(raw.size(), 1u);
  EXPECT_EQ(raw[0][0], "   ");
  // The one block of an empty input is padded to 100 blanks and closed with the mark. Three blanks
  // go to the tag; the other 97, the mark and 110 blanks of padding fill the data's width of 210.
  EXPECT_EQ(raw[0][1], std::string(97, ' ') + "|||" + std::string(110, ' '));
}

TEST(LoadTaggedLines, EfpLineOpensADocument) {
  testing::ScratchFolder scratch;
  const Rows rows = load("EFPT J\nTI A title\nER\n");
  ASSERT_GE(rows.size(), 2u);
  // The first three characters, EFP, are the tag that the load turns into PT; the data is what
  // follows them, T J.
  EXPECT_EQ(rows[0], (std::vector<std::string>{"PT", "T J"}));
  import_loaded_documents(operating_system_files());
  EXPECT_EQ(testing::trimmed_rows("core.dbf", {"nr", "ti"}), (Rows{{"n1", "A title"}}));
}

// A download without its header lines begins with the byte-order mark right
// before "PT J"; the first document was once lost, its tag read as the mark.
TEST(LoadTaggedLines, AByteOrderMarkIsNoPartOfTheTag) {
  // Three bytes, just the width of the tag: left in place, the mark would fill the tag and push PT
  // J into the data.
  const std::string mark = "\xEF\xBB\xBF";
  struct Case {
    const char* name;
    std::string input;
    Rows first_rows;
  };
  const std::vector<Case> cases = {
      {"mark before the first document", mark + "PT J\nTI A title\n", {{"PT", "J"}, {"TI", "A title"}}},
      {"mark before the header", mark + "FN Clarivate\nVR 1.0\n", {{"FN", "Clarivate"}, {"VR", "1.0"}}},
      // A headerless download joined after one that ends in "EF" without a line end.
      {"mark between EF and PT", "EF" + mark + "PT J\nTI Second\n", {{"PT", "T J"}, {"TI", "Second"}}},
      {"mark inside the data stays", "TI A" + mark + "\n", {{"TI", "A" + mark}}},
      {"mark on a continuation line", mark + "   Pelmet, C\n", {{"", "Pelmet, C"}}},
  };
  for (const Case& test : cases) {
    testing::ScratchFolder scratch;
    const Rows rows = load(test.input);
    ASSERT_GE(rows.size(), test.first_rows.size()) << test.name;
    EXPECT_EQ(Rows(rows.begin(), rows.begin() + static_cast<std::ptrdiff_t>(test.first_rows.size())), test.first_rows)
        << test.name;
    // data2.txt keeps the bytes of the input.
    EXPECT_EQ(testing::read_bytes("data2.txt").substr(0, test.input.find('\n')), test.input.substr(0, test.input.find('\n')))
        << test.name;
  }

  testing::ScratchFolder scratch;
  load(mark + "PT J\nTI First\nER\n\nPT J\nTI Second\nER\n");
  import_loaded_documents(operating_system_files());
  EXPECT_EQ(testing::trimmed_rows("core.dbf", {"nr", "ti"}), (Rows{{"n1", "First"}, {"n2", "Second"}}));
}

TEST(LoadTaggedLines, ReplacesTheRowsOfAnEarlierLoad) {
  testing::ScratchFolder scratch;
  load("PT J\nTI First\n");
  // The tables are not made again, so the two rows of the first load are still there when the
  // second begins. An input of one line shows any row left behind.
  testing::write_bytes("data.txt", "PT J\n");
  rewrite_input(operating_system_files());
  load_tagged_lines(operating_system_files());
  EXPECT_EQ(testing::trimmed_rows("data.dbf", {"fieldn", "data"}), (Rows{{"PT", "J"}}));
}

// The load as the steps of the input rules give it: an SDF append of
// data2.txt, then three walks that split off the tag and turn EFP into PT.
void load_step_by_step() {
  TableHandle loaded = TableHandle::open(operating_system_files(), "data.dbf");
  loaded.empty_table();
  loaded.import_sdf("data2.txt");
  const FieldRef data = loaded.field_ref("data");
  const FieldRef tag = loaded.field_ref("fieldn");
  // The tag is copied before the next walk cuts it off the data; the other way round it would be
  // taken from the fourth character on. Positions count from 1: EFPT J gives the tag EFP, then the
  // data T J.
  loaded.for_each_row([&] { loaded.write_field(tag, substring(loaded.read_text(data), 1, 3)); });
  loaded.for_each_row([&] { loaded.write_field(data, substring(loaded.read_text(data), 4)); });
  loaded.for_each_row([&] {
    if (loaded.read_text(tag) == "EFP") loaded.write_field(tag, std::string_view("PT "));
  });
  loaded.close();
}

TEST(LoadTaggedLines, SameRowsAsAnSdfAppendAndThreeWalks) {
  // One byte short of 1 MiB, so the CR that follows is the last byte of the first 1 MiB and its LF
  // the first byte of the next.
  const std::string chunk_end = std::string((1 << 20) - 1, 'c');
  // The cases carry no expected rows, as load_step_by_step supplies them. They go straight to
  // data2.txt, which lets through forms the rewrite would change, such as a lone LF. None has a
  // byte-order mark, because the walks have no step that removes one.
  const std::vector<std::pair<const char*, std::string>> texts = {
      {"empty", ""},
      {"only the end-of-text byte", "\x1A"},
      {"end-of-text byte after the last line end", "PT J\r\nTI x\r\n\x1A"},
      {"end-of-text byte inside the text", "PT J\x1A\r\nTI x\x1A"},
      {"last line without line end", "PT J\r\nTI x"},
      {"lone CR and LF stay in the data", "AU a\rb\nc\r\nTI x\r"},
      {"empty lines", "\r\n\r\nPT J\r\n\r\n"},
      {"short lines", "P\r\nPT\r\nEFP\r\nEFPT J\r\n"},
      {"lines around the field width",
       std::string(209, 'a') + "\r\n" + std::string(210, 'b') + "\r\n" + std::string(211, 'c') + "\r\n" +
           std::string(213, 'd') + "\r\n" + std::string(300, 'e') + "\r" + "\r\n" + std::string(210, 'f') + "\r"},
      {"NUL and high bytes", std::string("AU \0\xE9\xFF\r\n", 8)},
      {"line end split across read buffers", chunk_end + "\r\nPT J\r\n" + chunk_end + "\rx\r\n"},
  };
  for (const auto& [name, text] : texts) {
    testing::ScratchFolder scratch;
    create_import_tables(operating_system_files());
    testing::write_bytes("data2.txt", text);
    load_step_by_step();
    // Kept before the load under test writes the same table. That load starts from a filled table,
    // so it has to clear the rows as well.
    const std::string expected = testing::read_bytes("data.dbf");
    load_tagged_lines(operating_system_files());
    EXPECT_EQ(testing::read_bytes("data.dbf"), expected) << name;
  }
}

TEST(LoadTaggedLines, AFailedReadOfTheInputStopsTheRunNamingTheFile) {
  // About 74,000 bytes, and more in data2.txt, where every LF gains a CR: both files are longer
  // than the 70,000 given to FailingReads.
  std::string input;
  for (int document = 1; document <= 3000; ++document) {
    input += "PT J\nTI Document " + std::to_string(document) + "\nER\n";
  }
  const std::vector<std::pair<std::string, std::function<void(FileSystem&)>>> steps = {
      {"data.txt", rewrite_input},
      {"data2.txt", load_tagged_lines},
  };
  for (const auto& [name, step] : steps) {
    testing::ScratchFolder scratch;
    testing::write_bytes("data.txt", input);
    rewrite_input(operating_system_files());
    create_import_tables(operating_system_files());
    std::vector<Failure> reported;
    set_failure_handler([&](const Failure& failure) {
      reported.push_back(failure);
      return FailureChoice::stop;
    });
    {
      testing::FailingReads failing(name, 70'000);
      EXPECT_THROW(step(failing), RunStopped) << name;
    }
    // The handler holds a reference to reported, which ends with this round of the loop, so it is
    // taken out here.
    set_failure_handler({});
    ASSERT_EQ(reported.size(), 1u) << name;
    EXPECT_EQ(reported[0].kind, FailureKind::read) << name;
    EXPECT_EQ(reported[0].subject, name);
    EXPECT_EQ(reported[0].detail, std::generic_category().message(EIO)) << name;
  }
}

}  // namespace
}  // namespace wosnet
