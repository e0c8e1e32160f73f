// Index order, unique indexes, movement under a controlling index and key search.
#include <algorithm>
#include <string>

#include <gtest/gtest.h>

#include "table_test_support.h"

namespace wosnet::testing {
namespace {

// The row numbers met walking the table from its top to its end.
std::vector<std::int64_t> walked_rows(TableHandle& t) {
  std::vector<std::int64_t> rows;
  for (t.go_top(); !t.at_end(); t.skip_rows(1)) rows.push_back(t.row_number());
  return rows;
}

using Rows = std::vector<std::int64_t>;

class KeyTable : public ::testing::Test {
 protected:
  void fill(const std::vector<std::string>& keys) {
    t = make_table(files, "t", {{"key", "C", 8, 0}, {"n", "N", 3, 0}});
    append_texts(t, keys);
    t.close();
    t = TableHandle::open(files, "t");
  }
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t;
};

TEST_F(KeyTable, OrderComparesUnsignedBytesWithTiesInRowOrder) {
  struct Case {
    std::vector<std::string> keys;
    const char* expression;
    bool unique;
    Rows order;
  };
  const std::vector<Case> cases = {
      {{"paris", "Paris", "PARIS"}, "key", false, {3, 2, 1}},
      {{"b", "a", "b", "a", "c"}, "key", false, {2, 4, 1, 3, 5}},
      {{"b", "a", "b", "a", "c"}, "key", true, {2, 1, 5}},
      {{"paris", "Paris", "PARIS", "lyon"}, "upper(key)", false, {4, 1, 2, 3}},
      {{"paris", "Paris", "PARIS", "lyon"}, " UPPER( key ) ", true, {4, 1}},
      {{"a b", "ab", "\xE9t\xE9", "a"}, "key", false, {4, 1, 2, 3}},  // blank first, high bytes last
      {{}, "key", false, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.expression + std::string(c.unique ? " unique" : ""));
    t.close();
    fill(c.keys);
    t.create_index("k", c.expression, c.unique ? IndexKeys::unique : IndexKeys::all);
    EXPECT_EQ(walked_rows(t), c.order);
    EXPECT_TRUE(file_exists(files, "k.ntx"));
  }
}

// Many rows in a scrambled order, with repeats: every key must reach its
// place, and a unique index keeps the first row of each key.
TEST_F(KeyTable, ManyScrambledKeysFindTheirPlaceAndTheirFirstRow) {
  constexpr int rows = 3000;
  constexpr int distinct = 700;
  std::vector<std::string> keys;
  for (int i = 0; i < rows; ++i) keys.push_back("k" + std::to_string((i * 7919 + 13) % distinct));
  std::vector<std::int64_t> by_key(rows);
  for (int i = 0; i < rows; ++i) by_key[i] = i + 1;
  std::stable_sort(by_key.begin(), by_key.end(),
                   [&](std::int64_t a, std::int64_t b) { return keys[a - 1] < keys[b - 1]; });
  Rows first_of_each;
  for (std::int64_t row : by_key) {
    if (first_of_each.empty() || keys[first_of_each.back() - 1] != keys[row - 1]) first_of_each.push_back(row);
  }

  for (bool unique : {false, true}) {
    SCOPED_TRACE(unique ? "unique" : "every row");
    t.close();
    fill(keys);
    t.create_index("k", "key", unique ? IndexKeys::unique : IndexKeys::all);
    EXPECT_EQ(walked_rows(t), unique ? first_of_each : Rows(by_key.begin(), by_key.end()));
    for (std::int64_t row : first_of_each) {
      ASSERT_TRUE(t.seek_key(keys[row - 1] + std::string(8 - keys[row - 1].size(), ' '))) << keys[row - 1];
      EXPECT_EQ(t.row_number(), row);
    }
  }
}

TEST_F(KeyTable, MarkedRowHasAnEntryAndCanBeTheOneKept) {
  fill({"b", "a", "b"});
  t.go_to_row(2);
  t.mark_deleted();
  t.create_index("k", "key", IndexKeys::unique);
  EXPECT_EQ(walked_rows(t), (Rows{2, 1}));
}

TEST_F(KeyTable, MovementUnderTheIndex) {
  fill({"b", "a", "b", "a", "c"});
  t.create_index("k", "key");  // order 2, 4, 1, 3, 5
  EXPECT_EQ(t.row_number(), 2);
  t.go_bottom();
  EXPECT_EQ(t.row_number(), 5);
  t.skip_rows(1);
  EXPECT_TRUE(t.at_end());
  EXPECT_EQ(t.row_number(), 6);
  t.skip_rows(-1);
  EXPECT_EQ(t.row_number(), 5);
  t.go_top();
  t.skip_rows(-1);
  EXPECT_EQ(t.row_number(), 2);  // the first entry stays
  t.go_to_row(1);                // physical; the next skip continues from row 1's entry
  t.skip_rows(1);
  EXPECT_EQ(t.row_number(), 3);
  t.go_to_row(1);
  t.skip_rows(-1);
  EXPECT_EQ(t.row_number(), 4);
}

TEST_F(KeyTable, RowWithoutEntryIsReachedOnlyByRowNumber) {
  fill({"b", "a", "b", "a", "c"});
  t.create_index("k", "key", IndexKeys::unique);  // entries for rows 2, 1, 5
  EXPECT_EQ(walked_rows(t), (Rows{2, 1, 5}));
  t.go_to_row(3);
  EXPECT_EQ(trim_right(t.read_text("key")), "b");
  t.skip_rows(1);
  EXPECT_EQ(t.row_number(), 5);
}

TEST_F(KeyTable, SeekIsAPrefixSearch) {
  fill({"Parma", "Paris", "Lyon", "Paris"});
  t.create_index("k", "key");
  struct Case {
    const char* search;
    bool found;
    std::int64_t row;
  };
  const Case cases[] = {
      {"Par", true, 2},       // 'Paris' before 'Parma'; of the two 'Paris' rows the lower
      {"Paris", true, 2},     // no trailing blanks needed
      {"Paris ", true, 2},    // a trailing blank is a character to match
      {"Paris  x", false, 5},
      {"Parma   ", true, 1},  // the full key length
      {"Parma   extra", true, 1},  // only the key length counts
      {"Zurich", false, 5},
      {"", true, 3},  // the first entry
      {"L", true, 3},
      {"paris", false, 5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.search);
    EXPECT_EQ(t.seek_key(c.search), c.found);
    EXPECT_EQ(t.found(), c.found);
    EXPECT_EQ(t.row_number(), c.row);
    EXPECT_EQ(t.at_end(), !c.found);
    if (!c.found) {
      EXPECT_EQ(t.read_text("key"), "        ");
    }
  }
  t.seek_key("Paris");
  t.skip_rows(1);
  EXPECT_EQ(t.row_number(), 4);
  EXPECT_FALSE(t.found());
}

TEST_F(KeyTable, SeekOnUpperCaseKeys) {
  fill({"paris", "Lyon"});
  t.create_index("k", "upper(key)");
  EXPECT_TRUE(t.seek_key("PAR"));
  EXPECT_EQ(t.row_number(), 1);
  EXPECT_FALSE(t.seek_key("par"));
}

TEST_F(KeyTable, EmptyTable) {
  fill({});
  t.create_index("k", "key");
  EXPECT_TRUE(t.at_end());
  EXPECT_FALSE(t.seek_key("a"));
  EXPECT_FALSE(t.seek_key(""));
}

TEST_F(KeyTable, SeekWithoutIndexIsReported) {
  fill({"a"});
  FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(t.seek_key("a"), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Workarea not indexed");
}

TEST_F(KeyTable, NewIndexReplacesTheOpenOne) {
  t = make_table(files, "t", {{"a", "C", 2, 0}, {"b", "C", 2, 0}});
  const char* rows[][2] = {{"2", "x"}, {"1", "z"}, {"3", "y"}};
  for (auto& row : rows) {
    t.append_row();
    t.write_field("a", row[0]);
    t.write_field("b", row[1]);
  }
  t.create_index("ia", "a");
  EXPECT_EQ(walked_rows(t), (Rows{2, 1, 3}));
  t.create_index("ib", "b");
  EXPECT_EQ(walked_rows(t), (Rows{1, 3, 2}));
  t.clear_indexes();
  t.go_to_row(2);
  EXPECT_EQ(t.row_number(), 2);
  EXPECT_EQ(walked_rows(t), (Rows{1, 2, 3}));
  t.open_index("ia");
  EXPECT_EQ(t.row_number(), 2);  // first entry of "ia"
  t.open_index("ib");             // another index does not take control
  EXPECT_EQ(t.row_number(), 2);
  EXPECT_EQ(walked_rows(t), (Rows{2, 1, 3}));
}

TEST_F(KeyTable, OpenIndexAfterReopeningTheTable) {
  fill({"c", "a", "b"});
  t.create_index("k.ntx", "upper(key)", IndexKeys::unique);
  t.close();
  t = TableHandle::open(files, "t");
  t.open_index("k");
  EXPECT_EQ(walked_rows(t), (Rows{2, 3, 1}));
  EXPECT_TRUE(t.seek_key("B"));
  EXPECT_EQ(t.row_number(), 3);
}

TEST_F(KeyTable, PackRebuildsTheIndexWithItsOwnUniqueFlag) {
  fill({"b", "a", "b", "a", "c", "a"});
  t.create_index("k", "key", IndexKeys::unique);
  t.go_to_row(2);
  t.mark_deleted();
  t.pack_table();  // rows now b, b, a, c, a
  EXPECT_EQ(t.row_number(), 3);  // first entry of the rebuilt index
  EXPECT_EQ(walked_rows(t), (Rows{3, 1, 4}));
  t.close();
  t = TableHandle::open(files, "t");
  t.open_index("k");
  EXPECT_EQ(walked_rows(t), (Rows{3, 1, 4}));
}

TEST_F(KeyTable, DamagedIndexFilesAreReported) {
  fill({"a", "b"});
  t.create_index("k", "key");
  t.close();
  const std::string good = read_bytes("k.ntx");
  struct Case {
    const char* what;
    std::string bytes;
  };
  std::string wrong_row = good;
  wrong_row[wrong_row.size() - 4] = 9;
  std::string wrong_field = good;
  wrong_field.replace(32, 3, "zzz");
  const std::vector<Case> cases = {
      {"empty", ""},
      {"not an index", std::string(64, 'x')},
      {"cut short", good.substr(0, good.size() - 1)},
      {"row beyond the table", wrong_row},
      {"key naming no field", wrong_field},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    write_bytes("bad.ntx", c.bytes);
    t.close();
    t = TableHandle::open(files, "t");
    FailureRecorder recorder(FailureChoice::stop);
    EXPECT_THROW(t.open_index("bad"), RunStopped);
    ASSERT_EQ(recorder.failures.size(), 1u);
    EXPECT_EQ(recorder.failures[0].kind, FailureKind::corruption);
    EXPECT_EQ(recorder.failures[0].subject, "bad.ntx");
  }
  FailureRecorder recorder(FailureChoice::stop);
  EXPECT_THROW(t.open_index("missing"), RunStopped);
  ASSERT_EQ(recorder.failures.size(), 1u);
  EXPECT_EQ(failure_description(recorder.failures[0].kind), "Open error");
  EXPECT_EQ(recorder.failures[0].detail, "No such file or directory");
}

// Keys that repeat a lot are sorted as groups, keys that hardly repeat one by
// one; both give key order with ties in row order, and a unique index the
// first row of each key. Long keys with a shared start compare beyond it.
TEST(Index, ManyKeysSortAsBytesWithRowTies) {
  struct Case {
    const char* what;
    std::int64_t rows;
    std::uint32_t distinct;  // values drawn from
    std::string prefix;
    int width;
    bool unique;
  };
  const Case cases[] = {
      {"few values, short keys", 5000, 700, "prefix-", 20, false},
      {"few values, long shared start", 90000, 300, "a long start that every key of this case shares ", 60, false},
      {"nearly distinct, long shared start", 90000, 4000000, "a long start that every key of this case shares ", 60, false},
      {"few values, unique", 20000, 500, "unique-", 20, true},
      {"nearly distinct, unique", 90000, 4000000, "unique-", 20, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ScratchFolder scratch;
    FileSystem& files = operating_system_files();
    TableHandle t = make_table(files, "t", {{"key", "C", c.width, 0}});
    std::vector<std::pair<std::string, std::int64_t>> expected;
    std::uint32_t state = 12345;
    for (std::int64_t row = 1; row <= c.rows; ++row) {
      state = state * 1103515245u + 12345u;
      std::string key = c.prefix + std::to_string((state >> 4) % c.distinct);
      t.append_row();
      t.write_field("key", key);
      key.resize(static_cast<std::size_t>(c.width), ' ');
      expected.emplace_back(key, row);
    }
    t.close();
    std::stable_sort(expected.begin(), expected.end(),
                     [](const auto& a, const auto& b) { return a.first < b.first; });
    if (c.unique) {
      expected.erase(std::unique(expected.begin(), expected.end(),
                                 [](const auto& a, const auto& b) { return a.first == b.first; }),
                     expected.end());
    }
    t = TableHandle::open(files, "t");
    t.create_index("k", "key", c.unique ? IndexKeys::unique : IndexKeys::all);
    std::size_t at = 0;
    for (t.go_top(); !t.at_end(); t.skip_rows(1), ++at) {
      ASSERT_LT(at, expected.size());
      ASSERT_EQ(t.row_number(), expected[at].second) << at;
    }
    EXPECT_EQ(at, expected.size());
    t.close();
  }
}

}  // namespace
}  // namespace wosnet::testing

namespace wosnet::testing {
namespace {

// Seeks of every length over long keys that share their first 16 bytes,
// against a search of the sorted keys one by one.
TEST(Index, SeekAgreesWithALinearSearchOverLongSharedPrefixes) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"key", "C", 30, 0}});
  std::vector<std::string> keys;
  std::uint32_t state = 99;
  for (int row = 0; row < 3000; ++row) {
    state = state * 1103515245u + 12345u;
    std::string key = std::string(row % 3 == 0 ? "LEYDESDORFF, L. " : "LEYDESDORFF, LO ") + std::to_string((state >> 10) % 400);
    if (row % 7 == 0) key = "B" + std::to_string(row % 5);
    t.append_row();
    t.write_field("key", key);
    key.resize(30, ' ');
    keys.push_back(key);
  }
  std::vector<std::string> sorted = keys;
  std::sort(sorted.begin(), sorted.end());
  t.create_index("k", "key");
  std::vector<std::string> searches = {"", "B", "B3", "B3 ", "B9", "LEYDESDORFF", "LEYDESDORFF, L. ", "LEYDESDORFF, L. 1",
                                       "LEYDESDORFF, LO 39", "LEYDESDORFF, LO 399", "LEYDESDORFF, LO 4", "Z", "A"};
  for (int i = 0; i < 200; ++i) searches.push_back(keys[static_cast<std::size_t>(i * 13)].substr(0, static_cast<std::size_t>(i % 31)));
  for (const std::string& search : searches) {
    std::string wanted = search.substr(0, 30);
    auto first = std::find_if(sorted.begin(), sorted.end(), [&](const std::string& key) {
      return key.compare(0, wanted.size(), wanted) >= 0;
    });
    bool expected = first != sorted.end() && first->compare(0, wanted.size(), wanted) == 0;
    ASSERT_EQ(t.seek_key(search), expected) << "'" << search << "'";
    if (expected) {
      ASSERT_EQ(t.read_text("key"), *first) << "'" << search << "'";
    }
  }
}

}  // namespace
}  // namespace wosnet::testing

