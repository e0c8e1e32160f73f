// Speed of the subject-category profile on generated tables: documents with
// three author rows and two category rows each.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "categories/category_names.h"
#include "categories/category_vector.h"
#include "console/console.h"
#include "table/file_io.h"
#include "table/table.h"
#include "table/value.h"

namespace {

using namespace wosnet;

void make_structure(const std::string& name,
                    std::initializer_list<std::pair<const char*, std::pair<const char*, int>>> fields) {
  select_area(1);
  create_structure_table("bench_structure.dbf");
  for (const auto& [field, type_and_width] : fields) {
    append_row();
    write_field("FIELD_NAME", field);
    write_field("FIELD_TYPE", type_and_width.first);
    write_field("FIELD_LEN", integer_number(type_and_width.second));
  }
  create_table_from(name, "bench_structure.dbf");
}

void make_tables(int documents) {
  make_structure("core.dbf", {{"nr", {"c", 8}}, {"so", {"c", 154}}, {"j9", {"c", 40}}, {"py", {"c", 10}},
                              {"vl", {"c", 10}}, {"bp", {"c", 10}}});
  for (int d = 1; d <= documents; ++d) {
    append_row();
    write_field("NR", "n" + std::to_string(d));
    write_field("SO", d % 3 == 0 ? std::string_view("SCIENCE & PUBLIC POLICY") : "SCIENTOMETRICS");
    write_field("J9", std::string_view("SCI PUBL POLICY"));
    write_field("PY", std::string_view("2009"));
    write_field("VL", std::string_view("43"));
    write_field("BP", std::string_view("123"));
  }
  make_structure("au.dbf", {{"nr", {"c", 8}}, {"au", {"c", 80}}, {"aunr", {"n", 4}}});
  for (int d = 1; d <= documents; ++d) {
    for (int a = 1; a <= 3; ++a) {
      append_row();
      write_field("NR", "n" + std::to_string(d));
      write_field("AU", std::string_view("Leydesdorff, L"));
      write_field("AUNR", integer_number(a));
    }
  }
  make_structure("wc.dbf", {{"nr", {"c", 8}}, {"wc", {"c", 60}}, {"wcnr", {"n", 4}}});
  for (int d = 1; d <= documents; ++d) {
    for (int c = 1; c <= 2; ++c) {
      append_row();
      write_field("NR", "n" + std::to_string(d));
      write_field("WC", kCategoryNames[static_cast<std::size_t>((d * 7 + c) % kCategoryCount)]);
      write_field("WCNR", integer_number(c));
    }
  }
  close_all_tables();
}

void BM_BuildCategoryVector(benchmark::State& state) {
  const auto previous = std::filesystem::current_path();
  const auto folder = std::filesystem::temp_directory_path() / "wosnet-category-bench";
  std::filesystem::remove_all(folder);
  std::filesystem::create_directories(folder);
  std::filesystem::current_path(folder);
  set_console_switch(false);
  make_tables(static_cast<int>(state.range(0)));
  for (auto _ : state) build_category_vector(operating_system_files());
  state.SetItemsProcessed(state.iterations() * state.range(0));
  std::filesystem::current_path(previous);
  std::filesystem::remove_all(folder);
}
BENCHMARK(BM_BuildCategoryVector)->Arg(100'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
