#include "report/report_html.h"

#include <algorithm>
#include <cmath>
#include <charconv>
#include <map>

#include "places/gazetteer.h"
#include "report/label_check.h"
#include "report/label_placement.h"
#include "report/report_map.h"
#include "table/utf8.h"

namespace wosnet {

namespace {

constexpr std::size_t kTopRows = 30;
constexpr std::size_t kMostLabelRows = 300;
constexpr std::size_t kMostCityNames = 120;
constexpr std::size_t kMatrixLimit = 1023;
constexpr double kDrawingSize = 1000.0;
constexpr double kDrawingMargin = 30.0;

constexpr const char* kPalette[] = {"#1f77b4", "#d62728", "#2ca02c", "#ff7f0e", "#9467bd",
                                    "#8c564b", "#e377c2", "#17becf", "#bcbd22"};
constexpr const char* kOtherColour = "#8a8a8a";

constexpr std::string_view kStyle = R"(
body{font-family:system-ui,-apple-system,"Segoe UI",Roboto,"DejaVu Sans",sans-serif;margin:0 auto;max-width:1100px;padding:0 1.2em 3em;color:#222;line-height:1.4}
h1{font-size:1.6em;margin:.8em 0 .2em}h2{font-size:1.25em;margin:1.6em 0 .4em;border-bottom:1px solid #ddd}
table{border-collapse:collapse;margin:.4em 0}td,th{padding:.15em .6em;text-align:left;vertical-align:top}
th{border-bottom:1px solid #999}tr:nth-child(even) td{background:#f5f5f5}td.n,th.n{text-align:right;font-variant-numeric:tabular-nums}
.notice{border:2px solid #d62728;background:#fff4f4;padding:.6em 1em;border-radius:4px}
.note{color:#555;font-size:.92em}
svg{display:block;max-width:100%;height:auto;background:#fff}
#network-drawing,svg.map{border:1px solid #ddd}
svg.map text{font-family:inherit;paint-order:stroke;stroke:#fff;stroke-width:3px;stroke-linejoin:round;fill:#111}
h3{font-size:1.05em;margin:1.2em 0 .3em}
#network-drawing text{font-family:inherit;paint-order:stroke;stroke:#fff;stroke-width:3px;stroke-linejoin:round;fill:#111}
.bar{width:55%}.bar span{display:block;height:.9em;background:#1f77b4;min-width:1px}
.legend span.key{display:inline-block;width:.8em;height:.8em;margin:0 .3em 0 .9em;vertical-align:baseline}
.columns{display:flex;flex-wrap:wrap;gap:0 2.5em}
tr.outside td{color:#a01c1c}tr.outside .bar span{background:#d62728}
)";

double edge_weight(const ReportFacts& facts, const CityPair& pair) {
  return facts.has_cosines ? pair.cosine : static_cast<double>(pair.cooccurrence);
}

class Page {
 public:
  Page(const ReportFacts& facts, std::string_view circle_reason, bool far_cities_moved_inwards)
      : facts_(facts), circle_reason_(circle_reason), far_cities_moved_inwards_(far_cities_moved_inwards) {}

  std::string render(const std::vector<LayoutPoint>& layout, const WorldOutlines& outlines) {
    out_ += "<!DOCTYPE html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n";
    out_ += "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n";
    out_ += "<title>wosnet report</title>\n<style>";
    out_ += kStyle;
    out_ += "</style>\n</head>\n<body>\n<h1>wosnet report</h1>\n";
    out_ += "<p class=\"note\">The results of the run in this folder: its figures, the city network, ";
    out_ += facts_.answers.places ? "the network on a map, how the addresses were placed, " : "";
    out_ += "the subject categories and the years. The tables and network files beside this page hold all of it; "
            "section 7 of the user's guide shows how to open them.</p>\n";
    figures();
    if (facts_.outcome == NetworkOutcome::built) {
      network(layout);
      if (facts_.answers.places) out_ += map_section(facts_, outlines);
    } else {
      missing_network();
    }
    if (facts_.answers.places) out_ += placement_section(facts_);
    out_ += "<div class=\"columns\">\n";
    top_cities();
    if (facts_.outcome == NetworkOutcome::built) top_pairs();
    out_ += "</div>\n";
    categories();
    years();
    labels_worth_a_look();
    out_ += "<footer class=\"note\"><p>Written by wosnet " WOSNET_VERSION ".";
    if (facts_.answers.places) {
      out_ += " " + std::string(kGazetteerAttribution) + ". " + std::string(kOutlinesCredit) + ".";
    }
    out_ += "</p></footer>\n</body>\n</html>\n";
    return std::move(out_);
  }

 private:
  void figures() {
    out_ += "<section id=\"figures\">\n<h2>The run</h2>\n<table>\n";
    row("Documents (core.dbf)", number_text(facts_.documents));
    row("Addresses (cs.dbf)", number_text(facts_.addresses));
    row("Author lines (au.dbf)", number_text(facts_.author_rows));
    row("Cited references (cr.dbf)", number_text(facts_.references));
    row("Different city labels in the addresses", number_text(static_cast<std::int64_t>(facts_.labels.size())));
    row("Cities kept after the thresholds", number_text(kept_labels()));
    if (facts_.outcome == NetworkOutcome::built) {
      row("Cities in the network (words.dbf)", number_text(static_cast<std::int64_t>(facts_.cities.size())));
      row("Pairs of cities that share a document", number_text(static_cast<std::int64_t>(facts_.pairs.size())));
    }
    row("Answer: threshold percentage", fixed(facts_.answers.threshold_percent, 1) + " %");
    row("Answer: minimum occurrence", number_text(facts_.answers.minimum_occurrence));
    row("Answer: compute the cosines", facts_.answers.cosines ? "Y" : "N");
    out_ += "</table>\n</section>\n";
  }

  void row(std::string_view name, const std::string& value) {
    out_ += "<tr><th scope=\"row\">" + html_escape(name) + "</th><td class=\"n\">" + html_escape(value) +
            "</td></tr>\n";
  }

  std::int64_t kept_labels() const {
    return std::count_if(facts_.labels.begin(), facts_.labels.end(), [](const LabelCount& l) { return l.kept; });
  }

  void missing_network() {
    out_ += "<section id=\"no-network\" class=\"notice\">\n<h2>No city network in this run</h2>\n<p>";
    const std::int64_t kept = kept_labels();
    if (facts_.outcome == NetworkOutcome::too_many_cities) {
      const std::int64_t minimum = minimum_occurrence_for(facts_.labels, kMatrixLimit);
      std::int64_t left = 0;
      for (const LabelCount& label : facts_.labels) left += label.kept && label.addresses >= minimum ? 1 : 0;
      out_ += number_text(kept) + " cities passed the thresholds, more than the 1023 that the network holds, "
              "so the matrix and the Pajek files were not made; <code>cities.txt</code> lists the cities.</p>\n"
              "<p><strong>Next time</strong> answer the question <em>Alternatively, specify a minimum value of "
              "occurrence</em> with <strong>" + number_text(minimum) + "</strong> (keep the percentage as it was): "
              "that leaves " + number_text(left) + " cities.";
    } else if (facts_.labels.empty()) {
      out_ += "The download holds no addresses (no <code>C1</code> or <code>RP</code> lines), so there is no "
              "city to build a network from. The database and the category profile are complete.</p>\n"
              "<p><strong>Next time</strong> export the records with the record content <em>Full Record and "
              "Cited References</em> to get the addresses.";
    } else {
      const auto largest = std::max_element(facts_.labels.begin(), facts_.labels.end(),
                                            [](const LabelCount& a, const LabelCount& b) {
                                              return a.addresses < b.addresses;
                                            });
      const double percent = facts_.addresses > 0 ? 100.0 * static_cast<double>(largest->addresses) /
                                                        static_cast<double>(facts_.addresses)
                                                  : 0.0;
      out_ += "The thresholds left out every one of the " + number_text(static_cast<std::int64_t>(facts_.labels.size())) +
              " cities. The most frequent city, " + html_escape(largest->label) + ", has " +
              number_text(largest->addresses) + " addresses.</p>\n<p><strong>Next time</strong> answer a minimum "
              "occurrence of at most <strong>" + number_text(largest->addresses) + "</strong> and a percentage of "
              "at most <strong>" + fixed(std::floor(percent * 10.0) / 10.0, 1) + "</strong> to keep it.";
    }
    out_ += "</p>\n</section>\n";
  }

  // The countries with the most addresses get their own colour.
  std::map<std::string, const char*> country_colours() const {
    std::map<std::string, std::int64_t> per_country;
    for (const NetworkCity& city : facts_.cities) per_country[city.country] += city.addresses;
    std::vector<std::pair<std::int64_t, std::string>> ranked;
    for (const auto& [country, count] : per_country) ranked.emplace_back(-count, country);
    std::sort(ranked.begin(), ranked.end());
    std::map<std::string, const char*> colours;
    for (std::size_t i = 0; i < ranked.size() && i < std::size(kPalette); ++i) colours[ranked[i].second] = kPalette[i];
    return colours;
  }

  void network(const std::vector<LayoutPoint>& layout) {
    const auto& cities = facts_.cities;
    const std::size_t count = cities.size();
    out_ += "<section id=\"network\">\n<h2>The city network</h2>\n";
    if (count == 0 || layout.size() != count) {
      out_ += "<p>The network has no city.</p>\n</section>\n";
      return;
    }
    std::int64_t largest = 1;
    for (const NetworkCity& city : cities) largest = std::max(largest, city.addresses);

    std::vector<const CityPair*> drawn;
    for (const CityPair& pair : facts_.pairs) {
      if (edge_weight(facts_, pair) > 0) drawn.push_back(&pair);
    }
    std::stable_sort(drawn.begin(), drawn.end(), [&](const CityPair* a, const CityPair* b) {
      return edge_weight(facts_, *a) > edge_weight(facts_, *b);
    });
    const std::size_t all_edges = drawn.size();
    if (drawn.size() > kMostDrawnEdges) drawn.resize(kMostDrawnEdges);
    const double strongest = drawn.empty() ? 1.0 : edge_weight(facts_, *drawn.front());

    const std::string measure = facts_.has_cosines ? "cosine" : "co-occurrence";
    out_ += "<p>" + number_text(static_cast<std::int64_t>(count)) + " cities and " +
            number_text(static_cast<std::int64_t>(all_edges)) + " links. The area of a circle grows with the "
            "city's addresses, the width of a line with the pair's " + measure + "; the strongest lines lie on top. "
            "Cities that share documents are pulled together (force-directed layout). Point at a circle or a line "
            "to see its name and numbers.";
    if (far_cities_moved_inwards_) {
      out_ += " Cities far from the bulk of the network (lone cities, small separate groups) are drawn nearer "
              "the edge than to scale, so that the bulk fills the drawing.";
    }
    if (!circle_reason_.empty()) {
      out_ += " <strong>This drawing puts the cities on a circle instead, because " + html_escape(circle_reason_) +
              ".</strong>";
    }
    if (drawn.size() < all_edges) {
      out_ += " <strong>Only the " + number_text(static_cast<std::int64_t>(drawn.size())) + " strongest of the " +
              number_text(static_cast<std::int64_t>(all_edges)) + " links are drawn.</strong>";
    }
    out_ += "</p>\n";

    const double area = kDrawingSize - 2 * kDrawingMargin;
    auto x_of = [&](std::size_t i) { return kDrawingMargin + layout[i].x * area; };
    auto y_of = [&](std::size_t i) { return kDrawingMargin + layout[i].y * area; };
    const double largest_radius = std::clamp(320.0 / std::sqrt(static_cast<double>(count)), 5.0, 32.0);
    auto radius_of = [&](std::size_t i) {
      return std::max(1.5, largest_radius * std::sqrt(static_cast<double>(cities[i].addresses) /
                                                       static_cast<double>(largest)));
    };
    const auto colours = country_colours();
    auto colour_of = [&](std::size_t i) {
      const auto found = colours.find(cities[i].country);
      return found == colours.end() ? kOtherColour : found->second;
    };

    out_ += "<svg id=\"network-drawing\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 1000 1000\" "
            "width=\"1000\" height=\"1000\" role=\"img\" aria-label=\"The city network\">\n<g class=\"edges\" "
            "stroke=\"#4a5a70\" stroke-linecap=\"round\">\n";
    for (auto edge = drawn.rbegin(); edge != drawn.rend(); ++edge) {  // weakest first, strongest on top
      const CityPair& pair = **edge;
      const auto one = static_cast<std::size_t>(pair.one), other = static_cast<std::size_t>(pair.other);
      const double share = edge_weight(facts_, pair) / strongest;
      out_ += "<line x1=\"" + fixed(x_of(one), 1) + "\" y1=\"" + fixed(y_of(one), 1) + "\" x2=\"" +
              fixed(x_of(other), 1) + "\" y2=\"" + fixed(y_of(other), 1) + "\" stroke-width=\"" +
              fixed(0.4 + 5.6 * std::sqrt(share), 2) + "\" stroke-opacity=\"" + fixed(0.18 + 0.6 * share, 2) +
              "\"><title>" + html_escape(cities[one].label) + " \u2013 " + html_escape(cities[other].label) + ": " +
              number_text(pair.cooccurrence) + (facts_.has_cosines ? ", cosine " + fixed(pair.cosine, 3) : "") +
              "</title></line>\n";
    }
    out_ += "</g>\n<g class=\"cities\" stroke=\"#fff\" stroke-width=\"0.8\" fill-opacity=\"0.85\">\n";
    std::vector<std::size_t> by_size(count);
    for (std::size_t i = 0; i < count; ++i) by_size[i] = i;
    std::stable_sort(by_size.begin(), by_size.end(),
                     [&](std::size_t a, std::size_t b) { return cities[a].addresses > cities[b].addresses; });
    // Small circles last, so that a large one never hides them.
    for (std::size_t i : by_size) {
      out_ += "<circle cx=\"" + fixed(x_of(i), 1) + "\" cy=\"" + fixed(y_of(i), 1) + "\" r=\"" +
              fixed(radius_of(i), 2) + "\" fill=\"" + colour_of(i) + "\"><title>" + html_escape(cities[i].label) +
              ": " + number_text(cities[i].addresses) + " addresses</title></circle>\n";
    }
    out_ += "</g>\n<g class=\"names\">\n";
    LabelPlacement names(kDrawingSize, kDrawingSize);
    std::size_t named = 0;
    for (std::size_t i : by_size) {
      if (named == kMostCityNames) break;
      const double share = static_cast<double>(cities[i].addresses) / static_cast<double>(largest);
      const double font = 11.0 + 7.0 * std::sqrt(share);
      const std::optional<PlacedLabel> spot =
          names.place(x_of(i), y_of(i), radius_of(i), font, character_count(cities[i].label));
      if (!spot) continue;
      ++named;
      out_ += "<text x=\"" + fixed(spot->x, 1) + "\" y=\"" + fixed(spot->baseline, 1) + "\" font-size=\"" +
              fixed(font, 1) + "\"" + (spot->anchored_end ? " text-anchor=\"end\"" : "") + ">" +
              html_escape(cities[i].label) + "</text>\n";
    }
    out_ += "</g>\n</svg>\n<p class=\"legend note\">Colours:";
    std::vector<std::pair<std::string, const char*>> legend(colours.begin(), colours.end());
    for (const auto& [country, colour] : legend) {
      out_ += "<span class=\"key\" style=\"background:" + std::string(colour) + "\"></span>" +
              (country.empty() ? std::string("(no country)") : html_escape(country));
    }
    out_ += "<span class=\"key\" style=\"background:" + std::string(kOtherColour) + "\"></span>other countries. " +
            number_text(static_cast<std::int64_t>(named)) + " of the " + number_text(static_cast<std::int64_t>(count)) +
            " cities are named (the largest ones, where their names do not overlap).</p>\n</section>\n";
  }

  void top_cities() {
    struct Entry {
      std::string label;
      std::int64_t addresses;
      std::int64_t links;
    };
    std::vector<Entry> entries;
    if (facts_.outcome == NetworkOutcome::built) {
      std::vector<std::int64_t> links(facts_.cities.size(), 0);
      for (const CityPair& pair : facts_.pairs) {
        ++links[static_cast<std::size_t>(pair.one)];
        ++links[static_cast<std::size_t>(pair.other)];
      }
      for (std::size_t i = 0; i < facts_.cities.size(); ++i) {
        entries.push_back({facts_.cities[i].label, facts_.cities[i].addresses, links[i]});
      }
    } else {
      for (const LabelCount& label : facts_.labels) {
        if (label.kept) entries.push_back({label.label, label.addresses, -1});
      }
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.addresses > b.addresses; });
    out_ += "<section id=\"top-cities\">\n<h2>The " + std::to_string(std::min(kTopRows, entries.size())) +
            " cities with the most addresses</h2>\n";
    if (entries.empty()) {
      out_ += "<p>No city.</p>\n</section>\n";
      return;
    }
    const bool with_links = facts_.outcome == NetworkOutcome::built;
    out_ += "<table>\n<tr><th class=\"n\">#</th><th>City</th><th class=\"n\">Addresses</th>";
    out_ += with_links ? "<th class=\"n\">Linked cities</th></tr>\n" : "</tr>\n";
    for (std::size_t i = 0; i < entries.size() && i < kTopRows; ++i) {
      out_ += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td>" + html_escape(entries[i].label) +
              "</td><td class=\"n\">" + number_text(entries[i].addresses) + "</td>";
      out_ += with_links ? "<td class=\"n\">" + number_text(entries[i].links) + "</td></tr>\n" : "</tr>\n";
    }
    out_ += "</table>\n</section>\n";
  }

  void top_pairs() {
    std::vector<const CityPair*> pairs;
    for (const CityPair& pair : facts_.pairs) pairs.push_back(&pair);
    std::stable_sort(pairs.begin(), pairs.end(), [](const CityPair* a, const CityPair* b) {
      return a->cooccurrence != b->cooccurrence ? a->cooccurrence > b->cooccurrence : a->cosine > b->cosine;
    });
    out_ += "<section id=\"top-pairs\">\n<h2>The " + std::to_string(std::min(kTopRows, pairs.size())) +
            " strongest pairs of cities</h2>\n";
    if (pairs.empty()) {
      out_ += "<p>No two cities share a document.</p>\n</section>\n";
      return;
    }
    out_ += "<table>\n<tr><th class=\"n\">#</th><th>City</th><th>City</th><th class=\"n\">Co-occurrence</th>";
    out_ += facts_.has_cosines ? "<th class=\"n\">Cosine</th></tr>\n" : "</tr>\n";
    for (std::size_t i = 0; i < pairs.size() && i < kTopRows; ++i) {
      const CityPair& pair = *pairs[i];
      out_ += "<tr><td class=\"n\">" + std::to_string(i + 1) + "</td><td>" +
              html_escape(facts_.cities[static_cast<std::size_t>(pair.one)].label) + "</td><td>" +
              html_escape(facts_.cities[static_cast<std::size_t>(pair.other)].label) + "</td><td class=\"n\">" +
              number_text(pair.cooccurrence) + "</td>";
      out_ += facts_.has_cosines ? "<td class=\"n\">" + fixed(pair.cosine, 3) + "</td></tr>\n" : "</tr>\n";
    }
    out_ += "</table>\n</section>\n";
  }

  void categories() {
    out_ += "<section id=\"categories\">\n<h2>Subject categories</h2>\n";
    struct Entry {
      std::string name;
      std::int64_t rows;
      bool listed;
    };
    std::vector<Entry> entries;
    for (const auto& [name, count] : facts_.categories) entries.push_back({name, count, true});
    if (facts_.coverage) {
      for (const OutsideCategory& outside : facts_.coverage->outside) {
        entries.push_back({outside.name, outside.rows, false});
      }
    }
    if (entries.empty()) {
      out_ += "<p>No document falls into one of the 224 categories of wc10.dbf.</p>\n</section>\n";
      return;
    }
    std::stable_sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) { return a.rows > b.rows; });
    const double largest = static_cast<double>(entries.front().rows);
    const bool any_outside = facts_.coverage && !facts_.coverage->outside.empty();
    if (any_outside) {
      const CategoryCoverage& coverage = *facts_.coverage;
      out_ += "<p class=\"notice\"><strong>" + number_text(coverage.rows_outside) + " of the " +
              number_text(coverage.rows) + " category rows</strong> of wc.dbf, in " +
              number_text(coverage.documents_with_outside) + " documents, name " +
              number_text(static_cast<std::int64_t>(coverage.outside.size())) +
              (coverage.outside.size() == 1 ? " category" : " categories") +
              " outside the profile's 224, which wc10.dbf and wc10.vec do not count (marked <em>outside</em> "
              "below); " + number_text(coverage.documents_left_out) +
              " documents have no category in the profile at all.</p>\n";
    }
    out_ += "<p>The " + number_text(static_cast<std::int64_t>(entries.size())) +
            " categories of wc.dbf that the documents fall into, with the number of category rows" +
            (any_outside ? "; those outside the profile of wc10.dbf are marked." : ".") + "</p>\n"
            "<table>\n<tr><th>Category</th><th class=\"n\">Count</th><th>Profile</th><th></th></tr>\n";
    for (const Entry& entry : entries) {
      out_ += std::string(entry.listed ? "<tr>" : "<tr class=\"outside\">") + "<td>" + html_escape(entry.name) +
              "</td><td class=\"n\">" + number_text(entry.rows) + "</td><td>" +
              (entry.listed ? "wc10.dbf" : "<em>outside</em>") + "</td><td class=\"bar\"><span style=\"width:" +
              fixed(100.0 * static_cast<double>(entry.rows) / largest, 1) + "%\"></span></td></tr>\n";
    }
    out_ += "</table>\n</section>\n";
  }

  void years() {
    out_ += "<section id=\"years\">\n<h2>Documents per year</h2>\n";
    const auto& per_year = facts_.documents_per_year;
    if (per_year.empty()) {
      out_ += "<p>No document has a publication year.</p>\n</section>\n";
      return;
    }
    const int first = per_year.begin()->first, last = per_year.rbegin()->first;
    std::int64_t most = 1;
    for (const auto& [year, count] : per_year) most = std::max(most, count);
    const int span = last - first + 1;
    const double width = 900.0, height = 180.0, left = 50.0, top = 10.0;
    const double step = width / span;
    out_ += "<svg id=\"years-chart\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
            fixed(left + width + 10, 0) + " " + fixed(top + height + 30, 0) + "\" width=\"" +
            fixed(left + width + 10, 0) + "\" height=\"" + fixed(top + height + 30, 0) +
            "\" font-size=\"12\" role=\"img\" aria-label=\"Documents per year\">\n";
    out_ += "<line x1=\"" + fixed(left, 1) + "\" y1=\"" + fixed(top + height, 1) + "\" x2=\"" + fixed(left + width, 1) +
            "\" y2=\"" + fixed(top + height, 1) + "\" stroke=\"#999\"/>\n";
    out_ += "<text x=\"" + fixed(left - 6, 1) + "\" y=\"" + fixed(top + 10, 1) + "\" text-anchor=\"end\">" +
            number_text(most) + "</text>\n<text x=\"" + fixed(left - 6, 1) + "\" y=\"" + fixed(top + height, 1) +
            "\" text-anchor=\"end\">0</text>\n";
    const int label_every = span <= 15 ? 1 : span <= 40 ? 5 : 10;
    for (int year = first; year <= last; ++year) {
      const auto found = per_year.find(year);
      const std::int64_t count = found == per_year.end() ? 0 : found->second;
      const double x = left + (year - first) * step;
      const double bar = height * static_cast<double>(count) / static_cast<double>(most);
      if (count > 0) {
        out_ += "<rect x=\"" + fixed(x + step * 0.1, 1) + "\" y=\"" + fixed(top + height - bar, 1) + "\" width=\"" +
                fixed(std::max(step * 0.8, 0.5), 1) + "\" height=\"" + fixed(bar, 1) +
                "\" fill=\"#1f77b4\"><title>" + std::to_string(year) + ": " + number_text(count) +
                " documents</title></rect>\n";
      }
      if (year == first || year == last || year % label_every == 0) {
        out_ += "<text x=\"" + fixed(x + step / 2, 1) + "\" y=\"" + fixed(top + height + 16, 1) +
                "\" text-anchor=\"middle\">" + std::to_string(year) + "</text>\n";
      }
    }
    out_ += "</svg>\n";
    if (facts_.documents_without_year > 0) {
      out_ += "<p class=\"note\">" + number_text(facts_.documents_without_year) +
              " documents without a publication year are not shown.</p>\n";
    }
    out_ += "</section>\n";
  }

  void labels_worth_a_look() {
    struct Entry {
      const LabelCount* label;
      std::string concern;
    };
    std::vector<Entry> entries;
    std::int64_t not_places = 0;
    for (const LabelCount& label : facts_.labels) {
      std::string concern = label_concern(label.label);
      if (!label.place) {
        not_places += label.addresses;
        if (concern.empty()) {
          const std::string country = country_of(label.label);
          concern = "no place of " + (country.empty() ? std::string("its country") : country) + " in the gazetteer";
        }
      }
      if (!concern.empty()) entries.push_back({&label, std::move(concern)});
    }
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.label->addresses > b.label->addresses; });
    out_ += "<section id=\"labels\">\n<h2>Labels worth a look</h2>\n";
    if (facts_.labels_looked_up && not_places > 0) {
      const double percent = 100.0 * static_cast<double>(not_places) / static_cast<double>(std::max<std::int64_t>(
                                                                            facts_.addresses, not_places));
      out_ += "<p id=\"not-places\"><strong>" + fixed(percent, 1) + " % of the addresses</strong> (" +
              number_text(not_places) + " of " + number_text(facts_.addresses) +
              ") carry a label that is no place of its country in the gazetteer that comes with wosnet. "
              "With <code>--places</code> wosnet names the city of each address from the gazetteer; this runs "
              "the folder again with the same answers:</p>\n<pre><code>" + html_escape(places_command(facts_.answers)) +
              "</code></pre>\n";
    } else if (!facts_.gazetteer_problem.empty()) {
      out_ += "<p class=\"note\">The labels could not be looked up in the gazetteer: " +
              html_escape(facts_.gazetteer_problem) + ".</p>\n";
    }
    if (entries.empty()) {
      out_ += "<p>No city label looks like a code or an institution";
      out_ += facts_.labels_looked_up ? ", and each names a place of its country.</p>\n</section>\n" : ".</p>\n</section>\n";
      return;
    }
    out_ += "<p>These city labels look like codes or institutions rather than place names";
    if (facts_.labels_looked_up) out_ += ", or name no place of their country in the gazetteer";
    out_ += ": the address rules probably cut the wrong part of some addresses. Look them up in <code>cs1.dbf</code> "
            "(column <code>COUNTRY</code>) beside the address in <code>CS</code>.</p>\n"
            "<table>\n<tr><th>Label</th><th class=\"n\">Addresses</th><th>Why</th><th>In the network</th></tr>\n";
    for (std::size_t i = 0; i < entries.size() && i < kMostLabelRows; ++i) {
      const LabelCount& label = *entries[i].label;
      out_ += "<tr><td>" + html_escape(label.label) + "</td><td class=\"n\">" + number_text(label.addresses) +
              "</td><td>" + html_escape(entries[i].concern) + "</td><td>" +
              (label.kept ? "yes" : "no (below the thresholds)") + "</td></tr>\n";
    }
    out_ += "</table>\n";
    if (entries.size() > kMostLabelRows) {
      out_ += "<p class=\"note\">and " + number_text(static_cast<std::int64_t>(entries.size() - kMostLabelRows)) +
              " more with fewer addresses.</p>\n";
    }
    out_ += "</section>\n";
  }

  const ReportFacts& facts_;
  std::string_view circle_reason_;
  bool far_cities_moved_inwards_;
  std::string out_;
};

}  // namespace

std::string number_text(std::int64_t value) {
  std::string digits = std::to_string(value < 0 ? -value : value);
  std::string out;
  for (std::size_t i = 0; i < digits.size(); ++i) {
    if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
    out += digits[i];
  }
  return value < 0 ? "-" + out : out;
}

std::string fixed(double value, int decimals) {
  char buffer[64];
  const auto result = std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::fixed, decimals);
  return std::string(buffer, result.ec == std::errc() ? result.ptr : buffer);
}

std::string html_escape(std::string_view text) {
  std::string out;
  out.reserve(text.size());
  while (!text.empty()) {
    const Utf8Sequence sequence = next_utf8_sequence(text);
    if (!sequence.valid) {
      out += "\uFFFD";
    } else if (sequence.length > 1) {
      out.append(text.substr(0, sequence.length));
    } else {
      const char c = text[0];
      switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        case '\'': out += "&#39;"; break;
        default:
          // Control characters are not allowed in HTML text.
          if (static_cast<unsigned char>(c) < 0x20 && c != '\t' && c != '\n') {
            out += "\uFFFD";
          } else {
            out += c;
          }
      }
    }
    text.remove_prefix(sequence.length);
  }
  return out;
}

std::string render_report(const ReportFacts& facts, const std::vector<LayoutPoint>& layout,
                          std::string_view circle_reason, const WorldOutlines& outlines,
                          bool far_cities_moved_inwards) {
  return Page(facts, circle_reason, far_cities_moved_inwards).render(layout, outlines);
}

}  // namespace wosnet
