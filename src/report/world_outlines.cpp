/*
 * Turns a line-based text file of country shapes into WorldOutlines. The whole file is loaded
 * first and then taken line by line: a fixed first line, C lines that open a country, R lines that
 * add a ring to the country opened last, and an end line that closes the list. Failures pass
 * through one lambda that drops the countries gathered so far, so a caller gets the complete set
 * or none.
 */
#include "report/world_outlines.h"

#include <cerrno>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <sstream>

#include "table/program_folder.h"

namespace wosnet {

namespace {

constexpr std::string_view kFileName = "countries-110m.txt";
constexpr std::string_view kFirstLine = "wosnet-outlines 1";

bool read_whole(FileSystem& files, const std::string& path, std::string& text, std::string& reason) {
  const FileDescriptor fd = files.open_to_read(path);
  if (fd < 0) {
    reason = std::strerror(errno);
    return false;
  }
  char block[1 << 16];
  std::int64_t count;
  while ((count = files.read_next(fd, block, sizeof block)) != 0) {
    // A read interrupted by a signal is simply tried again. For other errors the reason is taken
    // before the close, which could change errno.
    if (count < 0 && errno == EINTR) continue;
    if (count < 0) {
      reason = std::strerror(errno);
      files.close(fd);
      return false;
    }
    text.append(block, static_cast<std::size_t>(count));
  }
  files.close(fd);
  return true;
}

// "R x y x y ...": hundredths of a degree.
bool read_ring(std::string_view numbers, std::vector<GeoPoint>& ring) {
  std::vector<long> values;
  const char* at = numbers.data();
  const char* end = numbers.data() + numbers.size();
  while (at < end) {
    while (at < end && *at == ' ') ++at;
    if (at == end) break;
    long value = 0;
    const auto result = std::from_chars(at, end, value);
    // A number must stop at a blank or at the end of the line, so "12.5" and "12x" are refused, as
    // is a value too large for a long.
    if (result.ec != std::errc() || (result.ptr < end && *result.ptr != ' ')) return false;
    values.push_back(value);
    at = result.ptr;
  }
  // Three points are the least that enclose an area, and an odd count would leave a longitude
  // without its latitude.
  if (values.size() < 6 || values.size() % 2 != 0) return false;
  for (std::size_t i = 0; i < values.size(); i += 2) {
    // The numbers "-12345 6789" become longitude -123.45 and latitude 67.89.
    const GeoPoint point{static_cast<double>(values[i]) / 100.0, static_cast<double>(values[i + 1]) / 100.0};
    // Rings across the antimeridian run past 180 or -180 (tools/build-outlines).
    if (point.longitude < -360.0 || point.longitude > 360.0 || point.latitude < -90.0 || point.latitude > 90.0) {
      return false;
    }
    ring.push_back(point);
  }
  return true;
}

}  // namespace

WorldOutlines read_world_outlines(FileSystem& files, const std::string& path) {
  WorldOutlines outlines;
  std::string text, reason;
  auto fail = [&](const std::string& why) {
    outlines.countries.clear();
    outlines.problem = "the country outlines " + path + " could not be read: " + why;
    return outlines;
  };
  if (!read_whole(files, path, text, reason)) return fail(reason);
  std::istringstream lines(text);
  std::string line;
  if (!std::getline(lines, line) || line != kFirstLine) return fail("it is not a wosnet outline file");
  std::size_t rings = 0;
  bool ended = false;
  while (std::getline(lines, line)) {
    if (line.empty() || line[0] == '#') continue;
    if (line.starts_with("C ")) {
      outlines.countries.push_back({line.substr(2), {}});
    } else if (line.starts_with("R ") && !outlines.countries.empty()) {
      std::vector<GeoPoint> ring;
      if (!read_ring(std::string_view(line).substr(2), ring)) return fail("a ring is damaged");
      outlines.countries.back().rings.push_back(std::move(ring));
      ++rings;
    } else if (line.starts_with("end ")) {
      // Two countries with five rings in all must end with exactly "end 2 5". The texts are
      // compared, so extra blanks or leading zeros do not match; lines after this one are not
      // read.
      ended = line == "end " + std::to_string(outlines.countries.size()) + " " + std::to_string(rings);
      if (!ended) return fail("its counts do not match its countries");
      break;
    } else {
      return fail("a line is damaged");
    }
  }
  // A file cut off between two lines has only well-formed lines, and the absent end line is what
  // gives it away.
  if (!ended) return fail("its last line is missing");
  return outlines;
}

// A variable that is set but empty counts as unset. No separator is put between the program's
// folder and "../share", so the folder must bring its own.
std::string program_outlines_path(FileSystem& files) {
  if (const char* chosen = std::getenv("WOSNET_OUTLINES"); chosen != nullptr && *chosen != '\0') return chosen;
  return program_folder(files) + "../share/wosnet/" + std::string(kFileName);
}

}  // namespace wosnet
