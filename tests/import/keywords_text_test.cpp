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
  EXPECT_EQ(items_of(" leading blank; b"), std::vector<std::string>{});
  // Without a blank after the semicolon the next item keeps its first
  // character (it once lost it: "racer").
  EXPECT_EQ(items_of("estuary;tracer"), (std::vector<std::string>{"estuary", "tracer"}));
  // Real keyword lists with HTML entities: the entity's semicolon splits.
  EXPECT_EQ(items_of("ChatGPT; k & uuml;nstliche Intelligenz; AI"),
            (std::vector<std::string>{"ChatGPT", "k & uuml", "nstliche Intelligenz", "AI"}));
  EXPECT_EQ(items_of("estuary; tracer;"), (std::vector<std::string>{"estuary", "tracer"}));
  EXPECT_EQ(items_of("a;  b"), (std::vector<std::string>{"a"}));
}

// An item that is empty once its trailing blanks are gone is no item: it
// takes no position, wherever it stands in the list.
TEST(KeywordsSplit, EmptyItemsAreLeftOut) {
  struct Case {
    std::string field;
    std::vector<std::string> items;
  };
  const Case cases[] = {
      // An entity's semicolon right before the separator (a real keyword list).
      {"Chlorophyll & alpha;; Fluorescence lifetime", {"Chlorophyll & alpha", "Fluorescence lifetime"}},
      {"; estuary", {"estuary"}},
      {";estuary; tracer", {"estuary", "tracer"}},
      {"a; ; b", {"a", "b"}},
      {"a;    ; b", {"a", "b"}},
      {"a;;;; b", {"a", "b"}},
      {";", {}},
      {"; ;  ;", {}},
  };
  for (const Case& c : cases) EXPECT_EQ(items_of(c.field), c.items) << c.field;
}

}  // namespace
}  // namespace wosnet
