// The report page as HTML text: inline CSS and SVG, no script.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "report/network_layout.h"
#include "report/report_facts.h"
#include "report/world_outlines.h"

namespace wosnet {

// Text from the data made safe for HTML: & < > " ' escaped, bytes that are
// not valid UTF-8 (a character cut by a field width) become U+FFFD.
std::string html_escape(std::string_view text);

// A whole number with thousands separators: 12,345.
std::string number_text(std::int64_t value);
// A number with `decimals` places after a point, whatever the locale (SVG
// and CSS need the point).
std::string fixed(double value, int decimals);

// The most edges the drawing holds; beyond it only the strongest are drawn.
inline constexpr std::size_t kMostDrawnEdges = 2500;

// The whole page. `layout` has a point per city of facts.cities (empty when
// no network was built); `circle_reason`, when not empty, says why the
// layout is a circle instead of the force-directed one; the map of a
// --places run draws `outlines`; with `far_cities_moved_inwards` the page
// says that far cities are drawn nearer the edge than to scale.
std::string render_report(const ReportFacts& facts, const std::vector<LayoutPoint>& layout,
                          std::string_view circle_reason = {}, const WorldOutlines& outlines = {},
                          bool far_cities_moved_inwards = false);

}  // namespace wosnet
