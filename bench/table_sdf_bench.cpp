// SDF export and import of one million lines, beside baselines that write and
// read the same bytes with one buffered stream.
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "table/plain_file.h"
#include "table_bench_support.h"

namespace {

using namespace wosnet;
using wosnet::bench::BenchFolder;

constexpr int label_width = 80;

std::string label(std::int64_t row) {
  std::string text = "City " + std::to_string(row % 5000) + ", Country " + std::to_string(row % 97);
  text.resize(label_width, ' ');
  return text;
}

// Left open.
TableHandle make_label_table(FileSystem& files, std::int64_t rows) {
  TableHandle table = wosnet::bench::make_character_table(files, "labels", {{"country", label_width}});
  FieldRef country = table.field_ref("country");
  for (std::int64_t row = 1; row <= rows; ++row) {
    table.append_row();
    table.write_field(country, label(row));
  }
  return table;
}

void BM_ExportSdf(benchmark::State& state) {
  BenchFolder folder;
  TableHandle labels = make_label_table(operating_system_files(), state.range(0));
  for (auto _ : state) labels.export_sdf("words.txt", {"country"});
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ExportBaselineStream(benchmark::State& state) {
  BenchFolder folder;
  std::vector<std::string> labels;
  for (std::int64_t row = 1; row <= state.range(0); ++row) labels.push_back(label(row));
  for (auto _ : state) {
    std::ofstream out("words.txt", std::ios::binary | std::ios::trunc);
    for (const std::string& text : labels) {
      out.write(text.data(), static_cast<std::streamsize>(text.size()));
      out.write("\r\n", 2);
    }
    out.put('\x1A');
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

void BM_ImportSdf(benchmark::State& state) {
  BenchFolder folder;
  FileSystem& files = operating_system_files();
  TableHandle labels = make_label_table(files, state.range(0));
  labels.export_sdf("words.txt", {"country"});
  labels.close();
  for (auto _ : state) {
    TableHandle words = wosnet::bench::make_character_table(files, "words", {{"word", 50}, {"varname", 10}});
    words.import_sdf("words.txt");
    words.close();
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

// Reading the lines with one stream and writing the same rows with another.
void BM_ImportBaselineStream(benchmark::State& state) {
  BenchFolder folder;
  make_label_table(operating_system_files(), state.range(0)).export_sdf("words.txt", {"country"});
  for (auto _ : state) {
    std::ifstream in("words.txt", std::ios::binary);
    std::ofstream out("words.dbf", std::ios::binary | std::ios::trunc);
    std::string line;
    std::string row(61, ' ');
    while (std::getline(in, line)) {
      if (line.size() < 2) break;
      row.replace(1, 60, line, 0, 60);
      out.write(row.data(), static_cast<std::streamsize>(row.size()));
    }
  }
  state.SetItemsProcessed(state.iterations() * state.range(0));
}

BENCHMARK(BM_ExportSdf)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ExportBaselineStream)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportSdf)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ImportBaselineStream)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
