// The force-directed layout of the city network (Fruchterman-Reingold of the
// igraph library) with a fixed seed, so that the same network is always drawn
// the same way. Built into the layout module only.
#include "report/layout_module/layout_module.h"

#include <igraph.h>

#include <algorithm>
#include <cmath>
#include <new>
#include <type_traits>
#include <vector>

namespace wosnet {

namespace {

constexpr igraph_uint_t kLayoutSeed = 20240601;
// Each iteration costs time with the square of the cities: large networks
// get fewer, which still settles them (measured up to 1023 cities).
igraph_integer_t iterations_for(int vertex_count) {
  const double budget = 300.0 * 300.0 * 300.0 / (static_cast<double>(vertex_count) * vertex_count);
  return static_cast<igraph_integer_t>(std::clamp(budget, 100.0, 300.0));
}

void scale_into_unit_square(std::vector<LayoutPoint>& points) {
  if (points.empty()) return;
  double min_x = points[0].x, max_x = points[0].x, min_y = points[0].y, max_y = points[0].y;
  for (const LayoutPoint& point : points) {
    min_x = std::min(min_x, point.x);
    max_x = std::max(max_x, point.x);
    min_y = std::min(min_y, point.y);
    max_y = std::max(max_y, point.y);
  }
  const double span = std::max({max_x - min_x, max_y - min_y, 1e-9});
  // Centred, same scale on both axes so that distances keep their meaning.
  const double offset_x = (1.0 - (max_x - min_x) / span) / 2.0;
  const double offset_y = (1.0 - (max_y - min_y) / span) / 2.0;
  for (LayoutPoint& point : points) {
    point.x = offset_x + (point.x - min_x) / span;
    point.y = offset_y + (point.y - min_y) / span;
  }
}

// igraph objects freed on every path.
struct IgraphLayoutRun {
  igraph_t graph{};
  igraph_vector_int_t ends{};
  igraph_vector_t weights{}, min_x{}, max_x{}, min_y{}, max_y{};
  igraph_matrix_t positions{};
  bool graph_made = false;

  IgraphLayoutRun() {
    igraph_vector_int_init(&ends, 0);
    igraph_vector_init(&weights, 0);
    igraph_vector_init(&min_x, 0);
    igraph_vector_init(&max_x, 0);
    igraph_vector_init(&min_y, 0);
    igraph_vector_init(&max_y, 0);
    igraph_matrix_init(&positions, 0, 0);
  }
  ~IgraphLayoutRun() {
    if (graph_made) igraph_destroy(&graph);
    igraph_matrix_destroy(&positions);
    igraph_vector_destroy(&max_y);
    igraph_vector_destroy(&min_y);
    igraph_vector_destroy(&max_x);
    igraph_vector_destroy(&min_x);
    igraph_vector_destroy(&weights);
    igraph_vector_int_destroy(&ends);
  }
  IgraphLayoutRun(const IgraphLayoutRun&) = delete;
  IgraphLayoutRun& operator=(const IgraphLayoutRun&) = delete;
};

LayoutStatus status_of(igraph_error_t error) {
  return error == IGRAPH_ENOMEM ? kLayoutShortOfMemory : kLayoutFailed;
}

LayoutStatus lay_out(int vertex_count, const LayoutEdge* edges, std::size_t edge_count, LayoutPoint* out) {
  if (vertex_count <= 0) return kLayoutDone;
  if (vertex_count == 1) {
    out[0] = {0.5, 0.5};
    return kLayoutDone;
  }
  // Errors come back as codes (the library's default handler would abort);
  // its warnings must not reach the terminal.
  igraph_set_error_handler(igraph_error_handler_ignore);
  igraph_set_warning_handler(igraph_warning_handler_ignore);
  igraph_rng_seed(igraph_rng_default(), kLayoutSeed);

  IgraphLayoutRun run;
  const auto igraph_edge_count = static_cast<igraph_integer_t>(edge_count);
  if (const igraph_error_t error = igraph_vector_int_resize(&run.ends, 2 * igraph_edge_count)) return status_of(error);
  if (const igraph_error_t error = igraph_vector_resize(&run.weights, igraph_edge_count)) return status_of(error);
  double strongest = 0.0;
  for (std::size_t i = 0; i < edge_count; ++i) strongest = std::max(strongest, edges[i].weight);
  for (igraph_integer_t i = 0; i < igraph_edge_count; ++i) {
    const LayoutEdge& edge = edges[i];
    VECTOR(run.ends)[2 * i] = edge.one;
    VECTOR(run.ends)[2 * i + 1] = edge.other;
    // Attraction grows with the weight, but slower, so that one very strong
    // pair does not pull everything into one point.
    VECTOR(run.weights)[i] = 1.0 + 4.0 * std::sqrt(edge.weight / std::max(strongest, 1e-12));
  }
  if (const igraph_error_t error = igraph_create(&run.graph, &run.ends, vertex_count, IGRAPH_UNDIRECTED)) {
    return status_of(error);
  }
  run.graph_made = true;

  // A box around the start area keeps isolated cities and small groups from
  // drifting far away from the rest.
  const double half_side = std::sqrt(static_cast<double>(vertex_count)) * 1.2;
  for (igraph_vector_t* bound : {&run.min_x, &run.min_y}) {
    if (const igraph_error_t error = igraph_vector_resize(bound, vertex_count)) return status_of(error);
    igraph_vector_fill(bound, -half_side);
  }
  for (igraph_vector_t* bound : {&run.max_x, &run.max_y}) {
    if (const igraph_error_t error = igraph_vector_resize(bound, vertex_count)) return status_of(error);
    igraph_vector_fill(bound, half_side);
  }
  if (const igraph_error_t error = igraph_layout_fruchterman_reingold(
          &run.graph, &run.positions, false, iterations_for(vertex_count),
          std::sqrt(static_cast<double>(vertex_count)) / 10.0, IGRAPH_LAYOUT_NOGRID, &run.weights, &run.min_x,
          &run.max_x, &run.min_y, &run.max_y)) {
    return status_of(error);
  }
  std::vector<LayoutPoint> points(static_cast<std::size_t>(vertex_count));
  for (int i = 0; i < vertex_count; ++i) {
    points[static_cast<std::size_t>(i)] = {MATRIX(run.positions, i, 0), MATRIX(run.positions, i, 1)};
  }
  scale_into_unit_square(points);
  std::copy(points.begin(), points.end(), out);
  return kLayoutDone;
}

}  // namespace
}  // namespace wosnet

// The module's one entry point, looked up by name (kLayoutFunctionName);
// nothing thrown crosses it.
extern "C" __attribute__((visibility("default"))) int wosnet_force_directed_layout_v1(
    int vertex_count, const wosnet::LayoutEdge* edges, std::size_t edge_count, wosnet::LayoutPoint* points) {
  static_assert(std::is_same_v<decltype(&wosnet_force_directed_layout_v1), wosnet::ForceDirectedLayoutFunction>);
  try {
    return wosnet::lay_out(vertex_count, edges, edge_count, points);
  } catch (const std::bad_alloc&) {
    return wosnet::kLayoutShortOfMemory;
  } catch (...) {
    return wosnet::kLayoutFailed;
  }
}
