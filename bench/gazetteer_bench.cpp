// The gazetteer of --places: reading the file, and placing addresses.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "places/gazetteer.h"
#include "table/file_io.h"

namespace wosnet {
namespace {

// The build tree's copy, which the program finds beside its folder as the
// benchmarks find it beside theirs (build/bench, build/share).
const std::string& gazetteer_path() {
  static const std::string path = Gazetteer::program_path(operating_system_files());
  return path;
}

void BM_LoadGazetteer(benchmark::State& state) {
  for (auto _ : state) {
    Gazetteer gazetteer = Gazetteer::load(operating_system_files(), gazetteer_path());
    benchmark::DoNotOptimize(gazetteer);
  }
}
BENCHMARK(BM_LoadGazetteer)->Unit(benchmark::kMillisecond);

// What a --places run waits for before it starts: the file mapped and its
// checksum compared; the reading itself then runs beside the import.
void BM_CheckGazetteer(benchmark::State& state) {
  for (auto _ : state) {
    auto load = std::make_unique<GazetteerLoad>(operating_system_files(), gazetteer_path());
    state.PauseTiming();
    load.reset();
    state.ResumeTiming();
  }
}
BENCHMARK(BM_CheckGazetteer)->Unit(benchmark::kMillisecond);

// Addresses as the Web of Science writes them, found ones and unknown ones.
const std::vector<std::string_view> kAddresses = {
    "Peking Univ, Sch Phys, Beijing 100871, Peoples R China",
    "Univ Toronto, Dept Phys, Toronto, ON M5S 1A7, Canada",
    "Univ Queensland, Sch Chem, Brisbane, Qld 4072, Australia",
    "Tech Univ Munich, Dept Chem, D-85748 Garching, Germany",
    "Univ Oxford, Dept Zool, Oxford OX1 3PS, Oxon, England",
    "Res Inst, La Jolla, CA 92037 USA",
    "Univ Sao Paulo, Inst Fis, BR-05508090 Sao Paulo, SP, Brazil",
    "Kyoto Univ, Grad Sch Sci, Sakyo Ku, Kyoto 6068502, Japan",
    "Inst Angew Forsch, Dept Werkstoffe, Qwertzhausen, Germany",
    "Central Research Laboratory",
};

// Every address distinct (an institution number of its own), as none is
// placed twice in a batch.
void BM_PlaceAddresses(benchmark::State& state) {
  const Gazetteer gazetteer = Gazetteer::load(operating_system_files(), gazetteer_path());
  std::vector<std::string> texts;
  while (texts.size() < 10000) {
    for (const auto address : kAddresses) texts.push_back("Inst " + std::to_string(texts.size()) + ", " + std::string(address));
  }
  const std::vector<std::string_view> addresses(texts.begin(), texts.end());
  for (auto _ : state) {
    std::vector<AddressPlace> placed = gazetteer.place_addresses(addresses);
    benchmark::DoNotOptimize(placed);
  }
  state.SetItemsProcessed(static_cast<std::int64_t>(state.iterations() * addresses.size()));
}
BENCHMARK(BM_PlaceAddresses)->Unit(benchmark::kMillisecond);

}  // namespace
}  // namespace wosnet

BENCHMARK_MAIN();
