// Vertex positions for drawing the city network. The force-directed layout
// lives in the layout module (report/layout_module), loaded on first use: the
// igraph library it needs links the system's BLAS, and some BLAS start a
// thread per processor as soon as they are loaded. Loaded here, the BLAS is
// first limited to one thread.
#pragma once

#include <string>
#include <vector>

namespace wosnet {

class FileSystem;

struct LayoutPoint {
  double x = 0.0;
  double y = 0.0;
};

struct LayoutEdge {
  int one = 0;
  int other = 0;
  double weight = 1.0;  // > 0; stronger edges pull their ends closer
};

struct NetworkLayout {
  // Positions of vertices 0 .. vertex_count-1 scaled into [0, 1] x [0, 1].
  std::vector<LayoutPoint> points;
  // Empty when the points are the force-directed layout; otherwise why the
  // vertices were put on a circle instead.
  std::string circle_reason;
  // Cities far from the bulk of the network were moved inwards, nearer the
  // edge of the drawing than to scale.
  bool far_cities_moved_inwards = false;
};

// Unconnected vertices stay inside the same square. The same network always
// gets the same positions. A module that cannot be loaded or fails gives the
// circle; a module that cannot be mapped, or a layout that cannot get the
// memory it needs, throws std::bad_alloc (the run then stops as everywhere
// else when memory runs out).
// The module is found beside the program's folder as `files` tells it.
NetworkLayout force_directed_layout(FileSystem& files, int vertex_count, const std::vector<LayoutEdge>& edges);
// The same with the module at the given path.
NetworkLayout force_directed_layout_with(const std::string& module_path, int vertex_count,
                                         const std::vector<LayoutEdge>& edges);

// Where this program's layout module is: the folder that cmake --install
// gives it, relative to the program's own folder (the build tree keeps the
// same arrangement). Empty when the program's folder is unknown.
std::string layout_module_path(FileSystem& files);

}  // namespace wosnet
