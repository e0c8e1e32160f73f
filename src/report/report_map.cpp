#include "report/report_map.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "places/gazetteer.h"
#include "report/label_placement.h"
#include "report/report_html.h"
#include "table/utf8.h"

namespace wosnet {

namespace {

constexpr std::size_t kMostUnplacedRows = 30;
constexpr std::size_t kMostMapNames = 80;
constexpr double kMinimumHeight = 380.0;
constexpr double kMaximumHeight = 600.0;

double radians(double degrees) { return degrees * std::numbers::pi / 180.0; }

// How much shorter a degree of longitude is than one of latitude there; near
// the poles kept from reaching 0.
double longitude_stretch(double latitude) { return std::max(std::cos(radians(latitude)), 0.15); }

std::string counted(std::size_t count, std::string_view one, std::string_view more) {
  return number_text(static_cast<std::int64_t>(count)) + " " + std::string(count == 1 ? one : more);
}

// Equirectangular at the view's middle latitude: shapes near it keep their
// proportions, which is what a regional map needs.
class Projection {
 public:
  explicit Projection(const MapView& view) : view_(view) {
    stretch_ = longitude_stretch((view.north + view.south) / 2.0);
    scale_ = kMapWidth / ((view.east - view.west) * stretch_);
  }
  double x(double longitude) const { return (longitude - view_.west) * stretch_ * scale_; }
  double y(double latitude) const { return (view_.north - latitude) * scale_; }
  const MapView& view() const { return view_; }

