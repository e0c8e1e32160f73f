#include "report/label_placement.h"

#include <gtest/gtest.h>

namespace wosnet {
namespace {

// A 10-point name of 10 characters is 56 wide, 11 high (8.5 above the
// baseline, 2.5 below), and starts 2 beyond the circle's edge.
TEST(LabelPlacement, ANameGoesRightOfItsCircleThenLeftThenNowhere) {
  LabelPlacement names(400, 100);
  const auto first = names.place(100, 50, 5, 10, 10);
  ASSERT_TRUE(first);
  EXPECT_DOUBLE_EQ(first->x, 107);
  EXPECT_DOUBLE_EQ(first->baseline, 53.5);
  EXPECT_FALSE(first->anchored_end);

  // A circle just right of the first name: its right side is free.
  const auto beside = names.place(175, 50, 5, 10, 10);
  ASSERT_TRUE(beside);
  EXPECT_FALSE(beside->anchored_end);

  // Between the two: the right would cover the second name, the left the first.
  EXPECT_FALSE(names.place(160, 50, 1, 10, 10));

  // Inside the first name's reach: left of the circle, ending 2 before its edge.
  const auto left = names.place(110, 50, 3, 10, 2);
  ASSERT_TRUE(left);
  EXPECT_TRUE(left->anchored_end);
  EXPECT_DOUBLE_EQ(left->x, 105);
}

TEST(LabelPlacement, ANameStaysInsideTheDrawing) {
  struct Case {
    double x, y;
    bool placed;
    bool anchored_end;
  };
  const Case cases[] = {
      {20, 50, true, false},    // near the left edge: only the right fits
      {380, 50, true, true},    // near the right edge: only the left fits
      {200, 3, false, false},   // the name would reach above the top
      {200, 99, false, false},  // or below the bottom
  };
  for (const Case& c : cases) {
    LabelPlacement names(400, 100);
    const auto spot = names.place(c.x, c.y, 2, 10, 10);
    EXPECT_EQ(spot.has_value(), c.placed) << c.x << "," << c.y;
    if (spot) {
      EXPECT_EQ(spot->anchored_end, c.anchored_end) << c.x << "," << c.y;
    }
  }
}

}  // namespace
}  // namespace wosnet
