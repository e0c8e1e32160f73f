// Label counts, thresholds, the vocabulary files and the size limit.
#include "cities/city_vocabulary.h"

#include <gtest/gtest.h>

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

struct LabelGroup {
  std::string label;
  int rows;
};

// cs1.dbf as the capitalisation leaves it: one row per address, COUNTRY
// holding the label. Documents n1, n2, ... in turn.
void label_groups_in_cs1(const std::vector<LabelGroup>& groups) {
  std::vector<AddressRow> rows;
  int document = 0;
  for (const LabelGroup& group : groups) {
    for (int i = 0; i < group.rows; ++i) {
      ++document;
      rows.push_back({"n" + std::to_string(document), 1, "Inst, Town, Country", group.label});
    }
  }
  testing::create_address_table(operating_system_files(), "cs1.dbf", rows);
}

std::string padded(const std::string& text, std::size_t width) {
  std::string result = text.substr(0, width);
  result.resize(width, ' ');
  return result;
}

std::vector<std::string> words_in_vocabulary() {
  std::vector<std::string> words;
  TableHandle table = TableHandle::open(operating_system_files(), "words.dbf");
  for (table.go_top(); !table.at_end(); table.skip_rows(1)) words.push_back(trim_right(table.read_text("word")));
  table.close();
  return words;
}

Number percent(double value) { return float_number(value, 10, 1); }

TEST(Threshold, CountDividesFirstInDoublePrecision) {
  EXPECT_EQ(threshold_count(300, percent(1)), 3.0);
  EXPECT_GT(threshold_count(28, percent(25)), 7.0);
  EXPECT_LT(threshold_count(116, percent(25)), 29.0);
  EXPECT_FALSE(label_group_kept(7, threshold_count(28, percent(25)), integer_number(0)));
  EXPECT_TRUE(label_group_kept(29, threshold_count(116, percent(25)), integer_number(0)));
}

struct ThresholdCase {
  const char* name;
  std::vector<LabelGroup> groups;  // in ascending label order
  double vthresh;
  std::int64_t voccur;
  std::vector<std::string> kept;
};

class Thresholds : public ::testing::TestWithParam<ThresholdCase> {};

TEST_P(Thresholds, KeepTheLabelsThatReachBoth) {
  const ThresholdCase& c = GetParam();
  ScratchFolder scratch;
  label_groups_in_cs1(c.groups);
  int total = 0;
  int kept_rows = 0;
  for (const LabelGroup& group : c.groups) {
    total += group.rows;
    for (const std::string& kept : c.kept) kept_rows += kept == group.label ? group.rows : 0;
  }

  EXPECT_TRUE(build_city_vocabulary(operating_system_files(), percent(c.vthresh), integer_number(c.voccur)));

  EXPECT_EQ(words_in_vocabulary(), c.kept);
  TableHandle labels = TableHandle::open(operating_system_files(), "cs1.dbf");
  EXPECT_EQ(labels.row_count(), kept_rows);
  labels.close();
  // cs2.dbf: every row in label order, the removed ones marked.
  TableHandle all_labels = TableHandle::open(operating_system_files(), "cs2.dbf");
  ASSERT_EQ(all_labels.row_count(), total);
  for (const LabelGroup& group : c.groups) {
    bool kept = false;
    for (const std::string& k : c.kept) kept = kept || k == group.label;
    for (int i = 0; i < group.rows; ++i, all_labels.skip_rows(1)) {
      EXPECT_EQ(trim_right(all_labels.read_text("country")), group.label);
      EXPECT_EQ(all_labels.is_deleted(), !kept) << group.label;
    }
  }
  all_labels.close();
}

