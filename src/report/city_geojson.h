// cities.geojson of a --places run: the city network as GeoJSON (RFC 7946)
// for GIS programs. One Point per city of the network, in the order of
// words.dbf (a city that no address placed has no geometry), and one
// LineString per pair of placed cities that share documents.
#pragma once

#include <string>
#include <string_view>

#include "report/report_facts.h"

namespace wosnet {

inline constexpr std::string_view kCityGeojsonFile = "cities.geojson";

// The whole file: longitude before latitude, numbers as numbers, no crs
// member; the cosine of a pair only when the cosines were computed.
std::string city_geojson(const ReportFacts& facts);

void write_city_geojson(FileSystem& files, const ReportFacts& facts);

}  // namespace wosnet
