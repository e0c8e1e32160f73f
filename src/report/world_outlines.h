// The country outlines that the report's map draws: Natural Earth's 1:110m
// countries (public domain), installed with the program as
// share/wosnet/countries-110m.txt (tools/build-outlines makes it).
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace wosnet {

class FileSystem;

struct GeoPoint {
  double longitude = 0.0;
  double latitude = 0.0;
};

struct CountryOutline {
  std::string name;
  std::vector<std::vector<GeoPoint>> rings;  // outer rings and holes: drawn with the even-odd rule
};

struct WorldOutlines {
  std::vector<CountryOutline> countries;
  std::string problem;  // why the file could not be read ("" when it was): names the file
};

// The credit the outlines' source asks for, one line.
inline constexpr std::string_view kOutlinesCredit =
    "Country outlines: Natural Earth (www.naturalearthdata.com), public domain";

// Reads an outline file from the file system given. A file that is missing,
// unreadable or damaged gives no countries and says why in `problem`.
WorldOutlines read_world_outlines(FileSystem& files, const std::string& path);

// The program's own copy: share/wosnet/countries-110m.txt beside the folder
// of the running program (installed: PREFIX/bin and PREFIX/share; build
// tree: build/src and build/share), unless WOSNET_OUTLINES names another file.
std::string program_outlines_path(FileSystem& files);

}  // namespace wosnet
