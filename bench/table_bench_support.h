// A temporary working folder for the table layer benchmarks.
#pragma once

#include <filesystem>
#include <random>
#include <string>

#include "table/file_io.h"
#include "table/table_handle.h"

namespace wosnet::bench {

class BenchFolder {
 public:
  BenchFolder() : previous_(std::filesystem::current_path()) {
    std::random_device seed;
    path_ = std::filesystem::temp_directory_path() / ("wosnet-bench-" + std::to_string(seed()));
    std::filesystem::create_directory(path_);
    std::filesystem::current_path(path_);
  }
  ~BenchFolder() {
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

// Creates a table of character fields (name, width) through a structure
// table, returned open.
inline TableHandle make_character_table(FileSystem& files, const std::string& name,
                                        std::initializer_list<std::pair<const char*, int>> fields) {
  TableHandle structure = TableHandle::create_structure_table(files, "bench_st");
  for (const auto& [field, width] : fields) {
    structure.append_row();
    structure.write_field("FIELD_NAME", field);
    structure.write_field("FIELD_TYPE", "C");
    structure.write_field("FIELD_LEN", integer_number(width % 256));
    structure.write_field("FIELD_DEC", integer_number(width / 256));
  }
  structure.close();
  return TableHandle::create_from_structure(files, name, "bench_st");
}

}  // namespace wosnet::bench
