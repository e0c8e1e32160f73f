// Vertex positions for drawing the city network: a force-directed layout
// (Fruchterman-Reingold of the igraph library) with a fixed seed, so the same
// network is always drawn the same way.
#pragma once

#include <vector>

namespace wosnet {

struct LayoutPoint {
  double x = 0.0;
  double y = 0.0;
};

struct LayoutEdge {
  int one = 0;
  int other = 0;
  double weight = 1.0;  // > 0; stronger edges pull their ends closer
};

// Positions of vertices 0 .. vertex_count-1 scaled into [0, 1] x [0, 1].
// Unconnected vertices stay inside the same square.
std::vector<LayoutPoint> force_directed_layout(int vertex_count, const std::vector<LayoutEdge>& edges);

}  // namespace wosnet
