// The address-author links by both ways of finding a full name's links: the
// index walk over all rows of the name, and the document's own full names.
#include <gtest/gtest.h>

#include "import/address_links.h"
#include "import2_tables.h"

namespace wosnet::testing {
namespace {

struct Document {
  std::string record;
  std::vector<std::string> full_names, short_names, brackets;
};

void append_names(std::string_view table, const std::vector<Document>& documents,
                  std::vector<std::string> Document::*names) {
  select_area(1);
  open_table(table);
  for (const Document& document : documents) {
    std::int64_t number = 0;
    for (const std::string& name : document.*names) {
      append_row();
      write_field("NR", std::string_view(document.record));
      write_field("AU", std::string_view(name));
      write_field("AUNR", integer_number(++number));
    }
  }
  close_all_tables();
}

std::vector<std::vector<std::string>> links_of(FullNameLinks mode, const std::vector<Document>& documents) {
  ScratchFolder scratch;
  create_import_tables();
  append_names("af.dbf", documents, &Document::full_names);
  append_names("au.dbf", documents, &Document::short_names);
  select_area(kLinkArea);
  open_table("csau.dbf");
  {
    AddressLinker linker(mode);
    for (const Document& document : documents) {
      linker.enter_document(document.record);
      std::int64_t address = 0;
      for (const std::string& bracket : document.brackets) linker.link(bracket, document.record, ++address);
    }
  }
  close_all_tables();
  return read_dbf("csau.dbf").trimmed_rows();
}

TEST(LinksModes, BothWaysGiveTheSameLinks) {
  const std::string long_name(80, 'L');
  std::vector<Document> documents = {
      {"n1",
       {"Quorn, Alba B.", "Pelmet, Cyril", "Varnish, Dora", "Oakum, Edwin"},
       {"Quorn, AB", "Pelmet, C", "Varnish, D", "Oakum, E"},
       {"[Quorn, Alba B.; Varnish, Dora; Oakum, Edwin", "[Pelmet, Cyril", "[Varnish, Dora ; Oakum, Edwin"}},
      // Quorn, Alba B. is a full name of other documents only: no link and no
      // fall back. Quorn, Alfred falls back to QUORN, AL. For QUORN, AB the
      // first row in key order is Quorn, AB of n1, which ends the walk.
      {"n2",
       {},
       {"QUORN, AL", "QUORN, AB", "Quorn, AB", "QUORN, AB", "QUORN, AL"},
       {"[Quorn, Alba B.; Quorn, Alfred; Quorn, AB"}},
      // Pelmet, C finds a full name with a tab after it, which sorts before
      // Pelmet, Cyril and ends the walk at once; a full name twice links twice.
      {"n3", {"Pelmet, Cyril", "Pelmet, Cyril", "Pelmet, C\t"}, {}, {"[Pelmet, C; Pelmet, Cyril"}},
  };
  for (int i = 4; i <= 9; ++i) documents.push_back({"n" + std::to_string(i), {}, {}, {}});
  // The search for an 85-character name is cut to the 80 of the key and
  // finds the stored 80 characters, which are not the name; the empty name
  // finds the first full name, which is not empty.
  documents.push_back({"n10",
                       {"Xylem, Yves", "Quorn, Alba B.", long_name},
                       {},
                       {"[" + std::string(85, 'L') + "; ; Quorn, Alba B."}});

  const std::vector<std::vector<std::string>> expected = {
      {"n1", "1", "1"}, {"n1", "3", "1"}, {"n1", "4", "1"}, {"n1", "2", "2"},  {"n1", "3", "3"}, {"n1", "4", "3"},
      {"n2", "1", "1"}, {"n2", "5", "1"}, {"n3", "1", "1"}, {"n3", "2", "1"}, {"n10", "2", "1"},
  };
  EXPECT_EQ(links_of(FullNameLinks::walk_name_rows, documents), expected);
  EXPECT_EQ(links_of(FullNameLinks::document_rows, documents), expected);
}

}  // namespace
}  // namespace wosnet::testing
