#include "report/vosviewer_files.h"

#include "report/report_html.h"
#include "table/output_file.h"
#include "table/utf8.h"

namespace wosnet {

namespace {

// The lines end as in the program's other text files, which Windows tools read.
constexpr std::string_view kLineEnd = "\r\n";

// VOSviewer reads a label with a comma or semicolon only between double
// quotes, and knows no escape inside them: a double quote becomes an
// apostrophe (as in the Pajek files), a tab or line break a blank, and a
// character cut by the field width the replacement character.
std::string quoted_label(std::string_view label) {
  std::string out = "\"";
  while (!label.empty()) {
    const Utf8Sequence sequence = next_utf8_sequence(label);
    if (!sequence.valid) {
      out += "\uFFFD";
    } else if (sequence.length > 1) {
      out.append(label.substr(0, sequence.length));
    } else if (label[0] == '"') {
      out += '\'';
    } else if (static_cast<unsigned char>(label[0]) < 0x20) {
      out += ' ';
    } else {
      out += label[0];
    }
    label.remove_prefix(sequence.length);
  }
  return out + "\"";
}

void write_text_file(FileSystem& files, std::string_view name, const std::string& text) {
  const FileHandle file = create_output_file(files, name);
  write_output(file, text, name);
  close_output_file(file, name);
}

}  // namespace

std::string vosviewer_map_text(const ReportFacts& facts, const std::vector<MapPoint>& positions) {
  const bool placed = !positions.empty() && positions.size() == facts.cities.size();
  std::string out = placed ? "id\tlabel\tx\ty\tweight<Addresses>" : "id\tlabel\tweight<Addresses>";
  out += kLineEnd;
  for (std::size_t i = 0; i < facts.cities.size(); ++i) {
    if (placed && !positions[i].shown) continue;
    const NetworkCity& city = facts.cities[i];
    out += std::to_string(i + 1) + '\t' + quoted_label(city.label) + '\t';
    if (placed) out += fixed(positions[i].x, 4) + '\t' + fixed(positions[i].y, 4) + '\t';
    out += std::to_string(city.addresses);
    out += kLineEnd;
  }
  return out;
}

std::string vosviewer_network_text(const ReportFacts& facts, const std::vector<MapPoint>& positions) {
  const bool placed = !positions.empty() && positions.size() == facts.cities.size();
  std::string out;
  for (const CityPair& pair : facts.pairs) {
    if (pair.cooccurrence <= 0) continue;  // VOSviewer takes positive strengths only
    if (placed && !(positions[static_cast<std::size_t>(pair.one)].shown &&
                    positions[static_cast<std::size_t>(pair.other)].shown)) {
      continue;  // a link to a city the map leaves out
    }
    out += std::to_string(pair.one + 1) + '\t' + std::to_string(pair.other + 1) + '\t' +
           std::to_string(pair.cooccurrence);
    out += kLineEnd;
  }
  return out;
}

std::vector<MapPoint> vosviewer_positions(const ReportFacts& facts, const std::vector<LayoutPoint>& layout) {
  std::vector<MapPoint> positions;
  if (facts.answers.places) {
    for (const NetworkCity& city : facts.cities) {
      positions.push_back({city.place.longitude, city.place.latitude, city.place.placed});
    }
    return positions;
  }
  positions.reserve(layout.size());
  for (const LayoutPoint& point : layout) positions.push_back({point.x, 1.0 - point.y, true});
  return positions;
}

void write_vosviewer_files(FileSystem& files, const ReportFacts& facts, const std::vector<MapPoint>& positions) {
  write_text_file(files, kVosviewerMapFile, vosviewer_map_text(facts, positions));
  write_text_file(files, kVosviewerNetworkFile, vosviewer_network_text(facts, positions));
}

}  // namespace wosnet