 private:
  MapView view_;
  double stretch_ = 1.0;
  double scale_ = 1.0;
};

std::string country_paths(const WorldOutlines& outlines, const Projection& projection) {
  const MapView& view = projection.view();
  std::string out = "<g class=\"countries\" fill=\"#f4f1ea\" stroke=\"#aaa69b\" stroke-width=\"0.6\" "
                    "fill-rule=\"evenodd\">\n";
  for (const CountryOutline& country : outlines.countries) {
    std::string path;
    for (const auto& ring : country.rings) {
      double west = 180, east = -180, south = 90, north = -90;
      for (const GeoPoint& point : ring) {
        west = std::min(west, point.longitude);
        east = std::max(east, point.longitude);
        south = std::min(south, point.latitude);
        north = std::max(north, point.latitude);
      }
      if (east < view.west || west > view.east || north < view.south || south > view.north) continue;
      // Points closer than a pixel to the last one drawn add nothing but bytes.
      std::string ring_path;
      double last_x = 0, last_y = 0;
      std::size_t drawn = 0;
      for (const GeoPoint& point : ring) {
        const double x = projection.x(point.longitude), y = projection.y(point.latitude);
        if (drawn > 0 && std::abs(x - last_x) < 0.8 && std::abs(y - last_y) < 0.8) continue;
        ring_path += (drawn == 0 ? "M" : "L") + fixed(x, 1) + " " + fixed(y, 1);
        last_x = x;
        last_y = y;
        ++drawn;
      }
      if (drawn >= 3) path += ring_path + "Z";
    }
    if (!path.empty()) out += "<path d=\"" + path + "\"><title>" + html_escape(country.name) + "</title></path>\n";
  }
  return out + "</g>\n";
}

struct Link {
  std::size_t one, other;
  std::int64_t cooccurrence;
};

void add_view(std::string& out, const ReportFacts& facts, const WorldOutlines& outlines, const MapView& view,
              double height, const std::vector<std::size_t>& shown, const std::vector<Link>& links,
              std::string_view id, std::string_view caption) {
  const Projection projection(view);
  const auto& cities = facts.cities;
  out += "<svg id=\"" + std::string(id) + "\" class=\"map\" xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 " +
         fixed(kMapWidth, 0) + " " + fixed(height, 0) + "\" width=\"" + fixed(kMapWidth, 0) + "\" height=\"" +
         fixed(height, 0) + "\" role=\"img\" aria-label=\"" + html_escape(caption) + "\">\n";
  out += "<rect width=\"100%\" height=\"100%\" fill=\"#e4eef6\"/>\n";
  out += country_paths(outlines, projection);

  std::int64_t largest = 1;
  for (std::size_t i : shown) largest = std::max(largest, cities[i].addresses);
  const std::int64_t strongest = links.empty() ? 1 : std::max<std::int64_t>(links.front().cooccurrence, 1);
  auto x_of = [&](std::size_t i) { return projection.x(cities[i].place.longitude); };
  auto y_of = [&](std::size_t i) { return projection.y(cities[i].place.latitude); };
  const double largest_radius = std::clamp(240.0 / std::sqrt(static_cast<double>(shown.size())), 4.0, 26.0);
  auto radius_of = [&](std::size_t i) {
    return std::max(1.5, largest_radius * std::sqrt(static_cast<double>(cities[i].addresses) /
                                                     static_cast<double>(largest)));
  };

  out += "<g class=\"links\" stroke=\"#34495e\" stroke-linecap=\"round\">\n";
  for (auto link = links.rbegin(); link != links.rend(); ++link) {  // weakest first, strongest on top
    const double share = static_cast<double>(link->cooccurrence) / static_cast<double>(strongest);
    out += "<line x1=\"" + fixed(x_of(link->one), 1) + "\" y1=\"" + fixed(y_of(link->one), 1) + "\" x2=\"" +
           fixed(x_of(link->other), 1) + "\" y2=\"" + fixed(y_of(link->other), 1) + "\" stroke-width=\"" +
           fixed(0.3 + 5.2 * std::sqrt(share), 2) + "\" stroke-opacity=\"" + fixed(0.12 + 0.6 * share, 2) +
           "\"><title>" + html_escape(cities[link->one].label) + " \u2013 " + html_escape(cities[link->other].label) +
           ": " + number_text(link->cooccurrence) + "</title></line>\n";
  }
  out += "</g>\n<g class=\"cities\" fill=\"#c0392b\" fill-opacity=\"0.8\" stroke=\"#fff\" stroke-width=\"0.8\">\n";
  std::vector<std::size_t> by_size = shown;
  std::stable_sort(by_size.begin(), by_size.end(),
                   [&](std::size_t a, std::size_t b) { return cities[a].addresses > cities[b].addresses; });
  for (std::size_t i : by_size) {  // small circles last, so that a large one never hides them
    out += "<circle cx=\"" + fixed(x_of(i), 1) + "\" cy=\"" + fixed(y_of(i), 1) + "\" r=\"" + fixed(radius_of(i), 2) +
           "\"><title>" + html_escape(cities[i].label) + ": " + number_text(cities[i].addresses) +
           " addresses</title></circle>\n";
  }
  out += "</g>\n<g class=\"names\">\n";
  LabelPlacement names(kMapWidth, height);
  std::size_t named = 0;
  for (std::size_t i : by_size) {
    if (named == kMostMapNames) break;
    const double share = static_cast<double>(cities[i].addresses) / static_cast<double>(largest);
    const double font = 10.0 + 6.0 * std::sqrt(share);
    const std::optional<PlacedLabel> spot =
        names.place(x_of(i), y_of(i), radius_of(i), font, character_count(cities[i].label));
    if (!spot) continue;
    ++named;
    out += "<text x=\"" + fixed(spot->x, 1) + "\" y=\"" + fixed(spot->baseline, 1) + "\" font-size=\"" +
           fixed(font, 1) + "\"" + (spot->anchored_end ? " text-anchor=\"end\"" : "") + ">" +
           html_escape(cities[i].label) + "</text>\n";
  }
  out += "</g>\n</svg>\n<p class=\"note\">" + html_escape(caption) + ": " +
         number_text(static_cast<std::int64_t>(named)) + " of its " +
         number_text(static_cast<std::int64_t>(shown.size())) +
         " cities are named (the largest ones, where their names do not overlap).</p>\n";
}

}  // namespace

MapView fitted_view(const std::vector<GeoPoint>& points, double& height) {
  MapView view{180.0, -180.0, 90.0, -90.0};
  for (const GeoPoint& point : points) {
    view.west = std::min(view.west, point.longitude);
    view.east = std::max(view.east, point.longitude);
    view.south = std::min(view.south, point.latitude);
    view.north = std::max(view.north, point.latitude);
  }
  if (points.empty()) view = MapView{};
  // A margin around the cities, and room for the land around a single one.
  const double lat_margin = std::max(2.0, 0.12 * (view.north - view.south));
  view.south = std::max(-85.0, view.south - lat_margin);
  view.north = std::min(85.0, view.north + lat_margin);
  const double middle = (view.north + view.south) / 2.0;
  const double stretch = longitude_stretch(middle);
  const double lon_margin = std::max(2.0 / stretch, 0.08 * (view.east - view.west));
  view.west -= lon_margin;
  view.east += lon_margin;
  if (view.north - view.south < 12.0) {  // a few cities close together: their country and its neighbours
    view.south = middle - 6.0;
    view.north = middle + 6.0;
  }
  // Widen whichever side is short for a height between the limits.
  double across = (view.east - view.west) * stretch;
  double down = view.north - view.south;
  height = kMapWidth * down / across;
  if (height > kMaximumHeight) {
    const double wanted = down * kMapWidth / kMaximumHeight / stretch;
    const double centre = (view.east + view.west) / 2.0;
    view.west = centre - wanted / 2.0;
    view.east = centre + wanted / 2.0;
    height = kMaximumHeight;
  } else if (height < kMinimumHeight) {
    const double wanted = across * kMinimumHeight / kMapWidth;
    view.south = middle - wanted / 2.0;
    view.north = middle + wanted / 2.0;
    height = kMinimumHeight;
  }
  return view;
}

std::vector<std::size_t> densest_region(const std::vector<GeoPoint>& points, const MapView& view) {
  if (points.size() < 4 || view.east - view.west < 40.0) return {};
  const double half_across = (view.east - view.west) / 8.0;
  const double half_down = (view.north - view.south) / 8.0;
  std::vector<std::size_t> best;
  for (const GeoPoint& centre : points) {
    std::vector<std::size_t> inside;
    for (std::size_t i = 0; i < points.size(); ++i) {
      if (std::abs(points[i].longitude - centre.longitude) <= half_across &&
          std::abs(points[i].latitude - centre.latitude) <= half_down) {
        inside.push_back(i);
      }
    }
    if (inside.size() > best.size()) best = std::move(inside);
  }
  if (2 * best.size() <= points.size() || best.size() == points.size()) return {};
  // A close-up that shows about as much as the whole view adds nothing.
  double west = 180, east = -180;
  for (std::size_t i : best) {
    west = std::min(west, points[i].longitude);
    east = std::max(east, points[i].longitude);
  }
  if (east - west > (view.east - view.west) / 2.5) return {};
  return best;
}

std::string placement_section(const ReportFacts& facts) {
  const PlacementFacts& placement = facts.placement;
  std::string out = "<section id=\"placement\">\n<h2>How the addresses were placed</h2>\n";
  if (!placement.present) {
    return out + "<p>There is no <code>places.dbf</code> in the folder, so this page cannot say which addresses "
                 "were placed.</p>\n</section>\n";
  }
  if (placement.addresses == 0) {
    return out + "<p>The download holds no addresses to place.</p>\n</section>\n";
  }
  const std::int64_t missed = placement.addresses - placement.found;
  const double percent = placement.addresses > 0 ? 100.0 * static_cast<double>(placement.found) /
                                                       static_cast<double>(placement.addresses)
                                                 : 0.0;
  out += "<p><strong>" + number_text(placement.found) + " of the " + number_text(placement.addresses) +
         " addresses (" + fixed(percent, 1) + " %)</strong> were placed from the gazetteer: their label names the "
         "city they found, and <code>places.dbf</code> holds its coordinates and GeoNames id. The other " +
         number_text(missed) + " name no place of their country that the gazetteer knows; they keep the label of "
         "the address rules (<code>FOUND</code> is N).</p>\n";
  if (!placement.unplaced.empty()) {
    out += "<table>\n<tr><th>Label</th><th class=\"n\">Addresses not placed</th><th>One of them</th></tr>\n";
    for (std::size_t i = 0; i < placement.unplaced.size() && i < kMostUnplacedRows; ++i) {
      const UnplacedLabel& entry = placement.unplaced[i];
      out += "<tr><td>" + html_escape(entry.label) + "</td><td class=\"n\">" + number_text(entry.addresses) +
             "</td><td>" + html_escape(entry.example) + "</td></tr>\n";
    }
    out += "</table>\n";
    if (placement.unplaced.size() > kMostUnplacedRows) {
      out += "<p class=\"note\">and " +
             number_text(static_cast<std::int64_t>(placement.unplaced.size() - kMostUnplacedRows)) +
             " more labels with fewer addresses.</p>\n";
    }
  }
  out += "<p class=\"note\">" + html_escape(kGazetteerAttribution) + ".</p>\n</section>\n";
  return out;
}

std::string map_section(const ReportFacts& facts, const WorldOutlines& outlines) {
  std::string out = "<section id=\"map\">\n<h2>The city network on a map</h2>\n";
  std::vector<std::size_t> placed;
  std::vector<std::string> unplaced;
  for (std::size_t i = 0; i < facts.cities.size(); ++i) {
    if (facts.cities[i].place.placed) {
      placed.push_back(i);
    } else {
      unplaced.push_back(facts.cities[i].label);
    }
  }
  if (placed.empty()) {
    return out + "<p>No city of the network has a place: none of their addresses was found in the "
                 "gazetteer.</p>\n</section>\n";
  }
  std::vector<Link> links;
  for (const CityPair& pair : facts.pairs) {
    const auto one = static_cast<std::size_t>(pair.one), other = static_cast<std::size_t>(pair.other);
    if (pair.cooccurrence > 0 && facts.cities[one].place.placed && facts.cities[other].place.placed) {
      links.push_back({one, other, pair.cooccurrence});
    }
  }
  std::stable_sort(links.begin(), links.end(),
                   [](const Link& a, const Link& b) { return a.cooccurrence > b.cooccurrence; });
  const std::size_t all_links = links.size();
  if (links.size() > kMostDrawnEdges) links.resize(kMostDrawnEdges);

  out += "<p>" + counted(placed.size(), "city", "cities") + " and " + counted(all_links, "link", "links") +
         ", each city at the place that most of its addresses were given. The area of a circle grows with the city's addresses, the width of a line with the pair's "
         "co-occurrence; the strongest lines lie on top. Point at a circle or a line to see its name and numbers.";
  if (links.size() < all_links) {
    out += " <strong>Only the " + number_text(static_cast<std::int64_t>(links.size())) + " strongest of the " +
           number_text(static_cast<std::int64_t>(all_links)) + " links are drawn.</strong>";
  }
  if (!unplaced.empty()) {
    out += " Not on the map, as none of their addresses was placed: ";
    for (std::size_t i = 0; i < unplaced.size() && i < 10; ++i) out += (i ? "; " : "") + html_escape(unplaced[i]);
    if (unplaced.size() > 10) out += " and " + number_text(static_cast<std::int64_t>(unplaced.size() - 10)) + " more";
    out += ".";
  }
  out += "</p>\n";
  if (!outlines.problem.empty()) {
    out += "<p class=\"notice\">The map has no country outlines: " + html_escape(outlines.problem) + ".</p>\n";
  }

  std::vector<GeoPoint> points;
  for (std::size_t i : placed) points.push_back({facts.cities[i].place.longitude, facts.cities[i].place.latitude});
  double height = 0;
  const MapView view = fitted_view(points, height);
  add_view(out, facts, outlines, view, height, placed, links, "network-map", "The whole network");

  const std::vector<std::size_t> region = densest_region(points, view);
  if (!region.empty()) {
    std::vector<GeoPoint> region_points;
    std::vector<std::size_t> region_cities;
    for (std::size_t k : region) {
      region_points.push_back(points[k]);
      region_cities.push_back(placed[k]);
    }
    double region_height = 0;
    const MapView close_up = fitted_view(region_points, region_height);
    // Every city inside the close-up is drawn there, also those of no region.
    std::vector<std::size_t> inside;
    for (std::size_t i : placed) {
      const CityPlace& place = facts.cities[i].place;
      if (place.longitude >= close_up.west && place.longitude <= close_up.east && place.latitude >= close_up.south &&
          place.latitude <= close_up.north) {
        inside.push_back(i);
      }
    }
    // Only the links inside it: lines to far cities would cover it and lead nowhere on it.
    std::vector<bool> in_view(facts.cities.size(), false);
    for (std::size_t i : inside) in_view[i] = true;
    std::vector<Link> inner;
    for (const Link& link : links) {
      if (in_view[link.one] && in_view[link.other]) inner.push_back(link);
    }
    out += "<h3>Where most cities are</h3>\n<p>The links between the cities of this region.</p>\n";
    add_view(out, facts, outlines, close_up, region_height, inside, inner, "network-map-region",
             "The densest region, " + number_text(static_cast<std::int64_t>(inside.size())) + " of the " +
                 number_text(static_cast<std::int64_t>(placed.size())) + " cities");
  }
  out += "<p class=\"note\">" + html_escape(kGazetteerAttribution) + ". " + html_escape(kOutlinesCredit) + ".</p>\n";
  return out + "</section>\n";
}

}  // namespace wosnet
