// VOSviewer's map and network files of the city network: vosviewer-map.txt
// (one line per city: id, label, position, addresses) and
// vosviewer-network.txt (one line per pair of cities that share documents:
// id, id, co-occurrence). The ids are the vertex numbers of the Pajek files.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "report/network_layout.h"
#include "report/report_facts.h"

namespace wosnet {

inline constexpr std::string_view kVosviewerMapFile = "vosviewer-map.txt";
inline constexpr std::string_view kVosviewerNetworkFile = "vosviewer-network.txt";

// A city's place in VOSviewer's plane: x grows to the right, y upwards. A
// city that has no place on a map of longitudes and latitudes is left out.
struct MapPoint {
  double x = 0.0;
  double y = 0.0;
  bool shown = true;
};

// The map file's text. `positions` holds one point per city of facts.cities,
// or nothing: then the file has no x and y columns and VOSviewer lays the
// map out itself.
std::string vosviewer_map_text(const ReportFacts& facts, const std::vector<MapPoint>& positions);
// The network file's text: the links between the cities the map shows.
std::string vosviewer_network_text(const ReportFacts& facts, const std::vector<MapPoint>& positions = {});

// The positions of the map: in a --places run the cities' longitudes and
// latitudes (the cities without a place left out); otherwise the drawing's
// `layout` (whose y grows downwards, VOSviewer's upwards: the same
// picture), or none without a drawing.
std::vector<MapPoint> vosviewer_positions(const ReportFacts& facts, const std::vector<LayoutPoint>& layout);

// Writes both files into the folder.
void write_vosviewer_files(FileSystem& files, const ReportFacts& facts, const std::vector<MapPoint>& positions);

}  // namespace wosnet
