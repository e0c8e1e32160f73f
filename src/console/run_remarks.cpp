#include "console/run_remarks.h"

#include <utility>

namespace wosnet {

namespace {

std::vector<std::string>& remarks() {
  static std::vector<std::string> lines;
  return lines;
}

}  // namespace

void add_run_remark(std::string line) { remarks().push_back(std::move(line)); }

std::vector<std::string> take_run_remarks() { return std::exchange(remarks(), {}); }

}  // namespace wosnet
