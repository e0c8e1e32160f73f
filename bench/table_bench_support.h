// A temporary working folder for the table layer benchmarks.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "table/table.h"

namespace wosnet::bench {

class BenchFolder {
 public:
  BenchFolder() : previous_(std::filesystem::current_path()) {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() / ("wosnet-bench-" + std::to_string(seed()));
    std::filesystem::create_directory(path_);
    std::filesystem::current_path(path_);
    reset_table_layer();
  }
  ~BenchFolder() {
    reset_table_layer();
    std::filesystem::current_path(previous_);
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
  }
  BenchFolder(const BenchFolder&) = delete;
  BenchFolder& operator=(const BenchFolder&) = delete;

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

// Creates a table of character fields (name, width) through a structure table; left open.
inline void make_character_table(const std::string& name, std::initializer_list<std::pair<const char*, int>> fields) {
  create_structure_table("bench_st");
  for (const auto& [field, width] : fields) {
    append_row();
    write_field("FIELD_NAME", field);
    write_field("FIELD_TYPE", "C");
    write_field("FIELD_LEN", integer_number(width % 256));
    write_field("FIELD_DEC", integer_number(width / 256));
  }
  create_table_from(name, "bench_st");
}

}  // namespace wosnet::bench
