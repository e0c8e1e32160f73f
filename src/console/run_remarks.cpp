#include "console/run_remarks.h"

#include <mutex>
#include <utility>

namespace wosnet {

namespace {

std::vector<std::string>& remarks() {
  static std::vector<std::string> lines;
  return lines;
}

// Phases that run side by side may both remark.
std::mutex& remarks_lock() {
  static std::mutex lock;
  return lock;
}

}  // namespace

void add_run_remark(std::string line) {
  std::lock_guard guard(remarks_lock());
  remarks().push_back(std::move(line));
}

std::vector<std::string> take_run_remarks() {
  std::lock_guard guard(remarks_lock());
  return std::exchange(remarks(), {});
}

}  // namespace wosnet