namespace wosnet::testing {
namespace {

// Changes made while walking in key order land on the right physical rows.
TEST(Index, ChangesInKeyOrderReachTheirRows) {
  ScratchFolder scratch;
  FileSystem& files = operating_system_files();
  TableHandle t = make_table(files, "t", {{"key", "C", 6, 0}, {"rank", "N", 6, 0}});
  const int rows = 5000;
  for (int i = 0; i < rows; ++i) {
    t.append_row();
    t.write_field("key", std::to_string((i * 7919) % rows));
  }
  t.create_index("k", "key");
  std::int64_t rank = 0;
  t.for_each_row([&] { t.write_field("rank", integer_number(++rank)); });
  t.clear_indexes();
  std::vector<std::pair<std::string, std::int64_t>> physical;
  for (t.go_top(); !t.at_end(); t.skip_rows(1)) {
    physical.emplace_back(t.read_text("key"), t.read_number("rank").integer);
  }
  std::vector<std::pair<std::string, std::int64_t>> sorted = physical;
  std::sort(sorted.begin(), sorted.end());
  for (std::size_t i = 0; i < sorted.size(); ++i) ASSERT_EQ(sorted[i].second, static_cast<std::int64_t>(i + 1)) << i;
}

}  // namespace
}  // namespace wosnet::testing
