// Builds a random occurrence matrix and vocabulary in the working folder and
// runs the similarity phase on them, for tests that read the results with
// other programs.
//
//   similarity_tool_network DOCUMENTS CITIES SEED VCOS
//
// Every city occurs at least once; documents mention 0 to 4 cities, now and
// then the same city twice. Some labels carry a byte above 127 (Latin-1).
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "occurrence_fixture.h"
#include "similarity/similarity.h"
#include "table/file_io.h"

int main(int argc, char** argv) {
  if (argc != 5) {
    std::fprintf(stderr, "usage: %s DOCUMENTS CITIES SEED VCOS\n", argv[0]);
    return 2;
  }
  const int documents = std::atoi(argv[1]);
  const int cities = std::atoi(argv[2]);
  std::mt19937 random(static_cast<unsigned>(std::strtoul(argv[3], nullptr, 10)));
  if (documents < cities || cities < 1) {
    std::fprintf(stderr, "need at least one city and as many documents as cities\n");
    return 2;
  }

  std::vector<wosnet::testing::CountRow> rows(static_cast<std::size_t>(documents),
                                              wosnet::testing::CountRow(static_cast<std::size_t>(cities), 0));
  for (int city = 0; city < cities; ++city) rows[static_cast<std::size_t>(city)][static_cast<std::size_t>(city)] = 1;
  for (auto& row : rows) {
    const int mentions = static_cast<int>(random() % 5);
    for (int k = 0; k < mentions; ++k) row[random() % static_cast<unsigned>(cities)] += 1;
  }
  std::vector<std::string> labels;
  for (int city = 1; city <= cities; ++city) {
    labels.push_back(city % 7 == 0 ? "Z\xfcrich " + std::to_string(city) + ", Switzerland"
                                   : "City " + std::to_string(city) + ", Country");
  }

  try {
    wosnet::FileSystem& files = wosnet::operating_system_files();
    wosnet::testing::write_similarity_inputs(files, cities, rows, labels);
    wosnet::run_similarity_phase(files, argv[4]);
    wosnet::close_console_files();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return 0;
}
