// The report's layout module, libwosnet_layout.so: the one part of the
// program that needs the igraph library and, through it, the system's BLAS.
// The program loads it only when it draws the city network (see
// report/network_layout.h), so that no other start of the program loads a
// BLAS, whose start-up may create a thread per processor.
#pragma once

#include <cstddef>

#include "report/network_layout.h"

namespace wosnet {

inline constexpr const char* kLayoutModuleName = "libwosnet_layout.so";
// The name carries the interface's version: a module of another build with
// another interface is not found rather than called wrongly.
inline constexpr const char* kLayoutFunctionName = "wosnet_force_directed_layout_v2";

enum LayoutStatus : int {
  kLayoutDone = 0,
  kLayoutFailed = 1,         // the library failed
  kLayoutShortOfMemory = 2,  // the system refused the memory the layout needs
  kLayoutDoneFolded = 3,     // done, with far cities moved inwards (not to scale)
};

// Writes vertex_count points, scaled into [0, 1] x [0, 1], for the
// vertices 0 .. vertex_count-1 linked by the edges.
using ForceDirectedLayoutFunction = int (*)(int vertex_count, const LayoutEdge* edges, std::size_t edge_count,
                                            LayoutPoint* points);

}  // namespace wosnet