INSTANTIATE_TEST_SUITE_P(
    CityVocabulary, Thresholds,
    ::testing::Values(
        ThresholdCase{"defaults", {{"A, X", 1}, {"B, X", 2}}, 0, 0, {"A, X", "B, X"}},
        ThresholdCase{"voccur1", {{"A, X", 1}, {"B, X", 2}}, 0, 1, {"A, X", "B, X"}},
        ThresholdCase{"voccur2", {{"A, X", 1}, {"B, X", 2}, {"C, X", 3}}, 0, 2, {"B, X", "C, X"}},
        ThresholdCase{"voccur3", {{"A, X", 1}, {"B, X", 2}, {"C, X", 3}}, 0, 3, {"C, X"}},
        ThresholdCase{"onePercentOf300",
                      {{"A, X", 1}, {"B, X", 2}, {"C, X", 3}, {"D, X", 294}},
                      1,
                      0,
                      {"C, X", "D, X"}},
        // 28 / 100 * 25 lies just above 7: a quarter is not enough.
        ThresholdCase{"quarterOf28", {{"A, X", 7}, {"B, X", 21}}, 25, 0, {"B, X"}},
        // 116 / 100 * 25 lies just below 29: a quarter is enough.
        ThresholdCase{"quarterOf116", {{"A, X", 29}, {"B, X", 28}, {"C, X", 59}}, 25, 0, {"A, X", "C, X"}},
        ThresholdCase{"percentRemovesMore",
                      {{"A, X", 1}, {"B, X", 2}, {"C, X", 3}, {"D, X", 4}},
                      30,
                      2,
                      {"C, X", "D, X"}},
        ThresholdCase{"occurrenceRemovesMore",
                      {{"A, X", 1}, {"B, X", 2}, {"C, X", 3}, {"D, X", 4}},
                      20,
                      3,
                      {"C, X", "D, X"}},
        ThresholdCase{"negativePercent", {{"A, X", 1}, {"B, X", 2}}, -5, 0, {"A, X", "B, X"}},
        ThresholdCase{"allRemoved", {{"A, X", 1}, {"B, X", 2}}, 0, 5, {}}),
    [](const ::testing::TestParamInfo<ThresholdCase>& case_info) { return std::string(case_info.param.name); });

TEST(CityVocabulary, WritesTheWordListsByteForByte) {
  ScratchFolder scratch;
  clear_screen();
  label_groups_in_cs1({{"Urbana, USA", 1}, {"Aachen, Germany", 2}});

  EXPECT_TRUE(build_city_vocabulary(operating_system_files(), percent(0), integer_number(0)));

  EXPECT_EQ(read_bytes("words.txt"),
            padded("Aachen, Germany", 80) + "\r\n" + padded("Urbana, USA", 80) + "\r\n\x1a");
  const std::string short_lines = padded("Aachen, Germany", 50) + "\r\n" + padded("Urbana, USA", 50) + "\r\n";
  EXPECT_EQ(read_bytes("temp.txt"), short_lines + "\x1a");
  EXPECT_EQ(read_bytes("cities.txt"), short_lines);

  const std::string words = read_bytes("words.dbf");
  ASSERT_EQ(words.size(), 98u + 2 * 61 + 1);
  EXPECT_EQ(words.substr(32, 11), std::string("WORD\0\0\0\0\0\0\0", 11));
  EXPECT_EQ(words.substr(64, 11), std::string("VARNAME\0\0\0\0", 11));
  EXPECT_EQ(words.substr(98, 61), " " + padded("Aachen, Germany", 50) + padded("v1", 10));
  EXPECT_EQ(words.substr(159, 61), " " + padded("Urbana, USA", 50) + padded("v2", 10));
  EXPECT_EQ(screen_row(12), "              2 city names are processed.");
}

TEST(CityVocabulary, LabelsSharingTheirFirstFiftyCharactersGetTwoRows) {
  ScratchFolder scratch;
  const std::string head(50, 'U');
  label_groups_in_cs1({{head + "b, Brazil", 1}, {head + "a, Brazil", 1}});

  EXPECT_TRUE(build_city_vocabulary(operating_system_files(), percent(0), integer_number(0)));

  TableHandle words = TableHandle::open(operating_system_files(), "words.dbf");
  ASSERT_EQ(words.row_count(), 2);
  EXPECT_EQ(words.read_text("word"), head);
  EXPECT_EQ(words.read_text("varname"), padded("v1", 10));
  words.skip_rows(1);
  EXPECT_EQ(words.read_text("word"), head);
  EXPECT_EQ(words.read_text("varname"), padded("v2", 10));
  words.close();
}

TEST(CityVocabulary, NoLabelLeftGivesEmptyLists) {
  ScratchFolder scratch;
  clear_screen();
  label_groups_in_cs1({{"A, X", 1}});

  EXPECT_TRUE(build_city_vocabulary(operating_system_files(), percent(0), integer_number(2)));

  EXPECT_EQ(read_bytes("words.txt"), "");
  EXPECT_EQ(read_bytes("temp.txt"), "");
  EXPECT_EQ(read_bytes("cities.txt"), "");
  EXPECT_EQ(screen_row(12), "              0 city names are processed.");
}

std::vector<LabelGroup> distinct_labels(int count) {
  std::vector<LabelGroup> groups;
  for (int i = 0; i < count; ++i) groups.push_back({"City" + std::to_string(10000 + i) + ", X", 1});
  return groups;
}

