// The band drawing of the Earth kinds: drawn band after band, each band clipped to its own rows,
// it gives the bytes the canvas gives drawing the whole frame at once.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "earth/earth_band_drawing.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/region.h"
#include "tests/support/test_host.h"

namespace {

using testhost::Picture;

// 29 rows make six bands, with tops at 0, 5, 10, 15, 20 and 25.
constexpr int32_t kWidth = 37, kHeight = 29;
// Bands of 5 rows cut through every shape below; the last band is 4 rows.
constexpr int32_t kBandRows = 5;

// Mixes position and salt into a pixel value, with unsigned arithmetic that wraps. Neighbours
// differ, so a pixel fetched from the wrong place shows up, and the same salt gives the same
// picture again.
Picture Noise(int32_t w, int32_t h, uint32_t salt) {
  return testhost::MakePicture(w, h, [&](int32_t x, int32_t y) {
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ salt * 97u;
    v ^= v >> 15;
    return v * 2246822519u;
  });
}

// The salts are fixed, so two of these start out identical. One is then drawn by the canvas and
// the other band by band, and differences can come only from the drawing.
struct Images {
  TBitmap dest, source;
  Images() {
    testhost::ToBitmap(Noise(kWidth, kHeight, 1), dest);
    testhost::ToBitmap(Noise(23, 19, 2), source);
  }
};

// Runs draw(clip, rows) for every band of the frame, the clip made of `shape` on the band's rows.
template <class Draw>
void ForEveryBand(const std::vector<TPoint>& shape, Draw draw) {
  // One region serves the whole frame and is set anew for each band, so draw must not keep it
  // after returning.
  TRegion clip;
  for (int32_t top = 0; top < kHeight; top += kBandRows) {
    // The bottom is exclusive and limited to the frame: the band at 25 would end at 30 and is cut
    // to 29.
    const TRect rows{0, top, kWidth, std::min(top + kBandRows, kHeight)};
    clip.SetPolygon(shape, &rows);
    draw(clip, rows);
  }
}

// A square, a notched (not convex) quadrilateral, a triangle reaching past three edges.
const std::vector<std::vector<TPoint>> kShapes = {
    {{3, 2}, {30, 2}, {30, 26}, {3, 26}},
    {{1, 1}, {35, 4}, {12, 12}, {4, 27}},
    {{-6, 14}, {50, 3}, {20, 40}},
};

// The canvas is the reference: it copies once under the full shape, while the other bitmap gets
// the same copy six times, each under the shape cut to one band. A scaled copy therefore has to
// choose source rows from the full rectangles, not from the part inside the band.
TEST(EarthBandDrawing, ScaledCopiesGiveTheCanvasBytes) {
  struct Copy {
    const char* name;
    TRect dest, src;
  };
  // Rectangles are left, top, right, bottom with the last two exclusive: the first pair is 16 x 15
  // on both sides. The second reads 35 x 29 from a source of 23 x 19, so it runs past the source
  // as well as the frame. For the empty and the reversed rectangle the result is whatever the
  // canvas does.
  const Copy copies[] = {
      {"unscaled", {4, 3, 20, 18}, {2, 1, 18, 16}},
      {"unscaled past both edges", {-5, -4, 30, 25}, {0, 0, 35, 29}},
      {"enlarged", {2, 1, 35, 28}, {3, 2, 14, 11}},
      {"shrunk", {10, 6, 19, 13}, {0, 0, 23, 19}},
      {"source partly outside", {0, 0, 37, 29}, {-7, -5, 30, 22}},
      {"shrunk in x, enlarged in y", {5, 0, 12, 29}, {0, 4, 23, 9}},
      // Even source lengths, where a sample lands exactly on a source pixel's edge.
      {"shrunk from an even source", {6, 2, 9, 25}, {4, 0, 8, 18}},
      {"enlarged from an even source", {1, 1, 10, 28}, {2, 3, 8, 17}},
      {"no width", {9, 9, 9, 20}, {0, 0, 5, 5}},
      {"turned over", {20, 20, 4, 4}, {0, 0, 10, 10}},
  };
  for (const Copy& c : copies) {
    for (size_t s = 0; s < kShapes.size(); ++s) {
      SCOPED_TRACE(std::string(c.name) + ", shape " + std::to_string(s));
      Images whole, bands;
      TRegion region;
      region.SetPolygon(kShapes[s]);
      whole.dest.Canvas().SelectClipRegion(&region);
      whole.dest.Canvas().CopyRect(c.dest, whole.source.Canvas(), c.src);
      // Working space with one entry per frame column, made once and handed to the copy for each
      // band.
      std::vector<int32_t> columns(kWidth);
      ForEveryBand(kShapes[s], [&](const TRegion& clip, const TRect&) {
        CopyRectClipped(bands.dest, c.dest, bands.source, c.src, clip, columns.data());
      });
      // The whole frames are compared, so a pixel written outside a band's clip counts as a
      // difference too.
      EXPECT_TRUE(testhost::FromBitmap(bands.dest) == testhost::FromBitmap(whole.dest));
    }
  }
}

TEST(EarthBandDrawing, ClippedDrawsGiveTheCanvasBytes) {
  // The 23 x 19 source lies inside the frame at (7, 5), and hangs over the left and top edges at
  // (-9, -3). At (30, -15) only frame columns 30 to 36 and rows 0 to 3 are covered.
  for (const TPoint offset : {TPoint{0, 0}, TPoint{7, 5}, TPoint{-9, -3}, TPoint{30, -15}}) {
    for (size_t s = 0; s < kShapes.size(); ++s) {
      SCOPED_TRACE("offset " + std::to_string(offset.x) + "," + std::to_string(offset.y) +
                   ", shape " + std::to_string(s));
      Images whole, bands;
      TRegion region;
      region.SetPolygon(kShapes[s]);
      whole.dest.Canvas().SelectClipRegion(&region);
      whole.dest.Canvas().Draw(offset.x, offset.y, whole.source);
      ForEveryBand(kShapes[s], [&](const TRegion& clip, const TRect&) {
        DrawClipped(bands.dest, bands.source, offset, clip);
      });
      EXPECT_TRUE(testhost::FromBitmap(bands.dest) == testhost::FromBitmap(whole.dest));
    }
  }
}

// A sloping edge crosses several bands, and in each one it must pass through the pixels the
// undivided line has there. Restarting the line at a band's border could shift its steps.
TEST(EarthBandDrawing, OutlinesGiveTheCanvasBytes) {
  std::vector<std::vector<TPoint>> outlines = kShapes;
  outlines.push_back({{36, 0}, {0, 28}, {36, 28}, {0, 0}});  // crossing itself, corner to corner
  outlines.push_back({{-40, 10}, {80, 11}, {5, -30}, {6, 90}});  // far past every edge
  for (size_t s = 0; s < outlines.size(); ++s) {
    SCOPED_TRACE("outline " + std::to_string(s));
    Images whole, bands;
    TCanvas& canvas = whole.dest.Canvas();
    // With a clear brush the canvas leaves the inside alone and draws just the outline, which is
    // what OutlineInBand is compared with.
    canvas.Brush.Style = TBrushStyle::bsClear;
    canvas.Pen.Color = RGB(10, 20, 30);
    canvas.Pen.Width = 1;
    canvas.Polygon(outlines[s]);
    const uint32_t pen = ColorToPixel(RGB(10, 20, 30));
    // The clip goes unused: an outline is limited by the band's rows alone.
    ForEveryBand(outlines[s], [&](const TRegion&, const TRect& rows) {
      OutlineInBand(bands.dest, outlines[s].data(), outlines[s].size(), pen, rows);
    });
    EXPECT_TRUE(testhost::FromBitmap(bands.dest) == testhost::FromBitmap(whole.dest));
  }
}

TEST(EarthBandDrawing, WholeRowsAreCopiedOnlyOnTheBandsRows) {
  Images images;
  const Picture before = testhost::FromBitmap(images.dest);
  TBitmap source;
  testhost::ToBitmap(Noise(kWidth, kHeight, 3), source);
  CopyBandRows(images.dest, source, {0, 10, kWidth, 15});
  const Picture after = testhost::FromBitmap(images.dest), from = testhost::FromBitmap(source);
  for (int32_t y = 0; y < kHeight; ++y) {
    // Rows 10 to 14 come from the source; 15 is the exclusive bottom.
    const Picture& expected = y >= 10 && y < 15 ? from : before;
    for (int32_t x = 0; x < kWidth; ++x) {
      // ASSERT ends the test at the first wrong pixel instead of reporting up to 37 * 29 = 1073 of
      // them.
      ASSERT_EQ(after.pixels[size_t(y * kWidth + x)], expected.pixels[size_t(y * kWidth + x)])
          << x << "," << y;
    }
  }
}

}  // namespace
