#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "earth/earth_pieces.h"
#include "platform/graphics/region.h"
#include "platform/rtl/random.h"

namespace {

// The table is 680 KB: keep it off the stack.
std::unique_ptr<TEarthPieceTable> NewTable() {
  return std::make_unique<TEarthPieceTable>();
}

TEST(EarthGrid, SettingsAreBroughtIntoTheDialogsRanges) {
  const struct {
    int32_t size_x, size_y, deformation;
    int32_t want_x, want_y, want_deformation;
  } cases[] = {
      {0, 0, 0, 2, 2, 0},             // a new asset that never saw its dialog
      {1, 51, -5, 2, 50, 0},          // just outside
      {200, 200, 1000, 50, 50, 100},  // a product far above the table's 10000
      {10, 7, 50, 10, 7, 50},         // inside: kept
  };
  for (const auto& c : cases) {
    const TEarthGrid g = TEarthGrid::FromSettings(c.size_x, c.size_y, c.deformation);
    EXPECT_EQ(g.SizeX, c.want_x);
    EXPECT_EQ(g.SizeY, c.want_y);
    EXPECT_EQ(g.Deformation, c.want_deformation);
  }
}

// The expected table, computed here with the generator drawn in the stated order, the cell
// sizes cw and ch as doubles and the cell borders Trunc(k * size), the last one the image's edge;
// then ordered with a stable sort.
std::vector<TEarthPiece> ExpectedGrid(int32_t w, int32_t h, int32_t sx, int32_t sy,
                                      int32_t deformation) {
  const double cw = double(w) / sx, ch = double(h) / sy;
  auto border = [](int32_t k, int32_t length, int32_t cells) {
    return k == cells ? length : int32_t(k * (double(length) / cells));
  };
  const int32_t jx = int32_t(deformation * cw / 100 / 2), jy = int32_t(deformation * ch / 100 / 2);
  std::vector<TEarthPiece> grid;
  for (int32_t row = 0; row < sy; ++row) {
    for (int32_t col = 0; col < sx; ++col) {
      TEarthPiece p;
      p.Threshold = 255 - rtl::Random(200);
      p.CenterX = int32_t(col * cw + cw / 2);
      p.CenterY = int32_t(row * ch + ch / 2);
      p.TargetX = rtl::Random(10) > 5 ? -rtl::Random(w) : w + rtl::Random(w);
      p.TargetY = rtl::Random(10) > 5 ? -rtl::Random(h) : h + rtl::Random(h);
      const size_t i = grid.size();
      p.Corners[0] = row == 0 ? TPoint{border(col, w, sx), 0} : grid[i - sx].Corners[3];
      p.Corners[1] = row == 0 ? TPoint{border(col + 1, w, sx), 0} : grid[i - sx].Corners[2];
      TPoint br{border(col + 1, w, sx), border(row + 1, h, sy)};
      if (row < sy - 1 && col < sx - 1) {
        const int32_t x_plus = rtl::Random(jx), x_minus = rtl::Random(jx);
        const int32_t y_plus = rtl::Random(jy), y_minus = rtl::Random(jy);
        br = {br.x + x_plus - x_minus, br.y + y_plus - y_minus};
      }
      p.Corners[2] = br;
      p.Corners[3] = col == 0 ? TPoint{0, border(row + 1, h, sy)} : grid[i - 1].Corners[2];
      int32_t l = br.x, t = br.y, r = br.x, b = br.y;
      for (const TPoint& q : p.Corners) {
        l = std::min(l, q.x), t = std::min(t, q.y), r = std::max(r, q.x), b = std::max(b, q.y);
      }
      p.Bounds = {l, t, r, b};
      grid.push_back(p);
    }
  }
  std::stable_sort(grid.begin(), grid.end(), [](const TEarthPiece& a, const TEarthPiece& b) {
    return a.Threshold > b.Threshold;
  });
  return grid;
}

void ExpectSamePiece(const TEarthPiece& got, const TEarthPiece& want, size_t i) {
  SCOPED_TRACE(testing::Message() << "piece " << i);
  EXPECT_EQ(got.Threshold, want.Threshold);
  EXPECT_EQ(got.CenterX, want.CenterX);
  EXPECT_EQ(got.CenterY, want.CenterY);
  EXPECT_EQ(got.TargetX, want.TargetX);
  EXPECT_EQ(got.TargetY, want.TargetY);
  EXPECT_EQ(got.Corners, want.Corners);
  EXPECT_EQ(got.Bounds, want.Bounds);
}

TEST(EarthGrid, PiecesDrawTheGeneratorInTheStatedOrderAndAreSortedStably) {
  const struct {
    int32_t w, h, sx, sy, deformation;
  } cases[] = {{90, 60, 3, 2, 100}, {101, 37, 7, 5, 60}, {100, 60, 5, 11, 0}, {1, 1, 2, 2, 100}};
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.sx << " x " << c.sy);
    rtl::SetRandSeed(1234);
    const std::vector<TEarthPiece> want = ExpectedGrid(c.w, c.h, c.sx, c.sy, c.deformation);
    const uint32_t seed_after = rtl::RandSeed();
    rtl::SetRandSeed(1234);
    auto table = NewTable();
    ASSERT_EQ(BuildPieceGrid(*table, c.w, c.h, {c.sx, c.sy, c.deformation}), c.sx * c.sy);
    EXPECT_EQ(rtl::RandSeed(), seed_after);  // no draw more, none less
    for (size_t i = 0; i < want.size(); ++i) ExpectSamePiece((*table)[i], want[i], i);
  }
}

