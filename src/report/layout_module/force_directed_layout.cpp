// The force-directed layout of the city network (Fruchterman-Reingold of the
// igraph library, links weighted by their association strength) with a fixed
// seed, so that the same network is always drawn the same way, and framed
// so that the bulk of a large network fills the drawing. Built into the
// layout module only.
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

// How strongly each link pulls its two cities together: the pair's
// association strength (its co-occurrence over the product of the two
// cities' totals), relative to the mean over all links. Raw co-occurrences
// pull the large cities, which share documents with everyone, into one
// knot; relative to their totals, a link between two large cities counts
// for as much as their shared documents mean, and a small city stays near
// the large one it works with.
std::vector<double> attraction_weights(int vertex_count, const LayoutEdge* edges, std::size_t edge_count) {
  std::vector<double> totals(static_cast<std::size_t>(vertex_count), 0.0);
  for (std::size_t i = 0; i < edge_count; ++i) {
    totals[static_cast<std::size_t>(edges[i].one)] += edges[i].weight;
    totals[static_cast<std::size_t>(edges[i].other)] += edges[i].weight;
  }
  std::vector<double> weights(edge_count);
  double sum = 0.0;
  for (std::size_t i = 0; i < edge_count; ++i) {
    const double product =
        totals[static_cast<std::size_t>(edges[i].one)] * totals[static_cast<std::size_t>(edges[i].other)];
    weights[i] = edges[i].weight / std::max(product, 1e-300);
    sum += weights[i];
  }
  // A pair that shares documents with no one else gets the highest strength;
  // capped, it cannot pull its two cities onto one spot.
  constexpr double kStrongestPull = 10.0;
  const double mean = sum / static_cast<double>(std::max<std::size_t>(edge_count, 1));
  for (double& weight : weights) weight = std::min(weight / std::max(mean, 1e-300), kStrongestPull);
  return weights;
}

// The vertices of the largest connected group (the first of equal ones).
std::vector<int> largest_group(int vertex_count, const LayoutEdge* edges, std::size_t edge_count) {
  std::vector<int> parent(static_cast<std::size_t>(vertex_count));
  for (int i = 0; i < vertex_count; ++i) parent[static_cast<std::size_t>(i)] = i;
  auto root = [&parent](int vertex) {
    while (parent[static_cast<std::size_t>(vertex)] != vertex) {
      vertex = parent[static_cast<std::size_t>(vertex)] = parent[static_cast<std::size_t>(parent[static_cast<std::size_t>(vertex)])];
    }
    return vertex;
  };
  for (std::size_t i = 0; i < edge_count; ++i) {
    const int one = root(edges[i].one), other = root(edges[i].other);
    if (one != other) parent[static_cast<std::size_t>(std::max(one, other))] = std::min(one, other);
  }
  std::vector<int> size(static_cast<std::size_t>(vertex_count), 0);
  int largest = 0;
  for (int i = 0; i < vertex_count; ++i) {
    const int group = root(i);
    if (++size[static_cast<std::size_t>(group)] > size[static_cast<std::size_t>(largest)] ||
        (size[static_cast<std::size_t>(group)] == size[static_cast<std::size_t>(largest)] && group < largest)) {
      largest = group;
    }
  }
  std::vector<int> members;
  for (int i = 0; i < vertex_count; ++i) {
    if (root(i) == largest) members.push_back(i);
  }
  return members;
}

double median(std::vector<double> values) {
  const auto middle = values.begin() + static_cast<std::ptrdiff_t>(values.size() / 2);
  std::nth_element(values.begin(), middle, values.end());
  return *middle;
}

// The bulk of a large network sits in a small part of its layout: cities
// and small groups that share nothing, or little, with the rest are pushed
// far out. Drawn to scale, the bulk would be a knot in the middle. So the
// nearest 70% of the largest group's cities (from its median point) keep
// their distances and fill 85% of the drawing's radius, and every city
// farther out keeps its direction but is moved inwards, the farthest onto
// the drawing's edge, in the order of their distances. A layout whose far
// cities fit in the remaining 15% is only scaled. True when cities were moved.
bool fold_far_cities_inwards(std::vector<LayoutPoint>& points, const std::vector<int>& group) {
  constexpr double kBulkShare = 0.7;
  constexpr double kBulkRadius = 0.85;
  if (group.size() < 2) return false;
  std::vector<double> xs, ys;
  for (int vertex : group) {
    xs.push_back(points[static_cast<std::size_t>(vertex)].x);
    ys.push_back(points[static_cast<std::size_t>(vertex)].y);
  }
  const double centre_x = median(xs), centre_y = median(ys);
  auto distance_of = [&](const LayoutPoint& point) { return std::hypot(point.x - centre_x, point.y - centre_y); };
  std::vector<double> distances;
  for (int vertex : group) distances.push_back(distance_of(points[static_cast<std::size_t>(vertex)]));
  const auto bulk_end = distances.begin() + static_cast<std::ptrdiff_t>(kBulkShare * static_cast<double>(distances.size() - 1));
  std::nth_element(distances.begin(), bulk_end, distances.end());
  const double bulk = *bulk_end;
  double farthest = 0.0;
  for (const LayoutPoint& point : points) farthest = std::max(farthest, distance_of(point));
  if (bulk <= 0.0 || farthest * kBulkRadius <= bulk) return false;
  for (LayoutPoint& point : points) {
    const double distance = distance_of(point);
    if (distance <= 0.0) continue;
    const double drawn = distance <= bulk ? kBulkRadius * distance / bulk
                                          : kBulkRadius + (1.0 - kBulkRadius) * (1.0 - bulk / distance) /
                                                              (1.0 - bulk / farthest);
    const double factor = drawn / distance;
    point.x = centre_x + (point.x - centre_x) * factor;
    point.y = centre_y + (point.y - centre_y) * factor;
  }
  return true;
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
  const std::vector<double> weights = attraction_weights(vertex_count, edges, edge_count);
  for (igraph_integer_t i = 0; i < igraph_edge_count; ++i) {
    VECTOR(run.ends)[2 * i] = edges[i].one;
    VECTOR(run.ends)[2 * i + 1] = edges[i].other;
    VECTOR(run.weights)[i] = weights[static_cast<std::size_t>(i)];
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
  const bool folded = fold_far_cities_inwards(points, largest_group(vertex_count, edges, edge_count));
  scale_into_unit_square(points);
  std::copy(points.begin(), points.end(), out);
  return folded ? kLayoutDoneFolded : kLayoutDone;
}

}  // namespace
}  // namespace wosnet

// The module's one entry point, looked up by name (kLayoutFunctionName);
// nothing thrown crosses it.
extern "C" __attribute__((visibility("default"))) int wosnet_force_directed_layout_v2(
    int vertex_count, const wosnet::LayoutEdge* edges, std::size_t edge_count, wosnet::LayoutPoint* points) {
  static_assert(std::is_same_v<decltype(&wosnet_force_directed_layout_v2), wosnet::ForceDirectedLayoutFunction>);
  try {
    return wosnet::lay_out(vertex_count, edges, edge_count, points);
  } catch (const std::bad_alloc&) {
    return wosnet::kLayoutShortOfMemory;
  } catch (...) {
    return wosnet::kLayoutFailed;
  }
}