TEST(SizeLimit, ExactlyTheLimitIsProcessed) {
  ScratchFolder scratch;
  clear_screen();
  label_groups_in_cs1(distinct_labels(1023));

  EXPECT_TRUE(build_city_vocabulary(operating_system_files(), percent(0), integer_number(0)));

  EXPECT_EQ(screen_row(12), "           1023 city names are processed.");
  EXPECT_EQ(screen_row(21), "");
}

TEST(SizeLimit, OneMoreLabelEndsAfterTheCityList) {
  ScratchFolder scratch;
  clear_screen();
  label_groups_in_cs1(distinct_labels(1024));

  EXPECT_FALSE(build_city_vocabulary(operating_system_files(), percent(0), integer_number(0)));

  EXPECT_EQ(screen_row(12), "     The file contains more than 1024 city names and therefore cannot");
  EXPECT_EQ(screen_row(13), "     be used for the construction of a matrix. The pajek-files coocc.dat");
  EXPECT_EQ(screen_row(14), "     and cosine.dat will NOT be generated, but cities.txt is made");
  EXPECT_EQ(screen_row(15), "     for further analysis.");
  // Every label occurs once: only a minimum of 2 fits, and it keeps none.
  EXPECT_EQ(screen_row(17), "     1024 city labels passed the thresholds; the matrix holds 1023.");
  EXPECT_EQ(screen_row(18), "     A minimum occurrence of 2 (the smallest that fits) keeps 0 cities.");
  EXPECT_EQ(screen_row(21), "Press any key to continue...");
  const std::string cities = read_bytes("cities.txt");
  EXPECT_EQ(cities.size(), 1024u * 52);
  EXPECT_EQ(cities.substr(0, 52), padded("City10000, X", 50) + "\r\n");
  EXPECT_EQ(testing::tables_held_open(), std::vector<std::string>{});
}

TEST(FittingMinimum, TheSmallestMinimumThatLeavesAtMostTheLimit) {
  const struct {
    std::vector<std::int64_t> counts;
    std::int64_t limit;
    FittingMinimum expected;
  } cases[] = {
      {{3, 1, 2}, 3, {0, 3}},           // they fit already
      {{1, 1, 1, 1}, 3, {2, 0}},        // all tie beyond the limit: none is left
      {{5, 1, 2, 2, 3}, 3, {3, 2}},     // the 2s tie at the limit and go together
      {{4, 4, 1, 2, 9}, 4, {2, 4}},     // exactly the limit is left
      {{7, 7, 7, 7}, 0, {8, 0}},
  };
  for (const auto& c : cases) {
    const FittingMinimum found = fitting_minimum(c.counts, c.limit);
    EXPECT_EQ(found.minimum, c.expected.minimum);
    EXPECT_EQ(found.labels_kept, c.expected.labels_kept);
  }
}

TEST(SizeLimit, TheFittingChoiceRaisesTheMinimumUntilTheLabelsFit) {
  ScratchFolder scratch;
  clear_screen();
  // 1030 labels: 1000 with two rows, 30 with one.
  std::vector<LabelGroup> groups;
  for (int i = 0; i < 1030; ++i) groups.push_back({"City" + std::to_string(10000 + i) + ", X", i < 1000 ? 2 : 1});
  label_groups_in_cs1(groups);

  const CityVocabulary vocabulary =
      build_city_vocabulary(operating_system_files(), percent(0), integer_number(0), MinimumChoice::fitting);

  EXPECT_TRUE(vocabulary.fits());
  EXPECT_TRUE(vocabulary.minimum_raised);
  EXPECT_EQ(vocabulary.minimum_used, 2);
  EXPECT_EQ(vocabulary.labels_before_raise, 1030);
  EXPECT_EQ(vocabulary.labels, 1000);
  EXPECT_EQ(screen_row(12), "           1000 city names are processed.");
  EXPECT_EQ(words_in_vocabulary().size(), 1000u);
}

TEST(SizeLimit, TheFittingChoiceLeavesAMinimumThatFitsAsItIs) {
  ScratchFolder scratch;
  label_groups_in_cs1({{"Aa, X", 1}, {"Bb, X", 3}});
  const CityVocabulary vocabulary =
      build_city_vocabulary(operating_system_files(), percent(0), integer_number(2), MinimumChoice::fitting);
  EXPECT_FALSE(vocabulary.minimum_raised);
  EXPECT_EQ(vocabulary.minimum_used, 2);
  EXPECT_EQ(vocabulary.labels_before_raise, 1);
  EXPECT_EQ(words_in_vocabulary(), (std::vector<std::string>{"Bb, X"}));
}

}  // namespace
}  // namespace wosnet
