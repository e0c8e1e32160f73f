#include "report/report_html.h"

#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "report/label_check.h"

namespace wosnet {
namespace {

TEST(HtmlEscape, EscapesMarkupAndRepairsCutCharacters) {
  struct Case {
    std::string text;
    std::string html;
  };
  const Case cases[] = {
      {"Lima, Peru", "Lima, Peru"},
      {"A&B <i>\"x\" 'y'", "A&amp;B &lt;i&gt;&quot;x&quot; &#39;y&#39;"},
      {"Per\xC3\xBA", "Per\xC3\xBA"},                         // a whole "ú" stays
      {"Per\xC3", "Per\xEF\xBF\xBD"},                         // "ú" cut after its first byte
      {"Fa\xE2\x80", "Fa\xEF\xBF\xBD"},                       // a three-byte character cut: one replacement
      {"x\xFFy", "x\xEF\xBF\xBDy"},                           // never a UTF-8 byte
      {"\xC0\xAF", "\xEF\xBF\xBD\xEF\xBF\xBD"},               // an overlong form is two bad bytes
      {"\xED\xA0\x80", "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"},  // a surrogate is not a character
      {"a\x01" "b", "a\xEF\xBF\xBD" "b"},                     // control characters are not HTML text
      {"\xF0\x9F\x8C\x8D", "\xF0\x9F\x8C\x8D"},               // four bytes
  };
  for (const Case& c : cases) EXPECT_EQ(html_escape(c.text), c.html) << c.text;
}

TEST(LabelConcern, FlagsCodesAndInstitutionsButNotPlaceNames) {
  struct Case {
    std::string label;
    bool flagged;
  };
  const Case cases[] = {
      {"M5s, Canada", true},             // from "Toronto, ON M5S 1A4, Canada"
      {"London Wc1e, UK", true},
      {"Ap, India", true},
      {"Sa, Australia", true},
      {"Ucsm, Peru", false},             // four letters: could be a town
      {"University, USA", true},
      {"Univ Nacl Mayor San Marcos, Peru", true},
      {"Hospital Iii Yanahuara, Peru", true},
      {", Peru", true},
      {"Lima, Peru", false},
      {"St Louis, USA", false},
      {"Zürich, Switzerland", false},
      {"Rio De Janeiro, Brazil", false},
      {"Ürü, Turkey", true},             // three letters, counted as characters not bytes
  };
  for (const Case& c : cases) EXPECT_EQ(!label_concern(c.label).empty(), c.flagged) << c.label;
}

TEST(MinimumOccurrence, SmallestMinimumThatFitsTheLimit) {
  std::vector<LabelCount> labels;
  for (int i = 0; i < 6; ++i) labels.push_back({"c" + std::to_string(i), i % 3 + 1, true});  // 1,2,3,1,2,3
  labels.push_back({"removed", 9, false});
  EXPECT_EQ(minimum_occurrence_for(labels, 6), 0);  // already fits
  EXPECT_EQ(minimum_occurrence_for(labels, 5), 2);  // the two with 1 go
  EXPECT_EQ(minimum_occurrence_for(labels, 4), 2);
  EXPECT_EQ(minimum_occurrence_for(labels, 3), 3);
  EXPECT_EQ(minimum_occurrence_for(labels, 1), 4);  // ties: both 3s must go
}

ReportFacts small_network() {
  ReportFacts facts;
  facts.documents = 3;
  facts.addresses = 5;
  facts.labels = {{"A<b>, X", 2, true}, {"Beta, Y", 2, true}, {"Gamma, Y", 1, true}};
  facts.cities = {{"A<b>, X", 2, "X"}, {"Beta, Y", 2, "Y"}, {"Gamma, Y", 1, "Y"}};
  facts.pairs = {{0, 1, 2, 0.0}, {1, 2, 1, 0.0}};
  facts.documents_per_year = {{2019, 2}, {2021, 1}};
  facts.categories = {{"ZOOLOGY", 1}, {"ACOUSTICS", 3}};
  return facts;
}

std::string network_svg(const std::string& page) {
  const auto start = page.find("<svg id=\"network-drawing\"");
  const auto end = page.find("</svg>", start);
  return start == std::string::npos ? std::string() : page.substr(start, end - start);
}

std::size_t count_of(const std::string& text, const std::string& what) {
  std::size_t count = 0;
  for (auto at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) ++count;
  return count;
}

TEST(RenderReport, DrawsOneCirclePerCityWithEscapedLabelsAndStrongestEdgeLast) {
  const ReportFacts facts = small_network();
  const std::string page = render_report(facts, {{0, 0}, {0.5, 0.5}, {1, 1}});
  const std::string svg = network_svg(page);
  EXPECT_EQ(count_of(svg, "<circle"), 3u);
  EXPECT_EQ(count_of(svg, "<line"), 2u);
  EXPECT_EQ(page.find("A<b>"), std::string::npos);
  EXPECT_NE(svg.find("A&lt;b&gt;, X: 2 addresses"), std::string::npos);
  // The pair with co-occurrence 2 is drawn after (above) the one with 1.
  EXPECT_LT(svg.find("Beta, Y \u2013 Gamma, Y: 1"), svg.find("A&lt;b&gt;, X \u2013 Beta, Y: 2"));
  EXPECT_EQ(page.find("<script"), std::string::npos);
  EXPECT_EQ(page.find("No city network"), std::string::npos);
  // Categories by count, the larger first.
  EXPECT_LT(page.find("ACOUSTICS"), page.find("ZOOLOGY"));
}

TEST(RenderReport, DrawsOnlyTheStrongestEdgesWhenThereAreTooMany) {
  ReportFacts facts;
  const int cities = 80;
  std::vector<LayoutPoint> layout;
  for (int i = 0; i < cities; ++i) {
    facts.cities.push_back({"City" + std::to_string(i) + ", Z", 1 + i % 4, "Z"});
    layout.push_back({(i % 9) / 9.0, (i / 9) / 9.0});
  }
  for (int i = 0; i < cities; ++i) {
    for (int j = i + 1; j < cities; ++j) facts.pairs.push_back({i, j, 1 + (i + j) % 5, 0.0});
  }
  ASSERT_GT(facts.pairs.size(), kMostDrawnEdges);
  const std::string page = render_report(facts, layout);
  const std::string svg = network_svg(page);
  EXPECT_EQ(count_of(svg, "<circle"), static_cast<std::size_t>(cities));
  EXPECT_EQ(count_of(svg, "<line"), kMostDrawnEdges);
  EXPECT_NE(page.find("Only the 2,500 strongest of the 3,160 links are drawn."), std::string::npos);
  // No drawn edge is weaker than one left out: all pairs of weight 5 and 4 fit.
  EXPECT_EQ(count_of(svg, ": 1</title></line>"), 0u);
}

TEST(RenderReport, NamesCitiesWithoutOverlappingNames) {
  ReportFacts facts;
  std::vector<LayoutPoint> layout;
  for (int i = 0; i < 40; ++i) {  // all on one spot: only one name fits there
    facts.cities.push_back({"Samecity" + std::to_string(i) + ", Z", 40 - i, "Z"});
    layout.push_back({0.5, 0.5});
  }
  const std::string svg = network_svg(render_report(facts, layout));
  EXPECT_EQ(count_of(svg, "<text"), 2u);  // one right and one left of the spot
  EXPECT_NE(svg.find(">Samecity0, Z</text>"), std::string::npos);
}

TEST(RenderReport, SaysWhyTheNetworkIsMissingAndWhatToAnswer) {
  ReportFacts too_many;
  too_many.outcome = NetworkOutcome::too_many_cities;
  for (int i = 0; i < 1100; ++i) too_many.labels.push_back({"C" + std::to_string(i) + "x, Z", i % 3 + 1, true});
  const std::string page = render_report(too_many, {});
  EXPECT_NE(page.find("1,100 cities passed the thresholds"), std::string::npos);
  EXPECT_NE(page.find("with <strong>2</strong>"), std::string::npos);
  EXPECT_NE(page.find("that leaves 733 cities"), std::string::npos);
  EXPECT_EQ(page.find("<svg id=\"network-drawing\""), std::string::npos);

  ReportFacts no_addresses;
  no_addresses.outcome = NetworkOutcome::no_city;
  EXPECT_NE(render_report(no_addresses, {}).find("holds no addresses"), std::string::npos);

  ReportFacts none_left;
  none_left.outcome = NetworkOutcome::no_city;
  none_left.addresses = 19;
  none_left.labels = {{"Marenport, USA", 4, false}, {"Ostravel, Germany", 3, false}};
  none_left.answers.minimum_occurrence = 1000;
  const std::string advice = render_report(none_left, {});
  EXPECT_NE(advice.find("The most frequent city, Marenport, USA, has 4 addresses"), std::string::npos);
  EXPECT_NE(advice.find("at most <strong>4</strong> and a percentage of at most <strong>21.0</strong>"),
            std::string::npos);
}

}  // namespace
}  // namespace wosnet
