// Building an index over one million 80-byte keys (mostly distinct, or a few
// thousand repeated) and seeking one million keys, beside a baseline that
// stable-sorts the same (key, row) pairs.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <utility>
#include <vector>

#include "table/file_io.h"
#include "table_bench_support.h"

namespace {

using namespace wosnet;
using wosnet::bench::BenchFolder;

constexpr int key_width = 80;

// Author-like keys with many repeats and shared prefixes.
std::vector<std::string> make_keys(std::int64_t count) {
  std::mt19937_64 random(42);
  const char* surnames[] = {"SMITH", "MUELLER", "GARCIA", "WANG", "LI", "LEYDESDORFF", "BORNMANN", "ZHANG"};
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    std::string key = std::string(surnames[random() % 8]) + ", " + static_cast<char>('A' + random() % 26) + " " +
                      std::to_string(random() % 200000);
    key.resize(key_width, ' ');
    keys.push_back(std::move(key));
  }
  return keys;
}

// City-label-like keys: a few thousand labels, each repeated by many rows.
std::vector<std::string> make_repeated_keys(std::int64_t count) {
  std::mt19937_64 random(11);
  std::vector<std::string> keys;
  keys.reserve(static_cast<std::size_t>(count));
  for (std::int64_t i = 0; i < count; ++i) {
    const auto city = random() % 5000;
    std::string key = "city " + std::to_string(city) + ", country " + std::to_string(city % 60);
    key.resize(key_width, ' ');
    keys.push_back(std::move(key));
  }
  return keys;
}

void make_key_table(FileSystem& files, const std::vector<std::string>& keys) {
  TableHandle table = wosnet::bench::make_character_table(files, "keys", {{"nr", 8}, {"au", key_width}});
  FieldRef au = table.field_ref("au");
  for (const std::string& key : keys) {
    table.append_row();
    table.write_field(au, key);
  }
  table.close();
}

std::vector<std::string> make_searches(const std::vector<std::string>& keys) {
  std::mt19937_64 random(7);
  std::vector<std::string> searches;
  searches.reserve(keys.size());
  for (std::size_t i = 0; i < keys.size(); ++i) {
    const std::string& key = keys[random() % keys.size()];
    searches.push_back(key.substr(0, key.find_last_not_of(' ') + 1));  // as the logic seeks: no trailing blanks
  }
  return searches;
}

void create_index_and_seek(benchmark::State& state, FileSystem& files) {
  BenchFolder folder;
  std::vector<std::string> keys = make_keys(state.range(0));
  std::vector<std::string> searches = make_searches(keys);
  make_key_table(files, keys);
  TableHandle table = TableHandle::open(files, "keys");
  for (auto _ : state) {
    table.create_index("au", "au");
    std::int64_t hits = 0;
    for (const std::string& search : searches) hits += table.seek_key(search) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CreateIndexAndSeek(benchmark::State& state) { create_index_and_seek(state, operating_system_files()); }

void BM_SeekOnly(benchmark::State& state) {
  BenchFolder folder;
  std::vector<std::string> keys = make_keys(state.range(0));
  std::vector<std::string> searches = make_searches(keys);
  FileSystem& files = operating_system_files();
  make_key_table(files, keys);
  TableHandle table = TableHandle::open(files, "keys");
  table.create_index("au", "au");
  for (auto _ : state) {
    std::int64_t hits = 0;
    for (const std::string& search : searches) hits += table.seek_key(search) ? 1 : 0;
    benchmark::DoNotOptimize(hits);
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// The same with rows read through the window only (a file system that gives no maps).
class NoMaps : public FileSystem {
 public:
  const char* map_for_reading(FileDescriptor, std::int64_t) override { return nullptr; }
};

void BM_CreateIndexAndSeekWithoutMaps(benchmark::State& state) {
  NoMaps no_maps;
  create_index_and_seek(state, no_maps);
}

// Index builds alone over a table of the given keys.
void time_index_builds(benchmark::State& state, const std::vector<std::string>& keys, const char* expression) {
  BenchFolder folder;
  FileSystem& files = operating_system_files();
  make_key_table(files, keys);
  TableHandle table = TableHandle::open(files, "keys");
  for (auto _ : state) table.create_index("au", expression);
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_CreateIndexOnly(benchmark::State& state) {
  time_index_builds(state, make_keys(state.range(0)), "upper(au)");
}

void BM_CreateIndexOnRepeatedKeys(benchmark::State& state) {
  time_index_builds(state, make_repeated_keys(state.range(0)), "au");
}

void BM_StableSortBaseline(benchmark::State& state) {
  std::vector<std::string> keys = make_keys(state.range(0));
  std::vector<std::pair<std::string, std::uint32_t>> pairs;
  for (std::size_t i = 0; i < keys.size(); ++i) pairs.emplace_back(keys[i], static_cast<std::uint32_t>(i + 1));
  for (auto _ : state) {
    state.PauseTiming();
    std::vector<std::pair<std::string, std::uint32_t>> work = pairs;
    state.ResumeTiming();
    std::stable_sort(work.begin(), work.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    benchmark::DoNotOptimize(work.data());
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_CreateIndexAndSeek)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateIndexAndSeekWithoutMaps)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_SeekOnly)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateIndexOnly)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CreateIndexOnRepeatedKeys)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_StableSortBaseline)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
