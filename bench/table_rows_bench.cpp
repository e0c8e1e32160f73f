// Appending and scanning rows of a 213-byte table, each beside a baseline
// that moves the same bytes with one buffered stream.
#include <benchmark/benchmark.h>

#include <cstring>
#include <fstream>
#include <vector>

#include "table_bench_support.h"

namespace {

using namespace wosnet;
using wosnet::bench::BenchFolder;

constexpr int nr_width = 8;
constexpr int data_width = 204;  // row length 1 + 8 + 204 = 213

std::string record_number(std::int64_t row) { return "n" + std::to_string(row); }

void make_rows_table(std::int64_t rows) {
  TableHandle table =
      wosnet::bench::make_character_table(operating_system_files(), "rows", {{"nr", nr_width}, {"data", data_width}});
  FieldRef nr = table.field_ref("nr");
  FieldRef data = table.field_ref("data");
  const std::string text = "PT J AU Smith, J; Jones, K TI An example title of a bibliographic record";
  for (std::int64_t row = 1; row <= rows; ++row) {
    table.append_row();
    table.write_field(nr, record_number(row));
    table.write_field(data, text);
  }
  table.close();
}

// The bytes of the table above, written through one std::ofstream.
void write_rows_with_stream(std::int64_t rows, const std::string& header) {
  std::ofstream out("baseline.dbf", std::ios::binary | std::ios::trunc);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  const std::string text = "PT J AU Smith, J; Jones, K TI An example title of a bibliographic record";
  char row[1 + nr_width + data_width];
  for (std::int64_t n = 1; n <= rows; ++n) {
    std::memset(row, ' ', sizeof row);
    std::string nr = record_number(n);
    std::memcpy(row + 1, nr.data(), nr.size());
    std::memcpy(row + 1 + nr_width, text.data(), text.size());
    out.write(row, sizeof row);
  }
  out.put('\x1A');
}

void BM_AppendRows(benchmark::State& state) {
  BenchFolder folder;
  for (auto _ : state) make_rows_table(state.range(0));
  state.SetBytesProcessed(state.iterations() * state.range(0) * 213);
}

void BM_AppendRowsBaselineStream(benchmark::State& state) {
  BenchFolder folder;
  std::string header(98, '\0');
  for (auto _ : state) write_rows_with_stream(state.range(0), header);
  state.SetBytesProcessed(state.iterations() * state.range(0) * 213);
}

void BM_ScanTwoFields(benchmark::State& state) {
  BenchFolder folder;
  make_rows_table(state.range(0));
  for (auto _ : state) {
    TableHandle table = TableHandle::open(operating_system_files(), "rows");
    FieldRef nr = table.field_ref("nr");
    FieldRef data = table.field_ref("data");
    std::size_t total = 0;
    for (table.go_top(); !table.at_end(); table.skip_rows(1)) {
      Text a = table.read_text(nr);
      Text b = table.read_text(data);
      total += a.size() + static_cast<unsigned char>(b[5]);
    }
    table.close();
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 213);
}

// Reading the same file with one stream and taking the same two fields as texts.
void BM_ScanBaselineStream(benchmark::State& state) {
  BenchFolder folder;
  make_rows_table(state.range(0));
  std::vector<char> block(1 << 20);
  for (auto _ : state) {
    std::ifstream in("rows.dbf", std::ios::binary);
    in.seekg(98);
    std::size_t total = 0;
    const std::size_t row_length = 213;
    std::vector<char> rows(row_length * 4096);
    while (in) {
      in.read(rows.data(), static_cast<std::streamsize>(rows.size()));
      std::size_t got = static_cast<std::size_t>(in.gcount()) / row_length;
      for (std::size_t i = 0; i < got; ++i) {
        const char* row = rows.data() + i * row_length;
        std::string a(row + 1, nr_width);
        std::string b(row + 1 + nr_width, data_width);
        total += a.size() + static_cast<unsigned char>(b[5]);
      }
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 213);
}

// Reading the file's bytes only.
void BM_ScanBaselineReadOnly(benchmark::State& state) {
  BenchFolder folder;
  make_rows_table(state.range(0));
  std::vector<char> block(1 << 20);
  for (auto _ : state) {
    std::ifstream in("rows.dbf", std::ios::binary);
    std::size_t total = 0;
    while (in) {
      in.read(block.data(), static_cast<std::streamsize>(block.size()));
      total += static_cast<std::size_t>(in.gcount());
    }
    benchmark::DoNotOptimize(total);
  }
  state.SetBytesProcessed(state.iterations() * state.range(0) * 213);
}

BENCHMARK(BM_AppendRows)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_AppendRowsBaselineStream)->Arg(10'000'000)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK(BM_ScanTwoFields)->Arg(2'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanBaselineStream)->Arg(2'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ScanBaselineReadOnly)->Arg(2'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
