#include "report/label_placement.h"

#include <algorithm>

namespace wosnet {

std::optional<PlacedLabel> LabelPlacement::place(double x, double y, double radius, double font_size,
                                                 std::size_t characters) {
  // Average glyph width and the ascent and descent of the page's sans-serif font.
  const double text_width = 0.56 * font_size * static_cast<double>(characters);
  const double gap = radius + 2.0;
  const double baseline = y + font_size * 0.35;
  const Box right{x + gap, baseline - font_size * 0.85, x + gap + text_width, baseline + font_size * 0.25};
  const Box left{x - gap - text_width, right.top, x - gap, right.bottom};
  for (const Box* box : {&right, &left}) {
    if (box->left < 0 || box->right > width_ || box->top < 0 || box->bottom > height_) continue;
    if (std::none_of(taken_.begin(), taken_.end(), [&](const Box& taken) { return taken.overlaps(*box); })) {
      taken_.push_back(*box);
      const bool on_left = box == &left;
      return PlacedLabel{on_left ? box->right : box->left, baseline, on_left};
    }
  }
  return std::nullopt;
}

}  // namespace wosnet
