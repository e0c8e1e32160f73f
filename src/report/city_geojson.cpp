#include "report/city_geojson.h"

#include <cstdio>

#include "report/report_html.h"
#include "table/output_file.h"
#include "table/utf8.h"

namespace wosnet {

namespace {

// A JSON string: quotes, backslashes and control characters escaped, a
// character cut by a field width replaced (JSON text is UTF-8).
std::string json_string(std::string_view text) {
  std::string out = "\"";
  while (!text.empty()) {
    const Utf8Sequence sequence = next_utf8_sequence(text);
    const auto byte = static_cast<unsigned char>(text[0]);
    if (!sequence.valid) {
      out += "\uFFFD";
    } else if (sequence.length > 1) {
      out.append(text.substr(0, sequence.length));
    } else if (byte == '"' || byte == '\\') {
      out += '\\';
      out += text[0];
    } else if (byte < 0x20) {
      char escape[8];
      std::snprintf(escape, sizeof escape, "\\u%04x", byte);
      out += escape;
    } else {
      out += text[0];
    }
    text.remove_prefix(sequence.length);
  }
  return out + "\"";
}

std::string position(const CityPlace& place) {
  return "[" + fixed(place.longitude, 4) + "," + fixed(place.latitude, 4) + "]";
}

void add_city(std::string& out, const NetworkCity& city, std::size_t number) {
  out += "{\"type\":\"Feature\",\"geometry\":";
  out += city.place.placed ? "{\"type\":\"Point\",\"coordinates\":" + position(city.place) + "}" : "null";
  out += ",\"properties\":{\"kind\":\"city\",\"vertex\":" + std::to_string(number) +
         ",\"variable\":" + json_string(city.variable) + ",\"label\":" + json_string(city.label) +
         ",\"addresses\":" + std::to_string(city.addresses) + ",\"iso\":";
  out += city.place.placed && !city.place.iso.empty() ? json_string(city.place.iso) : "null";
  out += ",\"geonameid\":";
  out += city.place.placed && city.place.geonameid > 0 ? std::to_string(city.place.geonameid) : "null";
  out += "}}";
}

void add_link(std::string& out, const ReportFacts& facts, const CityPair& pair) {
  const NetworkCity& one = facts.cities[static_cast<std::size_t>(pair.one)];
  const NetworkCity& other = facts.cities[static_cast<std::size_t>(pair.other)];
  out += "{\"type\":\"Feature\",\"geometry\":{\"type\":\"LineString\",\"coordinates\":[" + position(one.place) +
         "," + position(other.place) + "]},\"properties\":{\"kind\":\"link\",\"one\":" + json_string(one.variable) +
         ",\"other\":" + json_string(other.variable) + ",\"one_label\":" + json_string(one.label) +
         ",\"other_label\":" + json_string(other.label) + ",\"cooccurrence\":" + std::to_string(pair.cooccurrence);
  if (facts.has_cosines) out += ",\"cosine\":" + fixed(pair.cosine, 6);
  out += "}}";
}

}  // namespace

std::string city_geojson(const ReportFacts& facts) {
  std::string out = "{\"type\":\"FeatureCollection\",\"features\":[";
  const char* separator = "\n";
  for (std::size_t i = 0; i < facts.cities.size(); ++i) {
    out += separator;
    add_city(out, facts.cities[i], i + 1);
    separator = ",\n";
  }
  for (const CityPair& pair : facts.pairs) {
    if (pair.cooccurrence <= 0) continue;
    if (!facts.cities[static_cast<std::size_t>(pair.one)].place.placed ||
        !facts.cities[static_cast<std::size_t>(pair.other)].place.placed) {
      continue;  // a line needs both its ends
    }
    out += separator;
    add_link(out, facts, pair);
    separator = ",\n";
  }
  out += "\n]}\n";
  return out;
}

void write_city_geojson(FileSystem& files, const ReportFacts& facts) {
  const std::string text = city_geojson(facts);
  const FileHandle file = create_output_file(files, kCityGeojsonFile);
  write_output(file, text, kCityGeojsonFile);
  close_output_file(file, kCityGeojsonFile);
}

}  // namespace wosnet
