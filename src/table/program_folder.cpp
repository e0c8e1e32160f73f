#include "table/program_folder.h"

#include <optional>

namespace wosnet {

std::string program_folder(FileSystem& files) {
  const std::optional<std::string> program = files.link_target("/proc/self/exe");
  if (!program) return {};
  const std::size_t slash = program->rfind('/');
  return slash == std::string::npos ? std::string() : program->substr(0, slash + 1);
}

}  // namespace wosnet
