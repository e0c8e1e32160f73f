// Names beside the circles of a drawing, the largest first, each where it
// overlaps no name placed before it and stays inside the drawing.
#pragma once

#include <cstddef>
#include <optional>
#include <vector>

namespace wosnet {

struct PlacedLabel {
  double x;           // where the text starts, or ends when anchored_end
  double baseline;
  bool anchored_end;  // set left of the circle (text-anchor="end")
};

class LabelPlacement {
 public:
  LabelPlacement(double width, double height) : width_(width), height_(height) {}

  // Right of the circle when there is room, else left of it; nothing when
  // neither side is free. A placed name keeps its room from later ones.
  std::optional<PlacedLabel> place(double x, double y, double radius, double font_size, std::size_t characters);

 private:
  struct Box {
    double left, top, right, bottom;
    bool overlaps(const Box& other) const {
      return left < other.right && other.left < right && top < other.bottom && other.top < bottom;
    }
  };

  double width_, height_;
  std::vector<Box> taken_;
};

}  // namespace wosnet
