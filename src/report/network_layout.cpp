#include "report/network_layout.h"

#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <new>
#include <numbers>

#include "report/layout_module/layout_module.h"
#include "table/program_folder.h"

namespace wosnet {

namespace {

// The variables by which the BLAS libraries of Debian (OpenBLAS, BLIS,
// MKL, and those on OpenMP) take their number of threads. Set to 1 whatever
// the user's environment says: the layout calls no BLAS routine that a pool
// would speed up, and a pool of one thread per processor fails to start, or
// spins for ever, under a limit of the address space (ulimit -v).
constexpr const char* kThreadCountVariables[] = {"OPENBLAS_NUM_THREADS", "GOTO_NUM_THREADS", "OMP_NUM_THREADS",
                                                 "BLIS_NUM_THREADS", "MKL_NUM_THREADS"};

// Fallback when the module cannot be used: the vertices on a circle.
std::vector<LayoutPoint> circle_layout(int vertex_count) {
  std::vector<LayoutPoint> points(static_cast<std::size_t>(vertex_count));
  for (int i = 0; i < vertex_count; ++i) {
    const double angle = 2.0 * std::numbers::pi * i / std::max(vertex_count, 1);
    points[static_cast<std::size_t>(i)] = {0.5 + 0.5 * std::cos(angle), 0.5 + 0.5 * std::sin(angle)};
  }
  return points;
}

NetworkLayout on_a_circle(int vertex_count, std::string reason) {
  return {circle_layout(vertex_count), std::move(reason)};
}

// Whether the dynamic loader failed for want of address space: it then
// says it could not map a part of a library ("libicudata.so.72: failed to
// map segment from shared object", under ulimit -v) and seldom names the
// system's reason.
bool short_of_memory(const std::string& reason) {
  for (const char* sign : {"failed to map segment", "cannot map zero-fill pages", "cannot allocate memory",
                           "Cannot allocate memory"}) {
    if (reason.find(sign) != std::string::npos) return true;
  }
  return false;
}

}  // namespace

std::string layout_module_path(FileSystem& files) {
  const std::string folder = program_folder(files);
  if (folder.empty()) return {};
  return folder + WOSNET_LAYOUT_MODULE_FOLDER "/" + kLayoutModuleName;
}

NetworkLayout force_directed_layout_with(const std::string& module_path, int vertex_count,
                                         const std::vector<LayoutEdge>& edges) {
  if (vertex_count <= 0) return {};
  for (const char* variable : kThreadCountVariables) ::setenv(variable, "1", 1);
  // Loaded once for the program's life: dlopen of a loaded module only counts it again.
  void* module = ::dlopen(module_path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (module == nullptr) {
    const char* error = ::dlerror();
    std::string reason = error != nullptr ? error : module_path + ": cannot be loaded";
    if (short_of_memory(reason)) throw std::bad_alloc();
    return on_a_circle(vertex_count, "the layout module could not be loaded (" + reason + ")");
  }
  const auto function = reinterpret_cast<ForceDirectedLayoutFunction>(::dlsym(module, kLayoutFunctionName));
  if (function == nullptr) {
    return on_a_circle(vertex_count, "the layout module " + module_path + " is of another version of wosnet");
  }
  std::vector<LayoutPoint> points(static_cast<std::size_t>(vertex_count));
  bool folded = false;
  switch (function(vertex_count, edges.data(), edges.size(), points.data())) {
    case kLayoutDone:
      break;
    case kLayoutDoneFolded:
      folded = true;
      break;
    case kLayoutShortOfMemory:
      throw std::bad_alloc();
    default:
      return on_a_circle(vertex_count, "the layout library failed on this network");
  }
  return {std::move(points), {}, folded};
}

NetworkLayout force_directed_layout(FileSystem& files, int vertex_count, const std::vector<LayoutEdge>& edges) {
  const std::string path = layout_module_path(files);
  if (path.empty()) {
    return vertex_count <= 0 ? NetworkLayout{}
                             : on_a_circle(vertex_count, "the program's own folder is unknown (no /proc/self/exe), "
                                                         "so the layout module was not found");
  }
  return force_directed_layout_with(path, vertex_count, edges);
}

}  // namespace wosnet
