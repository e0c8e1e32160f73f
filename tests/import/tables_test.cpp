// The empty import tables and their fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import/import_schemas.h"
#include "import/import_steps.h"
#include "import2_tables.h"
#include "support/scratch.h"
#include "table/file_io.h"
#include "table/table_handle.h"
#include "tables_reading.h"

namespace wosnet {
namespace {

using testing::DbfField;

struct ExpectedTable {
  std::string file;
  std::vector<DbfField> fields;
};

// The expected fields come from the schema constants, so these tests check that the files agree
// with the declarations, not that the declarations themselves are right. The keyword and category
// tables are left out because they don't exist yet after create_import_tables.
std::vector<ExpectedTable> expected_tables() {
  using testing::declared_fields;
  return {
      {"data.dbf", declared_fields(kLoadedLineFields)},   {"au.dbf", declared_fields(kAuthorListFields)},
      {"af.dbf", declared_fields(kAuthorListFields)},     {"em.dbf", declared_fields(kAuthorListFields)},
      {"cs.dbf", declared_fields(kAddressFields)},        {"cr.dbf", declared_fields(kReferenceFields)},
      {"core.dbf", declared_fields(kCoreFields)},         {"csau.dbf", declared_fields(kLinkFields)},
  };
}

TEST(ImportTables, EveryTableEmptyWithItsFields) {
  testing::ScratchFolder scratch;
  create_import_tables(operating_system_files());
  for (const ExpectedTable& table : expected_tables()) {
    ASSERT_TRUE(std::filesystem::exists(table.file)) << table.file;
    EXPECT_EQ(testing::table_fields(table.file), table.fields) << table.file;
    EXPECT_EQ(testing::header_row_count(table.file), 0u) << table.file;
    const std::string bytes = testing::read_bytes(table.file);
    // The size is a 32-byte file header, 32 bytes for each field, two bytes that close the header
    // and the end-of-file byte. A table of three fields and no rows takes 32 * 4 + 2 + 1 = 131
    // bytes.
    EXPECT_EQ(bytes.size(), 32 * (table.fields.size() + 1) + 2 + 1) << table.file;
    EXPECT_EQ(bytes.back(), '\x1A') << table.file;
  }
  EXPECT_FALSE(std::filesystem::exists("temp.dbf"));
}

TEST(ImportTables, CoreHasItsMemoFile) {
  testing::ScratchFolder scratch;
  create_import_tables(operating_system_files());
  // The first byte marks a table with a memo file. The cast is needed where char is signed, as
  // 0x83 would otherwise compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(testing::read_bytes("core.dbf")[0]), 0x83);
  const std::string memo = testing::read_bytes("core.dbt");
  ASSERT_EQ(memo.size(), 512u);
  // The first four bytes name the next free block: block 0 is the header itself, so an empty memo
  // file starts at 1.
  EXPECT_EQ(testing::little_endian(memo, 0, 4), 1u);
  EXPECT_EQ(testing::little_endian(memo, 4, 4), 512u);
  // Only core.dbf has a memo field.
  EXPECT_EQ(testing::read_bytes("au.dbf")[0], '\x03');
}

TEST(ImportTables, SecondRunReplacesEveryTable) {
  testing::ScratchFolder scratch;
  create_import_tables(operating_system_files());
  for (const char* name : {"au.dbf", "core.dbf", "data.dbf", "csau.dbf"}) {
    TableHandle table = TableHandle::open(operating_system_files(), name);
    // Without rows in the old tables, a second run that left the files alone would pass as well.
    table.append_row();
    table.append_row();
    table.close();
  }
  create_import_tables(operating_system_files());
  for (const ExpectedTable& table : expected_tables()) {
    EXPECT_EQ(testing::header_row_count(table.file), 0u) << table.file;
    // The size is checked besides the row count, since rows left behind a header reset to 0 would
    // show only here.
    EXPECT_EQ(testing::read_bytes(table.file).size(), 32 * (table.fields.size() + 1) + 3) << table.file;
  }
}

// The keyword and category tables are made during the documents' import.
TEST(ImportTables, KeywordAndCategoryTablesHaveTheirFields) {
  testing::ScratchFolder scratch;
  // The document carries one line for each of the three tables, DE, ID and WC, between the PT that
  // opens it and the ER that closes it.
  testing::run_import_passes(testing::crlf_lines({"PT J", "DE estuary", "ID MIXING", "WC Oceanography", "ER", "", "EF"}));
  EXPECT_EQ(testing::table_fields("de.dbf"), testing::declared_fields(kAuthorListFields));
  EXPECT_EQ(testing::table_fields("id.dbf"), testing::declared_fields(kAuthorListFields));
  EXPECT_EQ(testing::table_fields("wc.dbf"), testing::declared_fields(kCategoryListFields));
}

}  // namespace
}  // namespace wosnet
