#include "categories/category_vector.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "console/console.h"
#include "import/import_schemas.h"
#include "support/scratch.h"
#include "support/failure_recorder.h"
#include "table/failure.h"
#include "table/field_spec.h"
#include "table/file_io.h"
#include "table/table_handle.h"
#include "table/value.h"
#include "support/tables_held_open.h"

namespace wosnet {
namespace {

using testing::ScratchFolder;
using testing::read_bytes;

// Creates a table through a structure table and fills it with text rows
// (one text per field, numeric fields given as digits).
void make_table(const std::string& name, const std::vector<FieldSpec>& fields,
                const std::vector<std::vector<std::string>>& rows) {
  FileSystem& files = operating_system_files();
  TableHandle structure = TableHandle::create_structure_table(files, "fixture.dbf");
  append_structure_rows(structure, fields);
  structure.close();
  TableHandle table = TableHandle::create_from_structure(files, name, "fixture.dbf");
  for (const auto& row : rows) {
    table.append_row();
    for (std::size_t i = 0; i < fields.size(); ++i) {
      if (fields[i].type == 'N') {
        table.write_field(fields[i].name, text_to_number(row[i]));
      } else {
        table.write_field(fields[i].name, std::string_view(row[i]));
      }
    }
  }
  table.close();
}

void make_core(const std::vector<std::vector<std::string>>& rows) {
  std::vector<FieldSpec> fields;
  for (const char* name : {"nr", "so", "j9", "py", "vl", "bp"}) fields.push_back(field_spec(kCoreFields, name));
  make_table("core.dbf", fields, rows);
}

void make_authors(const std::vector<std::vector<std::string>>& rows) {
  make_table("au.dbf", {kAuthorListFields.begin(), kAuthorListFields.end()}, rows);
}

void make_categories(const std::vector<std::string>& categories) {
  std::vector<std::vector<std::string>> rows;
  for (const std::string& category : categories) rows.push_back({"n1", category, "1"});
  make_table("wc.dbf", {kCategoryListFields.begin(), kCategoryListFields.end()}, rows);
}

// wc10.vec as the counts make it: CR LF before every line, 0x1A at the end.
std::string vector_file(const std::vector<std::pair<int, int>>& counted_rows) {
  std::vector<int> counts(224, 0);
  for (const auto& [row, count] : counted_rows) counts[row - 1] = count;
  std::string bytes = "\r\n*Vertices 224";
  for (int count : counts) bytes += "\r\n" + std::to_string(count);
  return bytes + "\r\n" + "\x1A";
}

class CategoryVector : public ::testing::Test {
 protected:
  void SetUp() override { set_console_switch(false); }
  void TearDown() override {
    release_all();
    set_console_switch(true);
  }
  ScratchFolder scratch_;
};

TEST_F(CategoryVector, WithoutCategoryRowsEveryCountIsZero) {
  make_core({{"n7", "WATER RESEARCH", "WATER RES", "2009", "43", "123"}});
  make_authors({});
  make_categories({});

  build_category_vector(operating_system_files());

  std::string expected = "\r\n*Vertices 224";
  for (int i = 0; i < 224; ++i) expected += "\r\n0";
  expected += "\r\n\x1A";
  EXPECT_EQ(read_bytes("wc10.vec"), expected);
  EXPECT_EQ(read_bytes("batch.txt"), "\r\nwater research|2009|43|123||n7|\x1A");
}

// A visitor given to the phase sees each row of core.dbf once, in order, on
// that row, and batch.txt is what it is without one.
TEST_F(CategoryVector, AVisitorSeesEveryRowOfCoreDbfOnce) {
  make_core({{"n1", "WATER RESEARCH", "WATER RES", "2009", "43", "123"},
             {"n2", "SCIENTOMETRICS", "SCIENTOMETRICS", "2010", "7", "1"},
             {"n3", "WATER RESEARCH", "WATER RES", "2011", "44", "9"}});
  make_authors({{"n2", "Roe, R", "1"}, {"n1", "Doe, J", "1"}});
  make_categories({});
  const std::string expected = "\r\nwater research|2009|43|123|doe j|n1|"
                               "\r\nscientometrics|2010|7|1|roe r|n2|"
                               "\r\nwater research|2011|44|9||n3|\x1A";

  std::vector<std::string> seen;
  build_category_vector(operating_system_files(), [&](const TableHandle& core) {
    seen.push_back(std::to_string(core.row_number()) + " " + core.read_text("NR") + core.read_text("PY"));
  });

  EXPECT_EQ(seen, (std::vector<std::string>{"1 n1      2009      ", "2 n2      2010      ", "3 n3      2011      "}));
  EXPECT_EQ(read_bytes("batch.txt"), expected);
  build_category_vector(operating_system_files());
  EXPECT_EQ(read_bytes("batch.txt"), expected);
}

TEST_F(CategoryVector, CountsEachCategoryRowForItsListedName) {
  make_core({{"n1", "WATER RESEARCH", "WATER RES", "2009", "43", "123"}});
  make_authors({{"n1", "Doe, J", "1"}});
  make_categories({
      "BIOLOGY", "BIOLOGY", "Biology",                    // row 19
      "HISTORY",                                          // row 98, not HISTORY & ...
      "TRANSPORTATION", "Transportation",                 // row 215
      "ENGINEERING",                                      // row 61, ENGINEERING, AEROSPACE
      "Computer Science",                                 // row 36
      "Information Science & Library Science",            // row 107
      "PSYCHOLOGY",                                       // row 179
      "GREEN & SUSTAINABLE SCIENCE & TECHNOLOGY",         // none
      "",                                                 // none
  });

  build_category_vector(operating_system_files());

  EXPECT_EQ(read_bytes("wc10.vec"),
            vector_file({{19, 3}, {36, 1}, {61, 1}, {98, 1}, {107, 1}, {179, 1}, {215, 2}}));

  // wc10.dbf: SC C 60 and NUMBER N 6, one row per name; uncounted rows blank.
  TableHandle profile = TableHandle::open(operating_system_files(), "wc10.dbf");
  ASSERT_EQ(profile.field_count(), 2);
  EXPECT_EQ(profile.field_name(1), "SC");
  EXPECT_EQ(profile.field_name(2), "NUMBER");
  ASSERT_EQ(profile.row_count(), 224);
  profile.go_to_row(19);
  EXPECT_EQ(profile.read_text("SC"), "BIOLOGY" + std::string(53, ' '));
  EXPECT_EQ(profile.read_text("NUMBER"), "     3");
  profile.go_to_row(20);
  EXPECT_EQ(profile.read_text("SC"), "BIOPHYSICS" + std::string(50, ' '));
  EXPECT_EQ(profile.read_text("NUMBER"), "      ");
  profile.close();
  EXPECT_EQ(std::filesystem::file_size("wc10.dbf"), 32u + 2 * 32 + 2 + 224 * 67 + 1);
  EXPECT_TRUE(std::filesystem::exists("sc.ntx"));

  // The structure table that made wc10.dbf stays behind.
  TableHandle structure = TableHandle::open(operating_system_files(), "temp.dbf");
  ASSERT_EQ(structure.row_count(), 2);
  EXPECT_EQ(structure.read_text("FIELD_NAME"), "sc        ");
  EXPECT_EQ(structure.read_text("FIELD_TYPE"), "c");
  EXPECT_EQ(structure.read_text("FIELD_DEC"), "   ");
  structure.skip_rows(1);
  EXPECT_EQ(structure.read_text("FIELD_NAME"), "number    ");
  EXPECT_EQ(structure.read_number("FIELD_LEN").integer, 6);
  structure.close();
}

TEST_F(CategoryVector, DocumentKeyLinesTakeTheSourceAndTheFirstAuthorRow) {
  make_core({
      {"n1", "WATER RESEARCH", "WATER RES", "2009", "43", "123"},
      {"n2", "Science & Public Policy", "SCI PUBL POLICY", "2010", "37", "5"},
      {"n3", "Journal A & B", "J A & B", "2011", "", ""},
      {"n10", "Scientometrics", "SCIENTOMETRICS", "2012", "90", "1"},
  });
  // Author rows out of document order; n1 has none, n10 one that begins like n1.
  make_authors({
      {"n10", "Van Raan, AFJ", "1"},
      {"n2", "Leydesdorff, L", "1"},
      {"n2", "Bornmann, L", "2"},
      {"n3", "O'Neil, K,M", "1"},
  });
  make_categories({"ECOLOGY"});

  build_category_vector(operating_system_files());

  EXPECT_EQ(read_bytes("batch.txt"),
            "\r\nwater research|2009|43|123||n1|"
            "\r\nsci publ policy|2010|37|5|leydesdorff l|n2|"
            "\r\nj a & b|2011|||o'neil km|n3|"
            "\r\nscientometrics|2012|90|1|van raan afj|n10|"
            "\x1A");
  EXPECT_TRUE(std::filesystem::exists("nr.ntx"));
}

TEST_F(CategoryVector, EndsWithEveryTableClosedAndTheConsoleSwitchOff) {
  make_core({{"n1", "NATURE", "NATURE", "2001", "1", "1"}});
  make_authors({{"n1", "Doe, J", "1"}});
  make_categories({"ZOOLOGY"});

  build_category_vector(operating_system_files());

  EXPECT_FALSE(console_switch());
  EXPECT_EQ(testing::tables_held_open(), std::vector<std::string>{});
  // The echo file is closed: later line output reaches no file.
  set_echo_switch(true);
  line_output("not for any file");
  set_echo_switch(false);
  EXPECT_EQ(read_bytes("batch.txt"), "\r\nnature|2001|1|1|doe j|n1|\x1A");
  EXPECT_EQ(read_bytes("wc10.vec"), vector_file({{224, 1}}));
}

// wc.dbf written directly as bytes, for row counts that the table layer
// would take long to append: NR C 8, WC C 60, WCNR N 4.
void write_category_table_bytes(const std::vector<std::pair<std::string, int>>& runs) {
  std::uint32_t rows = 0;
  for (const auto& run : runs) rows += static_cast<std::uint32_t>(run.second);
  std::string bytes(32, '\0');
  bytes[0] = 0x03;
  bytes[1] = 125;
  bytes[2] = 1;
  bytes[3] = 1;
  for (int i = 0; i < 4; ++i) bytes[4 + i] = static_cast<char>((rows >> (8 * i)) & 0xFF);
  bytes[8] = static_cast<char>(32 + 3 * 32 + 2);
  bytes[10] = 1 + 8 + 60 + 4;
  for (const auto& [name, width] : std::vector<std::pair<std::string, int>>{{"NR", 8}, {"WC", 60}, {"WCNR", 4}}) {
    std::string descriptor(32, '\0');
    descriptor.replace(0, name.size(), name);
    descriptor[11] = name == "WCNR" ? 'N' : 'C';
    descriptor[16] = static_cast<char>(width);
    bytes += descriptor;
  }
  bytes += std::string("\x0D\x00", 2);
  bytes.reserve(bytes.size() + rows * 73 + 1);
  for (const auto& [category, count] : runs) {
    std::string row = " n1      " + category + std::string(60 - category.size(), ' ') + "   1";
    for (int i = 0; i < count; ++i) bytes += row;
  }
  bytes += '\x1A';
  testing::write_bytes("wc.dbf", bytes);
}

TEST_F(CategoryVector, ACountBeyondTheFieldWidthRaisesTheDataWidthFailure) {
  make_core({{"n1", "NATURE", "NATURE", "2001", "1", "1"}});
  make_authors({});
  write_category_table_bytes({{"BIOLOGY", 1'000'000}, {"Ecology", 1}});
  testing::FailureRecorder recorder(FailureChoice::go_on);

  build_category_vector(operating_system_files());

  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(recorder.failures[0].kind, FailureKind::data_width);
  EXPECT_EQ(recorder.failures[0].subject, "NUMBER");
  TableHandle profile = TableHandle::open(operating_system_files(), "wc10.dbf");
  profile.go_to_row(19);
  EXPECT_EQ(profile.read_text("NUMBER"), "******");
  profile.close();
  // The asterisks read back as 0.
  EXPECT_EQ(read_bytes("wc10.vec"), vector_file({{52, 1}}));
}

}  // namespace
}  // namespace wosnet
