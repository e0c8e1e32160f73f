/*
 * Checks how a keyword or category field is split into its items, with the field filled with
 * blanks to 254 characters before it reaches list_items. A semicolon ends an item and one blank
 * after it is skipped; a blank where an item should start ends the whole list.
 */
#include <gtest/gtest.h>

#include <string>

#include "import/keywords_text.h"

namespace wosnet {
namespace {

std::vector<std::string> items_of(std::string field) {
  field.resize(254, ' ');
  std::vector<std::string> result;
  // The items arrive as views, so they are copied into strings that outlive the local field.
  for (std::string_view item : list_items(field)) result.emplace_back(item);
  return result;
}

TEST(KeywordsSplit, ItemsAreSplitAtSemicolons) {
  EXPECT_EQ(items_of("estuary; tracer; flushing time"),
            (std::vector<std::string>{"estuary", "tracer", "flushing time"}));
  EXPECT_EQ(items_of("Water Resources; Engineering, Civil"),
            (std::vector<std::string>{"Water Resources", "Engineering, Civil"}));
  EXPECT_EQ(items_of("mixing"), (std::vector<std::string>{"mixing"}));
}

TEST(KeywordsSplit, EdgesOfTheList) {
  EXPECT_EQ(items_of(""), std::vector<std::string>{});
  // The list ends at its first character, so even "b" is lost.
  EXPECT_EQ(items_of(" leading blank; b"), std::vector<std::string>{});
  // Without a blank after the semicolon the next item keeps its first
  // character (it once lost it: "racer").
  EXPECT_EQ(items_of("estuary;tracer"), (std::vector<std::string>{"estuary", "tracer"}));
  // Real keyword lists with HTML entities: the entity's semicolon splits.
  EXPECT_EQ(items_of("ChatGPT; k & uuml;nstliche Intelligenz; AI"),
            (std::vector<std::string>{"ChatGPT", "k & uuml", "nstliche Intelligenz", "AI"}));
  EXPECT_EQ(items_of("Chlorophyll & alpha;; Fluorescence lifetime"),
            (std::vector<std::string>{"Chlorophyll & alpha", "", "Fluorescence lifetime"}));
  // Only the filling blanks follow the last semicolon, so no empty item is added.
  EXPECT_EQ(items_of("estuary; tracer;"), (std::vector<std::string>{"estuary", "tracer"}));
  EXPECT_EQ(items_of("; estuary"), (std::vector<std::string>{"", "estuary"}));
  EXPECT_EQ(items_of("a; ; b"), (std::vector<std::string>{"a", "", "b"}));
  // The first blank after the semicolon is skipped and the second one ends the list, so "b" is
  // never reached.
  EXPECT_EQ(items_of("a;  b"), (std::vector<std::string>{"a"}));
}

}  // namespace
}  // namespace wosnet
