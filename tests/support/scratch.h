// Test helpers: a scratch working folder per test, in which the run starts
// from its fresh state, and whole-file reads and writes.
#pragma once

#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace wosnet::testing {

// Creates an empty temporary folder, makes it the working folder and resets
// the run state (reset_run_state); on destruction resets it again, goes back
// and removes the folder.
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

// Every line of `lines` ended by CR LF.
std::string crlf_lines(const std::vector<std::string>& lines);
std::string read_bytes(const std::filesystem::path& file);
void write_bytes(const std::filesystem::path& file, std::string_view bytes);
// Where the real exports are, or an empty path when they are not on this machine.
std::filesystem::path samples_folder();
// The project's source folder (for examples/ and test fixtures).
std::filesystem::path source_folder();

}  // namespace wosnet::testing
