// Runs the city network in the working folder on addresses given as text.
//
//   cities_tool_city_network ADDRESSES [VTHRESH [VOCCUR]]
//
// ADDRESSES holds one address per line: NR, CSNR, CS and COUNTRY separated
// by tabs; the tool writes them to cs.dbf. ADDRESSES "-" takes the cs.dbf
// that is already in the folder (an import's). Then it runs the four passes. Exit
// status: 0 matrix written, 2 vocabulary too large, 3 no label left, 1 error.
#include <chrono>
#include <ctime>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <string>
#include <vector>

#include "address_fixture.h"
#include "cities/city_network.h"
#include "table/failure.h"
#include "table/file_io.h"

namespace {

std::vector<std::string> split_tabs(const std::string& line) {
  std::vector<std::string> parts;
  std::string::size_type start = 0;
  for (;;) {
    const auto tab = line.find('\t', start);
    parts.push_back(line.substr(start, tab == std::string::npos ? std::string::npos : tab - start));
    if (tab == std::string::npos) return parts;
    start = tab + 1;
  }
}

// Runs one pass and writes its wall-clock and processor times to stderr.
template <typename Pass>
auto timed(const char* name, Pass pass) {
  const auto start = std::chrono::steady_clock::now();
  const std::clock_t cpu_start = std::clock();
  auto result = pass();
  const std::chrono::duration<double> took = std::chrono::steady_clock::now() - start;
  const double cpu = static_cast<double>(std::clock() - cpu_start) / CLOCKS_PER_SEC;
  std::cerr << name << ": " << took.count() << " s wall, " << cpu << " s processor\n";
  return result;
}

}  // namespace

int main(int argc, char** argv) {
  using namespace wosnet;
  if (argc < 2) {
    std::cerr << "usage: " << argv[0] << " ADDRESSES [VTHRESH [VOCCUR]]\n";
    return 1;
  }
  const bool existing = std::string(argv[1]) == "-";
  std::ifstream in;
  if (!existing) in.open(argv[1], std::ios::binary);
  if (!existing && !in) {
    std::cerr << "cannot read " << argv[1] << "\n";
    return 1;
  }
  std::vector<testing::AddressRow> rows;
  for (std::string line; std::getline(in, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    if (line.empty()) continue;
    const std::vector<std::string> parts = split_tabs(line);
    if (parts.size() != 4) {
      std::cerr << "not four fields: " << line << "\n";
      return 1;
    }
    rows.push_back({parts[0], std::atoll(parts[1].c_str()), parts[2], parts[3]});
  }
  const Number vthresh = float_number(argc > 2 ? std::atof(argv[2]) : 0.0, 10, 1);
  const Number voccur = integer_number(argc > 3 ? std::atoll(argv[3]) : 0);

  try {
    FileSystem& files = operating_system_files();
    if (!existing) testing::create_address_table(files, "cs.dbf", rows);
    timed("city labels", [&] { cut_city_labels(files); return true; });
    timed("capitalisation", [&] { capitalise_city_labels(files); return true; });
    if (!timed("vocabulary", [&] { return build_city_vocabulary(files, vthresh, voccur); })) return 2;
    if (!timed("occurrence matrix", [&] { return build_occurrence_matrix(files); })) return 3;
  } catch (const RunStopped& stopped) {
    std::cerr << "stopped: " << stopped.what() << "\n";
    return 1;
  }
  return 0;
}