TEST(EarthGrid, EqualThresholdsKeepTheirOrder) {
  auto table = NewTable();
  const int32_t thresholds[] = {100, 200, 100, 200, 150, 56};
  for (int32_t i = 0; i < 6; ++i) {
    (*table)[size_t(i)].Threshold = thresholds[i];
    (*table)[size_t(i)].CenterX = i;  // a tag
  }
  (*table)[6].Threshold = 255;  // beyond the count: left alone
  SortPiecesByThreshold(*table, 6);
  std::vector<int32_t> order;
  for (size_t i = 0; i < 6; ++i) order.push_back((*table)[i].CenterX);
  EXPECT_EQ(order, (std::vector<int32_t>{1, 3, 4, 0, 2, 5}));
  EXPECT_EQ((*table)[6].Threshold, 255);
}

// Neighbours share their corners exactly, so the pieces cover every pixel of the image once:
// no gap where the new image could show through and no pixel drawn twice.
TEST(EarthGrid, PiecesTileTheImageExactly) {
  const struct {
    int32_t w, h, sx, sy, deformation;
  } cases[] = {
      {100, 60, 7, 5, 100},
      {60, 60, 11, 13, 100},  // cell borders whose floating-point product falls below 60
      {480, 60, 44, 26, 30},
      {16, 16, 50, 50, 100},  // cells narrower than a pixel
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.w << " x " << c.h << ", " << c.sx << " x " << c.sy);
    rtl::SetRandSeed(99);
    auto table = NewTable();
    const int32_t n = BuildPieceGrid(*table, c.w, c.h, {c.sx, c.sy, c.deformation});
    std::vector<int> covered(size_t(c.w) * c.h, 0);
    TRegion region;
    for (int32_t i = 0; i < n; ++i) {
      const TEarthPiece& p = (*table)[size_t(i)];
      region.SetPolygon(p.Corners.data(), 4);
      for (const TRegion::Span& s : region.Spans()) {
        ASSERT_TRUE(s.y >= 0 && s.y < c.h && s.x0 >= 0 && s.x1 <= c.w);
        for (int32_t x = s.x0; x < s.x1; ++x) ++covered[size_t(s.y) * c.w + x];
      }
      // The bounds hold the outline.
      for (const TPoint& q : p.Corners) {
        EXPECT_TRUE(q.x >= p.Bounds.left && q.x <= p.Bounds.right && q.y >= p.Bounds.top &&
                    q.y <= p.Bounds.bottom);
      }
    }
    EXPECT_EQ(std::count(covered.begin(), covered.end(), 1), int64_t(covered.size()));
  }
}

// Cell borders and centres are the truncated products of the cell size held as a double, so a
// product that lands a hair below a whole number gives the pixel before it; only the image's own
// edge is always the last border.
TEST(EarthGrid, CellBordersAndCentresTruncateTheFloatingPointCellSize) {
  const struct {
    int32_t width, size_x, col;
    int32_t left, right, centre;
  } cases[] = {
      // 256 / 12: 7 * 21.33.. + 10.66.. falls just below 160.
      {256, 12, 7, 149, 170, 159},
      // 260 / 30: 27 * 8.66.. falls just below 234, both as a right and as a left border.
      {260, 30, 26, 225, 233, 229},
      {260, 30, 27, 233, 242, 238},
      // 256 / 49: 49 * 5.22.. falls just below 256, but the last border is the image's edge.
      {256, 49, 48, 250, 256, 253},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.width << " / " << c.size_x << ", column " << c.col);
    rtl::SetRandSeed(5);
    auto table = NewTable();
    const int32_t n = BuildPieceGrid(*table, c.width, 256, {c.size_x, 2, 0});
    std::vector<TEarthPiece> top_row;
    for (int32_t i = 0; i < n; ++i) {
      if ((*table)[size_t(i)].Corners[0].y == 0) top_row.push_back((*table)[size_t(i)]);
    }
    ASSERT_EQ(int32_t(top_row.size()), c.size_x);
    std::sort(top_row.begin(), top_row.end(), [](const TEarthPiece& a, const TEarthPiece& b) {
      return a.Corners[0].x < b.Corners[0].x;
    });
    const TEarthPiece& p = top_row[size_t(c.col)];
    EXPECT_EQ(p.Corners[0].x, c.left);
    EXPECT_EQ(p.Corners[1].x, c.right);
    EXPECT_EQ(p.Corners[2].x, c.right);
    EXPECT_EQ(p.CenterX, c.centre);
  }
}

