#include "support/scratch.h"

#include <cstdlib>
#include <fstream>
#include <iterator>
#include <random>
#include <stdexcept>

#include "console/run_state.h"

namespace wosnet::testing {

namespace fs = std::filesystem;

ScratchFolder::ScratchFolder() : previous_(fs::current_path()) {
  std::random_device seed;
  std::mt19937_64 random(seed());
  for (int attempt = 0; attempt < 100; ++attempt) {
    fs::path candidate = fs::temp_directory_path() / ("wosnet-test-" + std::to_string(random()));
    if (fs::create_directory(candidate)) {
      path_ = candidate;
      break;
    }
  }
  if (path_.empty()) throw std::runtime_error("no scratch folder");
  fs::current_path(path_);
  reset_run_state();
}

ScratchFolder::~ScratchFolder() {
  try {
    reset_run_state();
  } catch (...) {
  }
  std::error_code ignored;
  fs::current_path(previous_, ignored);
  fs::remove_all(path_, ignored);
}

std::string crlf_lines(const std::vector<std::string>& lines) {
  std::string text;
  for (const std::string& line : lines) text += line + "\r\n";
  return text;
}

std::string read_bytes(const fs::path& file) {
  std::ifstream in(file, std::ios::binary);
  if (!in) throw std::runtime_error("cannot read " + file.string());
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void write_bytes(const fs::path& file, std::string_view bytes) {
  std::ofstream out(file, std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
  if (!out) throw std::runtime_error("cannot write " + file.string());
}

fs::path samples_folder() {
  const char* from_environment = std::getenv("WOSNET_SAMPLES");
  fs::path folder(from_environment != nullptr ? from_environment : WOSNET_DEFAULT_SAMPLES);
  std::error_code ignored;
  return fs::is_directory(folder, ignored) ? folder : fs::path{};
}

fs::path source_folder() {
  const char* from_environment = std::getenv("WOSNET_SOURCE_DIR");
  return fs::path(from_environment != nullptr ? from_environment : WOSNET_DEFAULT_SOURCE_DIR);
}

}  // namespace wosnet::testing
