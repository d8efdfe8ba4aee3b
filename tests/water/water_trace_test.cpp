#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <utility>
#include <vector>

#include "water/water_circle_trace.h"

namespace {

using Points = std::vector<std::pair<int, int>>;

Points Trace(int r) {
  Points points;
  water::TraceQuarterCircle(r, [&](int x, int y) { points.push_back({x, y}); });
  return points;
}

// Worked by hand. r = 12 walks in 17 steps: x x x d x d x d d d y d y d y y y, where step 16
// (y) reaches (12, 1), which lies 0.04 off the circle. r = 19: step 16 is the diagonal step to
// (16, 11), so the row it left, (16, 12), is tried: exactly 1 off the circle, skipped. r = 20:
// step 16 is the diagonal to (16, 12); the plotted point is the row before, (16, 13).
TEST(CircleTrace, PlotsTheStartAndEverySixteenthStep) {
  const struct {
    int r;
    Points points;
  } cases[] = {
      {0, {{0, 0}}},   {1, {{0, 1}}},
      {11, {{0, 11}}}, {12, {{0, 12}, {12, 1}}},
      {19, {{0, 19}}}, {20, {{0, 20}, {16, 13}}},
  };
  for (const auto& c : cases) EXPECT_EQ(Trace(c.r), c.points) << "r = " << c.r;
}

TEST(CircleTrace, EveryPlottedPointLiesWithinAPixelOfTheCircle) {
  for (int r : {33, 64, 250, 540}) {
    const Points points = Trace(r);
    EXPECT_GE(points.size(), size_t(1));
    for (auto [x, y] : points) {
      EXPECT_LT(std::abs(std::sqrt(double(x) * x + double(y) * y) - r), 1.0) << r;
      EXPECT_GE(x, 0);
      EXPECT_LE(x, r);
    }
  }
}

TEST(CircleTrace, MirrorsAroundTheCentreInPaintingOrder) {
  Points painted;
  water::PaintSymmetric(10, 20, 3, 4, [&](int x, int y) { painted.push_back({x, y}); });
  EXPECT_EQ(painted, (Points{{13, 16}, {7, 16}, {7, 24}, {13, 24}}));
}

}  // namespace
