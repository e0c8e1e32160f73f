// Test helpers: a scratch working folder per test, whole-file reads and
// writes, and the table layer reset between tests.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>

namespace wosnet::testing {

// Creates an empty temporary folder, makes it the working folder, resets the
// table layer; on destruction closes everything, goes back and removes it.
class ScratchFolder {
 public:
  ScratchFolder();
  ~ScratchFolder();
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;
  const std::filesystem::path& path() const { return path_; }

 private:
  std::filesystem::path previous_;
  std::filesystem::path path_;
};

std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, std::string_view bytes);
// Where the real exports are, or an empty path when they are not on this machine.
std::filesystem::path samples_folder();
// The project's source folder (for examples/ and test fixtures).
std::filesystem::path source_folder();

}  // namespace wosnet::testing
