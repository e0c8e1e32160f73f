// What every fuzz target shares: a private temporary working folder, made
// current once per process and emptied before each input (the run-wide state
// goes back to how a fresh run finds it through reset_run_state).
#pragma once

#include <cstdlib>
#include <filesystem>
#include <string>
#include <string_view>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "console/run_state.h"

namespace wosnet::fuzzing {

namespace detail {

inline std::filesystem::path& folder() {
  static std::filesystem::path path;
  return path;
}

inline void remove_folder() {
  std::error_code ignored;
  const std::filesystem::path path = folder();
  if (path.empty()) return;
  std::filesystem::current_path(path.parent_path(), ignored);
  std::filesystem::remove_all(path, ignored);
}

}  // namespace detail

// Makes the fuzz folder current (creating it on the first call) and leaves
// it empty.
inline void enter_empty_folder() {
  std::filesystem::path& path = detail::folder();
  if (path.empty()) {
    std::string pattern = (std::filesystem::temp_directory_path() / "wosnet-fuzz-XXXXXX").string();
    if (mkdtemp(pattern.data()) == nullptr) std::abort();
    path = pattern;
    std::atexit(detail::remove_folder);
  }
  std::filesystem::current_path(path);
  for (const auto& entry : std::filesystem::directory_iterator(path)) {
    std::filesystem::remove_all(entry.path());
  }
}

// Whether the working folder holds nothing.
inline bool folder_is_empty() {
  return std::filesystem::directory_iterator(detail::folder()) == std::filesystem::directory_iterator();
}

// Writes bytes to a file of the working folder.
inline void write_file(const std::string& name, std::string_view bytes) {
  const int fd = ::open(name.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
  if (fd < 0) std::abort();
  while (!bytes.empty()) {
    const ssize_t written = ::write(fd, bytes.data(), bytes.size());
    if (written <= 0) std::abort();
    bytes.remove_prefix(static_cast<std::size_t>(written));
  }
  ::close(fd);
}

// Stops the input's process when an invariant of the code under test breaks,
// so the fuzzer keeps the input.
inline void require(bool condition) {
  if (!condition) std::abort();
}

}  // namespace wosnet::fuzzing
