// The similarity phase on 1023 cities over 100,000 and 1,000,000 documents,
// next to the time it takes only to copy matrix.dbf to matrix2.dbf and only
// to write coocc.dbf and cosine.dbf.
//
// The occurrence matrix is generated straight into matrix.dbf bytes (one N 6
// field per city); documents mention 1 to 5 cities, drawn with a Zipf-like
// popularity so that a few cities are frequent and every city occurs. The
// vocabulary goes through the table layer. Everything happens in a scratch
// folder under the system's temporary folder, removed at the end.
//
// Run: similarity_bench --benchmark_filter=... (each case runs once).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "console/console.h"
#include "similarity/similarity.h"
#include "table/file_io.h"
#include "table/plain_file.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace {

namespace fs = std::filesystem;
using namespace wosnet;

constexpr int kCities = 1023;

class ScratchDirectory {
 public:
  ScratchDirectory() : previous_(fs::current_path()) {
    path_ = fs::temp_directory_path() / ("wosnet-similarity-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(path_);
    fs::current_path(path_);
  }
  ~ScratchDirectory() {
    close_console_files();
    fs::current_path(previous_);
    std::error_code ignored;
    fs::remove_all(path_, ignored);
  }

 private:
  fs::path previous_;
  fs::path path_;
};

void put_le(std::string& bytes, std::size_t at, std::uint64_t value, int width) {
  for (int k = 0; k < width; ++k) bytes[at + static_cast<std::size_t>(k)] = static_cast<char>((value >> (8 * k)) & 0xFF);
}

// matrix.dbf with `cities` N 6 fields V1 ... and `documents` rows.
void generate_occurrence_matrix(std::int64_t documents, int cities, std::uint32_t seed) {
  const std::size_t header_length = 32 * (static_cast<std::size_t>(cities) + 1) + 2;
  const std::size_t row_length = 1 + 6 * static_cast<std::size_t>(cities);
  std::string header(header_length, '\0');
  header[0] = 0x03;
  header[1] = 125;
  header[2] = 1;
  header[3] = 1;
  put_le(header, 4, static_cast<std::uint64_t>(documents), 4);
  put_le(header, 8, header_length, 2);
  put_le(header, 10, row_length, 2);
  for (int j = 0; j < cities; ++j) {
    const std::string name = "V" + std::to_string(j + 1);
    const std::size_t at = 32 * (static_cast<std::size_t>(j) + 1);
    header.replace(at, name.size(), name);
    header[at + 11] = 'N';
    header[at + 16] = 6;
  }
  header[header_length - 2] = 0x0D;

  // Zipf-like weights 1 / rank.
  std::vector<double> weights;
  for (int j = 1; j <= cities; ++j) weights.push_back(1.0 / j);
  std::discrete_distribution<int> city(weights.begin(), weights.end());
  std::mt19937 random(seed);

  std::ofstream out("matrix.dbf", std::ios::binary | std::ios::trunc);
  out.write(header.data(), static_cast<std::streamsize>(header.size()));
  std::string zero_row(row_length, ' ');
  for (int j = 0; j < cities; ++j) zero_row[6 + 6 * static_cast<std::size_t>(j)] = '0';
  constexpr std::size_t kRowsPerWrite = 256;
  std::string block;
  std::vector<int> counts(static_cast<std::size_t>(cities), 0);
  for (std::int64_t d = 0; d < documents; ++d) {
    std::string row = zero_row;
    std::vector<int> mentioned;
    if (d < cities) {
      mentioned.push_back(static_cast<int>(d));  // every city occurs at least once
    } else {
      const int mentions = 1 + static_cast<int>(random() % 5);
      for (int k = 0; k < mentions; ++k) mentioned.push_back(city(random));
    }
    for (int j : mentioned) ++counts[static_cast<std::size_t>(j)];
    for (int j : mentioned) {
      const std::string cell = std::to_string(counts[static_cast<std::size_t>(j)]);
      row.replace(1 + 6 * static_cast<std::size_t>(j), 6, std::string(6 - cell.size(), ' ') + cell);
    }
    for (int j : mentioned) counts[static_cast<std::size_t>(j)] = 0;
    block += row;
    if (block.size() >= kRowsPerWrite * row_length) {
      out.write(block.data(), static_cast<std::streamsize>(block.size()));
      block.clear();
    }
  }
  block += '\x1A';
  out.write(block.data(), static_cast<std::streamsize>(block.size()));
}

void append_structure_row(TableHandle& structure, std::string_view name, std::string_view type, int length,
                          int decimals) {
  structure.append_row();
  structure.write_field("FIELD_NAME", name);
  structure.write_field("FIELD_TYPE", type);
  structure.write_field("FIELD_LEN", integer_number(length));
  structure.write_field("FIELD_DEC", integer_number(decimals));
}

void generate_vocabulary(FileSystem& files, int cities) {
  TableHandle structure = TableHandle::create_structure_table(files, "bench.dbf");
  append_structure_row(structure, "word", "c", 50, 0);
  append_structure_row(structure, "varname", "c", 10, 0);
  structure.close();
  TableHandle words = TableHandle::create_from_structure(files, "words.dbf", "bench.dbf");
  for (int j = 1; j <= cities; ++j) {
    words.append_row();
    const std::string word = "City " + std::to_string(j) + ", Country";
    const std::string variable = "v" + std::to_string(j);
    words.write_field("WORD", std::string_view(word));
    words.write_field("VARNAME", std::string_view(variable));
  }
  words.close();
  file_delete(files, "bench.dbf");
}

void BM_SimilarityPhase(benchmark::State& state) {
  ScratchDirectory scratch;
  const std::int64_t documents = state.range(0);
  generate_occurrence_matrix(documents, kCities, 1023);
  FileSystem& files = operating_system_files();
  generate_vocabulary(files, kCities);
  for (auto _ : state) {
    run_similarity_phase(files, "Y");
  }
  state.counters["documents"] = static_cast<double>(documents);
  state.counters["cities"] = kCities;
}
BENCHMARK(BM_SimilarityPhase)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kSecond);

