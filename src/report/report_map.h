// The report's sections of a --places run: how the addresses were placed,
// and the city network on a map of the world's countries (inline SVG, no
// script, no file from elsewhere).
#pragma once

#include <string>
#include <vector>

#include "report/report_facts.h"
#include "report/world_outlines.h"

namespace wosnet {

// A part of the world in degrees, west < east, south < north.
struct MapView {
  double west = -180.0, east = 180.0, south = -60.0, north = 85.0;
};

// The view that shows `points` with a margin around them, and the height of
// its drawing for kMapWidth pixels across (the same scale on both axes at
// the view's middle latitude).
MapView fitted_view(const std::vector<GeoPoint>& points, double& height);

// The cities of a view of much of the world that crowd into one region: the
// indexes into `points` of the largest group inside a window a quarter of
// the view across and down, when it holds more than half of them and not
// all; otherwise none.
std::vector<std::size_t> densest_region(const std::vector<GeoPoint>& points, const MapView& view);

inline constexpr double kMapWidth = 1000.0;

// "How the addresses were placed": the share placed from the gazetteer and
// the labels with the most addresses it did not place.
std::string placement_section(const ReportFacts& facts);

// "The city network on a map": the whole view and, when most cities crowd
// into one region, a second view of it.
std::string map_section(const ReportFacts& facts, const WorldOutlines& outlines);

}  // namespace wosnet
