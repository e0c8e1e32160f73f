// Speed of the subject-category profile on generated tables: documents with
// three author rows and two category rows each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "categories/category_names.h"
#include "categories/category_vector.h"
#include "console/console.h"
#include "table/file_io.h"
#include "table/table_handle.h"
#include "table/value.h"

namespace {

using namespace wosnet;

FileSystem& files = operating_system_files();

TableHandle make_structure(const std::string& name,
                           std::initializer_list<std::pair<const char*, std::pair<const char*, int>>> fields) {
  TableHandle structure = TableHandle::create_structure_table(files, "bench_structure.dbf");
  for (const auto& [field, type_and_width] : fields) {
    structure.append_row();
    structure.write_field("FIELD_NAME", field);
    structure.write_field("FIELD_TYPE", type_and_width.first);
    structure.write_field("FIELD_LEN", integer_number(type_and_width.second));
  }
  structure.close();
  return TableHandle::create_from_structure(files, name, "bench_structure.dbf");
}

void make_tables(int documents) {
  TableHandle core = make_structure("core.dbf", {{"nr", {"c", 8}}, {"so", {"c", 154}}, {"j9", {"c", 40}},
                                                 {"py", {"c", 10}}, {"vl", {"c", 10}}, {"bp", {"c", 10}}});
  for (int d = 1; d <= documents; ++d) {
    core.append_row();
    core.write_field("NR", "n" + std::to_string(d));
    core.write_field("SO", d % 3 == 0 ? std::string_view("SCIENCE & PUBLIC POLICY") : "SCIENTOMETRICS");
    core.write_field("J9", std::string_view("SCI PUBL POLICY"));
    core.write_field("PY", std::string_view("2009"));
    core.write_field("VL", std::string_view("43"));
    core.write_field("BP", std::string_view("123"));
  }
  core.close();
  TableHandle authors = make_structure("au.dbf", {{"nr", {"c", 8}}, {"au", {"c", 80}}, {"aunr", {"n", 4}}});
  for (int d = 1; d <= documents; ++d) {
    for (int a = 1; a <= 3; ++a) {
      authors.append_row();
      authors.write_field("NR", "n" + std::to_string(d));
      authors.write_field("AU", std::string_view("Leydesdorff, L"));
      authors.write_field("AUNR", integer_number(a));
    }
  }
  authors.close();
  TableHandle categories = make_structure("wc.dbf", {{"nr", {"c", 8}}, {"wc", {"c", 60}}, {"wcnr", {"n", 4}}});
  for (int d = 1; d <= documents; ++d) {
    for (int c = 1; c <= 2; ++c) {
      categories.append_row();
      categories.write_field("NR", "n" + std::to_string(d));
      categories.write_field("WC", kCategoryNames[static_cast<std::size_t>((d * 7 + c) % kCategoryCount)]);
      categories.write_field("WCNR", integer_number(c));
    }
  }
  categories.close();
}

void BM_BuildCategoryVector(benchmark::State& state) {
  const auto previous = std::filesystem::current_path();
  const auto folder = std::filesystem::temp_directory_path() / "wosnet-category-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  set_console_switch(false);
  make_tables(static_cast<int>(state.range(0)));
  for (auto _ : state) build_category_vector(files);
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildCategoryVector)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
