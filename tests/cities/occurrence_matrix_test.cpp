// The occurrence matrix, from cs.dbf through the whole city network.
#include "cities/occurrence_matrix.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include "address_fixture.h"
#include "cities/city_network.h"
#include "console/console.h"
#include "support/scratch.h"
#include "table/file_io.h"
#include "table/table_handle.h"
#include "support/tables_held_open.h"

namespace wosnet {
namespace {

using testing::AddressRow;
using testing::read_bytes;
using testing::ScratchFolder;
using testing::screen_row;

bool run_city_network(const std::vector<AddressRow>& addresses, std::int64_t voccur = 0) {
  FileSystem& files = operating_system_files();
  testing::create_address_table(files, "cs.dbf", addresses);
  cut_city_labels(files);
  capitalise_city_labels(files);
  EXPECT_TRUE(build_city_vocabulary(files, float_number(0, 10, 1), integer_number(voccur)));
  return build_occurrence_matrix(files);
}

std::string little_endian(std::uint32_t value, int bytes) {
  std::string result;
  for (int i = 0; i < bytes; ++i) result += static_cast<char>((value >> (8 * i)) & 0xff);
  return result;
}

// matrix.dbf as it must be: N(6) columns, every cell written. The date bytes
// are taken from the file itself.
std::string expected_matrix(const std::string& actual, const std::vector<std::string>& columns,
                            const std::vector<std::vector<int>>& rows) {
  const auto fields = static_cast<std::uint32_t>(columns.size());
  std::string bytes = "\x03" + actual.substr(1, 3);
  bytes += little_endian(static_cast<std::uint32_t>(rows.size()), 4);
  bytes += little_endian(32 * fields + 34, 2) + little_endian(6 * fields + 1, 2) + std::string(20, '\0');
  for (const std::string& name : columns) {
    std::string descriptor = name;
    descriptor.resize(11, '\0');
    descriptor += "N" + std::string(4, '\0') + "\x06" + std::string(15, '\0');
    bytes += descriptor;
  }
  bytes += std::string("\x0d\x00", 2);
  for (const std::vector<int>& row : rows) {
    bytes += ' ';
    for (int count : row) bytes += number_to_text(integer_number(count), 6);
  }
  return bytes + "\x1a";
}

const char* const kAachen = "RWTH Aachen, Inst Phys, D-52056 Aachen, Germany";
const char* const kUrbana = "Univ Illinois, Dept Phys, Urbana, IL 61801 USA";

TEST(OccurrenceMatrix, CountsAddressesPerDocumentAndCity) {
  ScratchFolder scratch;
  // n1 in Aachen and Urbana, n2 twice in Aachen, n3 without an address.
  ASSERT_TRUE(run_city_network({{"n1", 1, kAachen, "Germany"},
                                {"n1", 2, kUrbana, "USA"},
                                {"n2", 1, kAachen, "Germany"},
                                {"n2", 2, kAachen, "Germany"}}));

  const std::string matrix = read_bytes("matrix.dbf");
  EXPECT_EQ(matrix, expected_matrix(matrix, {"V1", "V2"}, {{1, 1}, {2, 0}, {0, 0}, {0, 0}}));
  EXPECT_EQ(read_bytes("varlbl.sps"),
            "\r\nGet translate file='matrix.dbf'/type=db3 /map."
            "\r\nVariable labels "
            "\r\nv1 'Aachen, Germany' /"
            "\r\nv2 'Urbana, USA' /"
            "\r\n."
            "\r\n\x1a");
  EXPECT_EQ(testing::tables_held_open(), std::vector<std::string>{});
}

TEST(OccurrenceMatrix, ReachesTheHighestDocumentWithAnAddress) {
  ScratchFolder scratch;
  ASSERT_TRUE(run_city_network({{"n5", 1, kAachen, "Germany"}}));

  const std::string matrix = read_bytes("matrix.dbf");
  EXPECT_EQ(matrix, expected_matrix(matrix, {"V1"}, {{0}, {0}, {0}, {0}, {1}}));
}

TEST(OccurrenceMatrix, DocumentsWhoseAddressesWereRemovedKeepZeroRows) {
  ScratchFolder scratch;
  ASSERT_TRUE(run_city_network(
      {{"n1", 1, kAachen, "Germany"}, {"n2", 1, kUrbana, "USA"}, {"n3", 1, kAachen, "Germany"}}, 2));

  const std::string matrix = read_bytes("matrix.dbf");
  EXPECT_EQ(matrix, expected_matrix(matrix, {"V1"}, {{1}, {0}, {1}}));
}

TEST(OccurrenceMatrix, LabelsSharingTheirFirstFiftyCharactersKeepTheirOwnColumns) {
  ScratchFolder scratch;
  const std::string head(50, 'q');
  ASSERT_TRUE(run_city_network({{"n1", 1, "Inst, " + head + "b, Brazil", "Brazil"},
                                {"n2", 1, "Inst, " + head + "a, Brazil", "Brazil"}}));

  const std::string matrix = read_bytes("matrix.dbf");
  EXPECT_EQ(matrix, expected_matrix(matrix, {"V1", "V2"}, {{0, 1}, {1, 0}}));
  const std::string word = "Q" + std::string(49, 'q');
  EXPECT_EQ(read_bytes("varlbl.sps"),
            "\r\nGet translate file='matrix.dbf'/type=db3 /map.\r\nVariable labels "
            "\r\nv1 '" + word + "' /\r\nv2 '" + word + "' /\r\n.\r\n\x1a");
}

TEST(OccurrenceMatrix, NoLabelLeftWritesNoMatrix) {
  ScratchFolder scratch;
  testing::write_bytes("matrix.dbf", "from an earlier run");
  testing::write_bytes("varlbl.sps", "from an earlier run");
  clear_screen();

  EXPECT_FALSE(run_city_network({{"n1", 1, kAachen, "Germany"}, {"n2", 1, kUrbana, "USA"}}, 2));

  EXPECT_FALSE(std::filesystem::exists("matrix.dbf"));
  EXPECT_FALSE(std::filesystem::exists("varlbl.sps"));
  EXPECT_EQ(screen_row(12), "     No city name remains after the thresholds.");
  EXPECT_EQ(screen_row(21), "Press any key to continue...");
  EXPECT_EQ(testing::tables_held_open(), std::vector<std::string>{});
}

TEST(OccurrenceMatrix, NoAddressAtAllSaysSo) {
  ScratchFolder scratch;
  clear_screen();

  EXPECT_FALSE(run_city_network({}));

  EXPECT_FALSE(std::filesystem::exists("matrix.dbf"));
  EXPECT_EQ(screen_row(12), "     The addresses hold no city name.");
  EXPECT_EQ(read_bytes("cities.txt"), "");
}

TEST(DocumentSequenceNumber, IsTheNumberAfterTheLetter) {
  EXPECT_EQ(document_sequence_number("n12     "), 12);
  EXPECT_EQ(document_sequence_number("n1"), 1);
  EXPECT_EQ(document_sequence_number("n9999999"), 9999999);
  EXPECT_EQ(document_sequence_number("n       "), 0);
  EXPECT_EQ(document_sequence_number(""), 0);
}

}  // namespace
}  // namespace wosnet
