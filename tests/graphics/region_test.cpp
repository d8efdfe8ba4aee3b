#include "platform/graphics/region.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <utility>
#include <vector>

namespace {

// The region drawn as rows of '#' and '.', columns 0 .. w - 1, rows 0 .. h - 1.
std::vector<std::string> Picture(const TRegion& r, int w, int h) {
  std::vector<std::string> rows;
  for (int y = 0; y < h; ++y) {
    std::string row;
    for (int x = 0; x < w; ++x) row += r.Contains(x, y) ? '#' : '.';
    rows.push_back(row);
  }
  return rows;
}

TEST(Region, PolygonCoversPixelsWhoseCentreIsInside) {
  TRegion r;
  const TPoint triangle[] = {{0, 0}, {4, 0}, {0, 4}};
  r.SetPolygon(triangle, 3);
  EXPECT_EQ(Picture(r, 5, 5),
            (std::vector<std::string>{"###..", "##...", "#....", ".....", "....."}));
  EXPECT_EQ(r.Bounds(), (TRect{0, 0, 3, 3}));
}

// The coverage rule pixel by pixel: the centre (x + 0.5, y + 0.5) is inside when an odd number of
// edges spanning the centre line ([top, bottom) of the edge) cross it at or left of the centre.
bool InsideByTheRule(const std::vector<TPoint>& points, int x, int y) {
  bool inside = false;
  for (size_t i = 0; i < points.size(); ++i) {
    TPoint lo = points[i], hi = points[(i + 1) % points.size()];
    if (lo.y == hi.y) continue;
    if (lo.y > hi.y) std::swap(lo, hi);
    if (y < lo.y || y >= hi.y) continue;
    // crossing = lo.x + (y + 0.5 - lo.y) (hi.x - lo.x) / d <= x + 0.5, times 2d (d > 0).
    const int64_t d = hi.y - lo.y;
    if (2 * d * lo.x + (2 * int64_t(y) + 1 - 2 * lo.y) * (hi.x - lo.x) <=
        (2 * int64_t(x) + 1) * d) {
      inside = !inside;
    }
  }
  return inside;
}

TEST(Region, RandomPolygonsFollowTheCoverageRule) {
  // Many edges, crossing themselves, some horizontal, some reaching past the picture on every
  // side; with and without a row limit.
  std::mt19937 random(7);
  for (int n = 0; n < 200; ++n) {
    std::vector<TPoint> points(3 + random() % 40);
    for (TPoint& p : points) p = {int32_t(random() % 50) - 5, int32_t(random() % 40) - 5};
    if (n % 3 == 0) points[1].y = points[0].y;  // a horizontal edge
    TRegion whole, limited;
    whole.SetPolygon(points);
    const TRect rows{0, 7, 40, 21};
    limited.SetPolygon(points, &rows);
    for (int y = -6; y < 36; ++y) {
      for (int x = -6; x < 46; ++x) {
        const bool inside = InsideByTheRule(points, x, y);
        ASSERT_EQ(whole.Contains(x, y), inside) << n << ": " << x << "," << y;
        ASSERT_EQ(limited.Contains(x, y), inside && y >= 7 && y < 21) << n << ": " << x << "," << y;
      }
    }
  }
}

TEST(Region, NeighbouringPolygonsShareNoPixelAndLeaveNoGap) {
  TRegion left, right;
  const TPoint a[] = {{0, 0}, {3, 0}, {1, 4}, {0, 4}};
  const TPoint b[] = {{3, 0}, {6, 0}, {6, 4}, {1, 4}};
  left.SetPolygon(a, 4);
  right.SetPolygon(b, 4);
  for (int y = 0; y < 4; ++y) {
    for (int x = 0; x < 6; ++x) {
      EXPECT_NE(left.Contains(x, y), right.Contains(x, y)) << x << "," << y;
    }
  }
}

TEST(Region, AlternateFillingLeavesDoublyWoundAreasEmpty) {
  TRegion r;
  // The square traced twice: every row crosses each side twice.
  const TPoint twice[] = {{0, 0}, {4, 0}, {4, 4}, {0, 4}, {0, 0}, {4, 0}, {4, 4}, {0, 4}};
  r.SetPolygon(twice, 8);
  EXPECT_TRUE(r.Empty());
  // A bow tie: a left and a right triangle meeting at (2, 2). A centre lying exactly on an edge
  // belongs to the span to its right: pixel (0, 0) has its centre on the left triangle's right
  // edge and stays empty, pixel (3, 0) on the right triangle's left edge and is filled.
  const TPoint bow[] = {{0, 0}, {4, 4}, {4, 0}, {0, 4}};
  r.SetPolygon(bow, 4);
  EXPECT_EQ(Picture(r, 4, 4), (std::vector<std::string>{"...#", "#.##", "#.##", "...#"}));
}

TEST(Region, EllipseInItsBoxAndDegenerateBoxes) {
  TRegion r;
  r.SetEllipse(0, 0, 4, 4);
  EXPECT_EQ(Picture(r, 4, 4), (std::vector<std::string>{".##.", "####", "####", ".##."}));
  r.SetEllipse(5, 5, 5, 5);  // a circle of radius 0
  EXPECT_TRUE(r.Empty());
}

TEST(Region, UnionMergesOverlappingSpans) {
  TRegion a, b;
  const TPoint s1[] = {{0, 0}, {3, 0}, {3, 1}, {0, 1}};
  const TPoint s2[] = {{2, 0}, {5, 0}, {5, 2}, {2, 2}};
  a.SetPolygon(s1, 4);
  b.SetPolygon(s2, 4);
  a.Unite(b);
  EXPECT_EQ(Picture(a, 6, 2), (std::vector<std::string>{"#####.", "..###."}));
  ASSERT_EQ(a.Spans().size(), 2u);  // row 0 is one span
}

TEST(Region, RowLimitKeepsOnlyTheRowsAsked) {
  TRegion r;
  const TPoint tall[] = {{0, -1000000}, {2, -1000000}, {2, 1000000}, {0, 1000000}};
  const TRect rows{0, 0, 10, 3};
  r.SetPolygon(tall, 4, &rows);
  EXPECT_EQ(r.Bounds(), (TRect{0, 0, 2, 3}));
}

}  // namespace
