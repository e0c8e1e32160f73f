// Joining a text field with its continuation lines, as the rows of data.dbf
// give them (DATA padded with blanks to 210 characters).
#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "import/field_join.h"
#include "table/value.h"

namespace wosnet {
namespace {

std::string data(std::string text) {
  text.resize(210, ' ');
  return text;
}

// Joins the tagged line's data and its continuation lines; returns every
// value that would be stored, in order.
std::vector<std::string> stored_values(const std::vector<std::string>& lines, JoinTrim trim) {
  std::vector<std::string> stored;
  FieldJoin join = start_field_join(data(lines.front()));
  stored.push_back(join.value);
  for (std::size_t i = 1; i < lines.size(); ++i) {
    join_continuation(join, data(lines[i]), trim);
    stored.push_back(join.value);
  }
  return stored;
}

std::string joined(const std::vector<std::string>& lines, JoinTrim trim = JoinTrim::keep) {
  return trim_right(stored_values(lines, trim).back());
}

TEST(FieldJoin, AbstractCutTwiceIsTheInputLineExactly) {
  const std::string abstract =
      "We measured the dispersion of a dye tracer released at the head of a laboratory model estuary "
      "under steady river inflow and a tidal cycle of twelve minutes, and we compare the observed plume "
      "with a simple box model of the flushing time.";
  const std::vector<std::string> rows = {
      "We measured the dispersion of a dye tracer released at the head of a laboratory model estuary "
      "under steady river inflow and a ti|||",
      "dal cycle of twelve minutes, and we compare the observed plume with a simple box model of the "
      "flushi|||",
      "ng time."};
  const std::vector<std::string> stored = stored_values(rows, JoinTrim::keep);
  ASSERT_EQ(stored.size(), 3u);
  // The first version is the tagged line's data as it stands, marker included.
  EXPECT_EQ(stored[0], data(rows[0]));
  EXPECT_EQ(trim_right(stored[1]),
            "We measured the dispersion of a dye tracer released at the head of a laboratory model estuary "
            "under steady river inflow and a tidal cycle of twelve minutes, and we compare the observed plume "
            "with a simple box model of the flushi");
  EXPECT_EQ(trim_right(stored[2]), abstract);
  // The last value keeps the padding of the last line's data.
  EXPECT_EQ(stored[2], abstract + std::string(210 - 8, ' '));
}

struct JoinCase {
  const char* name;
  std::vector<std::string> lines;
  JoinTrim trim;
  std::string expected;
};

TEST(FieldJoin, JoiningRules) {
  const std::vector<JoinCase> cases = {
      {"two lines get one blank", {"Tracer flow in a model estuary with", "tidal forcing"}, JoinTrim::keep,
       "Tracer flow in a model estuary with tidal forcing"},
      {"cut inside a word", {"Tracer fl|||", "ow"}, JoinTrim::keep, "Tracer flow"},
      {"cut just before a blank keeps it", {"Tracer|||", " flow"}, JoinTrim::keep, "Tracer flow"},
      {"cut just after a blank keeps it", {"Tracer |||", "flow"}, JoinTrim::keep, "Tracer flow"},
      {"cut piece then a genuine continuation line", {"Tracer fl|||", "ow in a", "model"}, JoinTrim::keep,
       "Tracer flow in a model"},
      {"a line cut three times", {"aaaa|||", "bbbb|||", "cccc|||", "dddd"}, JoinTrim::keep,
       "aaaabbbbccccdddd"},
      {"blank continuation line adds nothing visible", {"Tracer flow", ""}, JoinTrim::keep, "Tracer flow"},
      {"empty cut piece after a split line end", {"Tracer flow|||", "", "in a model"}, JoinTrim::keep,
       "Tracer flow in a model"},
      {"source title is trimmed", {"JOURNAL OF MODEL", "HYDRAULICS"}, JoinTrim::right,
       "JOURNAL OF MODEL HYDRAULICS"},
      {"source title cut twice", {"JOURNAL OF MO|||", "DEL HYDR|||", "AULICS"}, JoinTrim::right,
       "JOURNAL OF MODEL HYDRAULICS"},
  };
  for (const JoinCase& test : cases) {
    EXPECT_EQ(joined(test.lines, test.trim), test.expected) << test.name;
  }
}

// Every stored version is the whole joined text with every "||| " taken out
// in one pass from the left. A pass can leave a "||| " it made itself by
// taking one out; that one goes at the next line's pass.
TEST(FieldJoin, EachVersionTakesOutTheMarkersOfTheWholeText) {
  const std::vector<std::string> stored = stored_values({"x|||| || y", "z", "w"}, JoinTrim::keep);
  ASSERT_EQ(stored.size(), 3u);
  EXPECT_EQ(trim_right(stored[1]), "x||| y z");
  EXPECT_EQ(trim_right(stored[2]), "xy z w");
  // Pipes before a cut marker meet the next line's "| " at the joint.
  EXPECT_EQ(joined({"ab|||||", "| cd"}), "abcd");
  EXPECT_EQ(joined({"ab|||||", "| cd|||", "ef"}), "abcdef");
}

// A join looks for "||| " only where the text changed; over lines made of
// pipes, blanks and letters, often cut, every version must equal the one a
// search of the whole text gives.
TEST(FieldJoin, SearchFromTheChangeFindsWhatAWholeTextSearchFinds) {
  std::mt19937 random(20261215);
  const std::string alphabet = "|||| a";
  for (int field = 0; field < 2000; ++field) {
    const JoinTrim trim = field % 2 == 0 ? JoinTrim::keep : JoinTrim::right;
    std::vector<std::string> lines(2 + random() % 6);
    for (std::string& line : lines) {
      const std::size_t length = random() % 12;
      for (std::size_t i = 0; i < length; ++i) line += alphabet[random() % alphabet.size()];
      if (random() % 3 == 0) line += "|||";
    }
    FieldJoin searched_from_change = start_field_join(data(lines.front()));
    FieldJoin searched_whole = searched_from_change;
    for (std::size_t i = 1; i < lines.size(); ++i) {
      join_continuation(searched_from_change, data(lines[i]), trim);
      searched_whole.clean_before = 0;
      join_continuation(searched_whole, data(lines[i]), trim);
      ASSERT_EQ(searched_from_change.value, searched_whole.value) << "field " << field << ", line " << i;
      ASSERT_EQ(searched_from_change.cut_length, searched_whole.cut_length);
    }
  }
}

TEST(FieldJoin, SourceTitleValueHasNoTrailingBlanks) {
  EXPECT_EQ(stored_values({"JOURNAL OF MODEL", "HYDRAULICS"}, JoinTrim::right).back(),
            "JOURNAL OF MODEL HYDRAULICS");
}

}  // namespace
}  // namespace wosnet
