// The address-author links from the names the import keeps, against the
// index walk over the written tables that the rule describes.
#include <gtest/gtest.h>

#include <random>

#include "import/address_links.h"
#include "import/import_schemas.h"
#include "import/link_names.h"
#include "import2_tables.h"
#include "table/file_io.h"
#include "table/table_handle.h"

namespace wosnet::testing {
namespace {

struct Document {
  std::string record;
  std::vector<std::string> full_names, short_names, brackets;
};

using LinkRows = std::vector<std::vector<std::string>>;

void append_names(std::string_view table, const std::vector<Document>& documents,
                  std::vector<std::string> Document::*names) {
  TableHandle names_table = TableHandle::open(operating_system_files(), table);
  for (const Document& document : documents) {
    std::int64_t number = 0;
    for (const std::string& name : document.*names) {
      names_table.append_row();
      names_table.write_field("NR", std::string_view(document.record));
      names_table.write_field("AU", std::string_view(name));
      names_table.write_field("AUNR", integer_number(++number));
    }
  }
  names_table.close();
}

LinkRows links_by_index_walk(const std::vector<Document>& documents) {
  ScratchFolder scratch;
  create_import_tables(operating_system_files());
  append_names("af.dbf", documents, &Document::full_names);
  append_names("au.dbf", documents, &Document::short_names);
  TableHandle links = TableHandle::open(operating_system_files(), "csau.dbf");
  {
    AddressLinker linker(operating_system_files(), links);
    for (const Document& document : documents) {
      std::int64_t address = 0;
      for (const std::string& bracket : document.brackets) linker.link(bracket, document.record, ++address);
    }
  }
  links.close();
  return read_dbf("csau.dbf").trimmed_rows();
}

// The names go in as the AU field stores them: cut to its width.
std::string stored(const std::string& name) { return name.substr(0, std::min<std::size_t>(name.size(), 80)); }

LinkRows links_by_kept_names(const std::vector<Document>& documents) {
  LinkNames names(kAuthorNameWidth);
  for (const Document& document : documents) {
    names.start_document();
    std::int32_t number = 0;
    for (const std::string& name : document.short_names) names.add_short_name(stored(name), ++number);
    number = 0;
    for (const std::string& name : document.full_names) names.add_full_name(stored(name), ++number);
    for (const std::string& bracket : document.brackets) {
      for (const std::string& name : bracket_names(bracket)) names.keep_name(name);
    }
  }
  LinkRows rows;
  std::size_t place = 0;
  for (const Document& document : documents) {
    int address = 0;
    for (const std::string& bracket : document.brackets) {
      ++address;
      for (std::size_t n = 0; n < bracket_names(bracket).size(); ++n) {
        for (const std::int32_t author : names.links_of(place++)) {
          rows.push_back({document.record, std::to_string(author), std::to_string(address)});
        }
      }
    }
  }
  return rows;
}

std::vector<Document> awkward_documents(bool with_a_tab) {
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
  };
  // Pelmet, C finds a full name with a tab after it, which sorts before
  // Pelmet, Cyril and ends the walk at once; a full name twice links twice.
  const std::string tab = with_a_tab ? "\t" : "";
  documents.push_back({"n3", {"Pelmet, Cyril", "Pelmet, Cyril", "Pelmet, C" + tab}, {}, {"[Pelmet, C; Pelmet, Cyril"}});
  // With the tabs, Oakum, E of n5 sorts before Oakum, E of n4, and OAKUM, ED
  // of n5 before OAKUM, ED of n4: neither name of n4 links.
  documents.push_back({"n4", {"Oakum, E"}, {"OAKUM, ED"}, {"[Oakum, E; Oakum, Edna"}});
  documents.push_back({"n5", {"Oakum, E" + tab + "mil"}, {"OAKUM, ED" + tab}, {}});
  for (int i = 6; i <= 9; ++i) documents.push_back({"n" + std::to_string(i), {}, {}, {}});
  // The search for an 85-character name is cut to the 80 of the key and
  // finds the stored 80 characters, which are not the name; the empty name
  // finds the first full name, which is not empty.
  documents.push_back({"n10",
                       {"Xylem, Yves", "Quorn, Alba B.", long_name},
                       {},
                       {"[" + std::string(85, 'L') + "; ; Quorn, Alba B."}});
  return documents;
}

TEST(LinksModes, KeptNamesGiveTheLinksOfTheIndexWalk) {
  const LinkRows before_n3 = {{"n1", "1", "1"}, {"n1", "3", "1"}, {"n1", "4", "1"}, {"n1", "2", "2"},
                              {"n1", "3", "3"}, {"n1", "4", "3"}, {"n2", "1", "1"}, {"n2", "5", "1"}};
  // Without the tabs, Pelmet, C is a full name of n3 itself, and both names
  // of n4 link; the kept names then need no search at the end.
  struct Case {
    bool with_a_tab;
    LinkRows from_n3;
  };
  const Case cases[] = {
      {true, {{"n3", "1", "1"}, {"n3", "2", "1"}, {"n10", "2", "1"}}},
      {false,
       {{"n3", "3", "1"}, {"n3", "1", "1"}, {"n3", "2", "1"}, {"n4", "1", "1"}, {"n4", "1", "1"}, {"n10", "2", "1"}}},
  };
  for (const Case& c : cases) {
    LinkRows expected = before_n3;
    expected.insert(expected.end(), c.from_n3.begin(), c.from_n3.end());
    const std::vector<Document> documents = awkward_documents(c.with_a_tab);
    EXPECT_EQ(links_by_index_walk(documents), expected) << "with tabs: " << c.with_a_tab;
    EXPECT_EQ(links_by_kept_names(documents), expected) << "with tabs: " << c.with_a_tab;
  }
}

// Names drawn from a few surnames, initials, cases, blanks and a tab, many
// shared between documents, so that prefixes, repeats, mixed-case short
// names and fall-backs all occur.
TEST(LinksModes, KeptNamesAgreeWithTheIndexWalkOnDrawnNames) {
  std::mt19937 random(20270101);
  const std::vector<std::string> surnames = {"Quorn", "QUORN", "Qu", "Pelmet", "Oa\tkum", ""};
  const std::vector<std::string> given = {"Alba", "A", "Al", "AB", "A\t", "", " Al", "Alba\t"};
  auto pick = [&](const std::vector<std::string>& from) { return from[random() % from.size()]; };
  auto full_name = [&] {
    std::string name = pick(surnames);
    if (random() % 5 != 0) name += ", " + pick(given);
    if (random() % 9 == 0) name += ' ';
    return name;
  };
  for (int round = 0; round < 60; ++round) {
    std::vector<Document> documents;
    for (int d = 1; d <= 30; ++d) {
      Document document{"n" + std::to_string(d), {}, {}, {}};
      const int authors = static_cast<int>(random() % 5);
      for (int a = 0; a < authors; ++a) {
        const std::string name = full_name();
        document.full_names.push_back(name);
        std::string short_name = name.substr(0, std::min<std::size_t>(name.size(), name.find(", ") + 3));
        if (random() % 3 == 0) short_name = to_upper(short_name);
        document.short_names.push_back(short_name);
      }
      const int brackets = static_cast<int>(random() % 3);
      for (int b = 0; b < brackets; ++b) {
        std::string bracket = "[";
        const int named = 1 + static_cast<int>(random() % 3);
        for (int n = 0; n < named; ++n) bracket += (n > 0 ? "; " : "") + full_name();
        document.brackets.push_back(bracket);
      }
      documents.push_back(std::move(document));
    }
    const LinkRows walked = links_by_index_walk(documents);
    ASSERT_EQ(links_by_kept_names(documents), walked) << "round " << round;
  }
}

}  // namespace
}  // namespace wosnet::testing
