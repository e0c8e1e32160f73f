// The tables of the working folder that something still holds open: each
// .dbf is tried for exclusive use, which an open table's lock refuses. A
// phase that closes what it opened leaves none.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "table/file_io.h"

namespace wosnet::testing {

inline std::vector<std::string> tables_held_open(FileSystem& files = operating_system_files()) {
  std::vector<std::string> held;
  for (const auto& entry : std::filesystem::directory_iterator(".")) {
    const std::string name = entry.path().filename().string();
    if (!name.ends_with(".dbf")) continue;
    if (!File::open(files, name, false, true).is_open()) held.push_back(name);
  }
  std::sort(held.begin(), held.end());
  return held;
}

}  // namespace wosnet::testing
