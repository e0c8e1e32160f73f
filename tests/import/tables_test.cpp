// The empty import tables and their fields.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "import/import_steps.h"
#include "support/scratch.h"
#include "table/table.h"
#include "tables_reading.h"

namespace wosnet {
namespace {

using testing::DbfField;

// Creates the import tables in a scratch folder and compares the files on disk with a written-out
// list of tables and fields. The list drives both the first check and the check after a second
// creation, so a changed field has to be changed here too. Row counts come from the file header
// and are backed by the file size, which shows row data that a reset count alone would hide. The
// memo file of core.dbf is checked on its own.
struct ExpectedTable {
  std::string file;
  std::vector<DbfField> fields;
};

std::vector<ExpectedTable> expected_tables() {
  // The tables au, af and em have the same fields, so a change here applies to all three.
  const std::vector<DbfField> list_fields = {{"NR", 'C', 8, 0}, {"AU", 'C', 80, 0}, {"AUNR", 'N', 4, 0}};
  return {
      {"data.dbf", {{"DATA", 'C', 210, 0}, {"FIELDN", 'C', 3, 0}}},
      {"au.dbf", list_fields},
      {"af.dbf", list_fields},
      {"em.dbf", list_fields},
      {"cs.dbf", {{"NR", 'C', 8, 0}, {"CSNR", 'N', 6, 0}, {"CS", 'C', 254, 0}, {"COUNTRY", 'C', 80, 0}}},
      {"cr.dbf",
       {{"NR", 'C', 8, 0},
        {"CR", 'C', 254, 0},
        {"RAU", 'C', 254, 0},
        {"RPY", 'N', 5, 0},
        {"JOURNALCR", 'C', 40, 0},
        {"DOI", 'C', 90, 0}}},
      {"core.dbf",
       {{"NR", 'C', 8, 0},    {"TI", 'C', 254, 0}, {"SO", 'C', 154, 0},  {"SE", 'C', 154, 0},
        {"LA", 'C', 10, 0},   {"DT", 'C', 50, 0},  {"AB", 'M', 10, 0},   {"SN", 'C', 15, 0},
        {"PU", 'C', 50, 0},   {"TC", 'N', 6, 0},   {"BP", 'C', 10, 0},   {"EP", 'C', 10, 0},
        {"PG", 'C', 3, 0},    {"J9", 'C', 40, 0},  {"PY", 'C', 10, 0},   {"PD", 'C', 10, 0},
        {"VL", 'C', 10, 0},   {"IS", 'C', 5, 0},   {"DOI", 'C', 90, 0},  {"UT", 'C', 30, 0},
        {"PMID", 'C', 10, 0}, {"RP", 'C', 254, 0}, {"DE", 'C', 254, 0},  {"NREF", 'N', 5, 0},
        {"WC", 'C', 254, 0},  {"SC", 'C', 254, 0}, {"ID", 'C', 254, 0},  {"FU", 'C', 254, 0},
        {"FX", 'C', 254, 0},  {"Z9", 'N', 6, 0},   {"U1", 'N', 6, 0},    {"U2", 'N', 6, 0},
        {"GA", 'C', 10, 0},   {"CR", 'C', 80, 0}}},
      {"csau.dbf", {{"NR", 'C', 8, 0}, {"AFNR", 'N', 6, 0}, {"CSNR", 'N', 6, 0}}},
  };
}

TEST(ImportTables, EveryTableEmptyWithItsFields) {
  testing::ScratchFolder scratch;
  create_import_tables();
  for (const ExpectedTable& table : expected_tables()) {
    ASSERT_TRUE(std::filesystem::exists(table.file)) << table.file;
    EXPECT_EQ(testing::table_fields(table.file), table.fields) << table.file;
    EXPECT_EQ(testing::header_row_count(table.file), 0u) << table.file;
    const std::string bytes = testing::read_bytes(table.file);
    // An empty table has 32 bytes of header, 32 for each field, 2 that close the header and 1
    // end-of-text byte. For data.dbf with its two fields that makes 99.
    EXPECT_EQ(bytes.size(), 32 * (table.fields.size() + 1) + 2 + 1) << table.file;
    EXPECT_EQ(bytes.back(), '\x1A') << table.file;
  }
  // No temp.dbf may be left over once the tables are made.
  EXPECT_FALSE(std::filesystem::exists("temp.dbf"));
}

TEST(ImportTables, CoreHasItsMemoFile) {
  testing::ScratchFolder scratch;
  create_import_tables();
  // In the dBASE format 0x83 marks a table with a memo file and 0x03 one without. The cast is
  // needed because char may be signed, and the byte would then compare as a negative number.
  EXPECT_EQ(static_cast<unsigned char>(testing::read_bytes("core.dbf")[0]), 0x83);
  const std::string memo = testing::read_bytes("core.dbt");
  ASSERT_EQ(memo.size(), 512u);
  // The header fills block 0, so the next free block, where the first memo would go, is 1.
  EXPECT_EQ(testing::little_endian(memo, 0, 4), 1u);
  EXPECT_EQ(testing::little_endian(memo, 4, 4), 512u);
  // Only core.dbf has a memo field.
  EXPECT_EQ(testing::read_bytes("au.dbf")[0], '\x03');
}

TEST(ImportTables, SecondRunReplacesEveryTable) {
  testing::ScratchFolder scratch;
  create_import_tables();
  // These four cover a list table, the table with a memo file, the loaded lines and the smallest
  // number table; each gets two blank rows.
  for (const char* name : {"au.dbf", "core.dbf", "data.dbf", "csau.dbf"}) {
    select_area(1);
    open_table(name);
    append_row();
    append_row();
    close_table();
  }
  create_import_tables();
  for (const ExpectedTable& table : expected_tables()) {
    EXPECT_EQ(testing::header_row_count(table.file), 0u) << table.file;
    // The size shows that the bytes of the added rows are gone too, not only their count in the
    // header.
    EXPECT_EQ(testing::read_bytes(table.file).size(), 32 * (table.fields.size() + 1) + 3) << table.file;
  }
}

}  // namespace
}  // namespace wosnet