// 300 / 7 at deformation 42: 42 * 42.857.. / 100 / 2 falls just below 9, so a vertex moves by
// Random(8) - Random(8), at most 7 each way. A grid at deformation 0 from the same seed draws as
// many numbers, so its pieces are the same ones in the same order, unmoved.
TEST(EarthGrid, JitterRangeTruncatesTheFloatingPointShareOfACell) {
  int32_t largest = 0;
  for (uint32_t seed = 1; seed <= 20; ++seed) {
    auto still = NewTable(), moved = NewTable();
    rtl::SetRandSeed(seed);
    const int32_t n = BuildPieceGrid(*still, 300, 300, {7, 7, 0});
    rtl::SetRandSeed(seed);
    ASSERT_EQ(BuildPieceGrid(*moved, 300, 300, {7, 7, 42}), n);
    for (int32_t i = 0; i < n; ++i) {
      const TPoint a = (*still)[size_t(i)].Corners[2], b = (*moved)[size_t(i)].Corners[2];
      largest = std::max({largest, std::abs(a.x - b.x), std::abs(a.y - b.y)});
    }
  }
  EXPECT_EQ(largest, 7);
}

TEST(EarthGrid, CornerJitterStaysInsideItsRange) {
  // 200 / 4 = 50-pixel cells at deformation 100: a vertex moves by less than 25 each way.
  rtl::SetRandSeed(7);
  auto table = NewTable();
  const int32_t n = BuildPieceGrid(*table, 200, 200, {4, 4, 100});
  bool moved = false;
  for (int32_t i = 0; i < n; ++i) {
    const TPoint br = (*table)[size_t(i)].Corners[2];
    const int32_t gx = (br.x + 25) / 50 * 50, gy = (br.y + 25) / 50 * 50;  // nearest vertex
    EXPECT_LT(std::abs(br.x - gx), 25);
    EXPECT_LT(std::abs(br.y - gy), 25);
    moved = moved || br.x != gx || br.y != gy;
  }
  EXPECT_TRUE(moved);
}

// One hand-worked piece on a 200 x 100 image: the cell (40, 20) - (60, 40) with centre (50, 30),
// threshold 100 and target (-30, 100).
TEarthPiece HandPiece() {
  TEarthPiece p;
  p.CenterX = 50;
  p.CenterY = 30;
  p.TargetX = -30;
  p.TargetY = 100;
  p.Threshold = 100;
  p.Corners = {TPoint{40, 20}, TPoint{60, 20}, TPoint{60, 40}, TPoint{40, 40}};
  p.Bounds = {40, 20, 60, 40};
  return p;
}

TEST(EarthPlacement, EachKindMovesThePieceAsWorkedByHand) {
  const struct {
    const char* kind;
    TPlacePiece place;
    int32_t progress;
    bool drawn;
    TPoint top_left, bottom_right;  // corners 0 and 2
    TRect dest;
  } cases[] = {
      // 255 - 155 = 100 is not below the threshold: still in place.
      {"BreakDown", &PlaceBreakDown, 155, true, {40, 20}, {60, 40}, {40, 20, 60, 40}},
      // p = 99: centre (100 + (-50 * 99) div 100, 50 + (-20 * 99) div 100) = (51, 31); every
      // point scaled by 99 / 100 about it: (-10 * 99) div 100 = -9.
      {"BreakDown", &PlaceBreakDown, 156, true, {42, 22}, {60, 40}, {42, 22, 60, 40}},
      {"BreakDown", &PlaceBreakDown, 255, true, {100, 50}, {100, 50}, {100, 50, 100, 50}},
      {"Puzzle", &PlacePuzzle, 99, true, {40, 20}, {60, 40}, {40, 20, 60, 40}},
      {"Puzzle", &PlacePuzzle, 100, false, {}, {}, {}},
      // Centre y: 130 + (-100 * 99) div 100 = 31; at the end one image height lower.
      {"BreakBottom", &PlaceBreakBottom, 156, true, {40, 21}, {60, 41}, {40, 21, 60, 41}},
      {"BreakBottom", &PlaceBreakBottom, 255, true, {40, 120}, {60, 140}, {40, 120, 60, 140}},
      // Centre (-30 + (80 * 99) div 100, 100 + (-70 * 99) div 100) = (49, 31).
      {"Run Away", &PlaceRunAway, 156, true, {39, 21}, {59, 41}, {39, 21, 59, 41}},
      {"Run Away", &PlaceRunAway, 255, true, {-40, 90}, {-20, 110}, {-40, 90, -20, 110}},
  };
  const TEarthPiece piece = HandPiece();
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.kind << " at " << c.progress);
    TPiecePlacement at{};
    ASSERT_EQ(c.place(piece, c.progress, 200, 100, at), c.drawn);
    if (!c.drawn) continue;
    EXPECT_EQ(at.Corners[0], c.top_left);
    EXPECT_EQ(at.Corners[2], c.bottom_right);
    EXPECT_EQ(at.Dest, c.dest);
  }
}

}  // namespace
