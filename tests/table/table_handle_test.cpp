// Table handles: several tables open at once, each with its own row pointer, every
// file of their operations made through the file system they were opened
// through, and the failures of a closed or missing table.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "support/dbf_reader.h"
#include "support/failure_recorder.h"
#include "table/memory_file_system.h"
#include "table/table_handle.h"

namespace wosnet::testing {
namespace {

// A structure table listing the fields, and the table made from it.
TableHandle table_with_text_fields(FileSystem& files, const std::string& name,
                       const std::vector<std::pair<std::string, int>>& text_fields) {
  TableHandle structure = TableHandle::create_structure_table(files, "temp");
  for (const auto& [field, width] : text_fields) {
    structure.append_row();
    structure.write_field("FIELD_NAME", field);
    structure.write_field("FIELD_TYPE", "C");
    structure.write_field("FIELD_LEN", integer_number(width));
    structure.write_field("FIELD_DEC", integer_number(0));
  }
  structure.close();
  return TableHandle::create_from_structure(files, name, "temp");
}

TEST(TableHandle, TwoTablesOpenAtOnceEachKeepItsOwnRowPointer) {
  MemoryFileSystem memory;
  TableHandle cities = table_with_text_fields(memory, "cities", {{"NAME", 12}});
  TableHandle countries = table_with_text_fields(memory, "countries", {{"NAME", 12}, {"CITY", 12}});
  for (const char* name : {"Leiden", "Ghent", "Porto"}) {
    cities.append_row();
    cities.write_field("name", name);
  }
  const FieldRef city = cities.field_ref("NAME");
  for (cities.go_top(); !cities.at_end(); cities.skip_rows()) {
    countries.append_row();
    countries.write_field("CITY", cities.read_text(city));
  }
  cities.go_to_row(2);
  countries.go_top();
  EXPECT_EQ(cities.read_text("NAME"), "Ghent       ");
  EXPECT_EQ(countries.read_text("CITY"), "Leiden      ");
  EXPECT_EQ(countries.row_count(), 3);
  cities.close();
  countries.close();
  EXPECT_FALSE(cities.is_open());
}

// Copies, indexes and SDF text go where the table itself is: a table held in
// memory writes nothing to the disk.
TEST(TableHandle, EveryFileOfItsOperationsGoesThroughItsFileSystem) {
  MemoryFileSystem memory;
  TableHandle words = table_with_text_fields(memory, "words", {{"WORD", 8}});
  for (const char* word : {"pear", "apple", "pear", "fig"}) {
    words.append_row();
    words.write_field("WORD", word);
  }
  words.create_index("words", "word", IndexKeys::unique);
  std::vector<std::string> in_order;
  for (words.go_top(); !words.at_end(); words.skip_rows()) in_order.push_back(words.read_text("WORD"));
  EXPECT_EQ(in_order, (std::vector<std::string>{"apple   ", "fig     ", "pear    "}));
  words.export_sdf("words.txt");
  words.copy_rows("copy");
  words.copy_structure_extended("layout");
  words.close();
  for (const char* name : {"words.dbf", "words.ntx", "words.txt", "copy.dbf", "layout.dbf", "temp.dbf"}) {
    EXPECT_TRUE(memory.contents(name).has_value()) << name;
  }
  EXPECT_EQ(*memory.contents("words.txt"), "apple   \r\nfig     \r\npear    \r\n\x1A");
  // The copy walks the unique index: one row a word.
  const TableHandle copy = TableHandle::open(memory, "copy");
  EXPECT_EQ(copy.row_count(), 3);
}

TEST(TableHandle, AMissingTableIsAnOpenFailureNamingIt) {
  MemoryFileSystem memory;
  FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(TableHandle::open(memory, "au"), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Open error");
  EXPECT_EQ(recorder.failures[0].subject, "au.dbf");
  EXPECT_EQ(recorder.failures[0].detail, "No such file or directory");
}

TEST(TableHandle, AClosedHandleIsNoTable) {
  FailureRecorder recorder(FailureChoice::stop);
  TableHandle none;
  EXPECT_EQ(none.field_count(), 0);
  EXPECT_EQ(none.find_field("NR").position, 0);
  EXPECT_THROW(none.go_top(), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Workarea not in use");
}

}  // namespace
}  // namespace wosnet::testing