// Only the copy of the occurrence matrix to matrix2.dbf, which the phase
// makes before it reads the matrix once: the floor set by the file sizes.
void BM_CopyOccurrenceMatrixAlone(benchmark::State& state) {
  ScratchDirectory scratch;
  generate_occurrence_matrix(state.range(0), kCities, 1023);
  for (auto _ : state) {
    TableHandle matrix = TableHandle::open(operating_system_files(), "matrix.dbf");
    matrix.copy_rows("matrix2.dbf");
    matrix.close();
  }
}
BENCHMARK(BM_CopyOccurrenceMatrixAlone)->Arg(100'000)->Arg(1'000'000)->Iterations(1)->Unit(benchmark::kSecond);

// Only the two result tables: created with n fields, n rows each, every
// off-diagonal cell of coocc.dbf and every cell of cosine.dbf written.
void BM_WriteResultTablesAlone(benchmark::State& state) {
  ScratchDirectory scratch;
  FileSystem& files = operating_system_files();
  for (auto _ : state) {
    for (const auto& [name, width, decimals] :
         {std::tuple{"coocc.dbf", 6, 0}, std::tuple{"cosine.dbf", 10, 6}}) {
      TableHandle structure = TableHandle::create_structure_table(files, "bench.dbf");
      for (int j = 1; j <= kCities; ++j) append_structure_row(structure, "v" + std::to_string(j), "n", width, decimals);
      structure.close();
      TableHandle table = TableHandle::create_from_structure(files, name, "bench.dbf");
      for (int i = 1; i <= kCities; ++i) table.append_row();
      for (int i = 1; i <= kCities; ++i) {
        table.go_to_row(i);
        for (int j = 1; j <= kCities; ++j) {
          if (decimals == 0 && i == j) continue;
          table.write_field(FieldRef{j}, decimals == 0 ? integer_number(i + j) : float_number(1.0 / (i + j), 10, 6));
        }
      }
      table.close();
    }
  }
}
BENCHMARK(BM_WriteResultTablesAlone)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
