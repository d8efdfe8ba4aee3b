// TCrackPaint: the painting learnt from the crack, applied to a picture, gives the bytes that
// painting the picture with DrawShadedLine frame after frame gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "earth/earth_crack.h"
#include "earth/earth_crack_paint.h"
#include "imaging/shaded_line.h"
#include "platform/rtl/random.h"
#include "tests/support/test_host.h"

namespace {

using testhost::Picture;

TCrackPaint::Line CrackLine(TPenStyle style = TPenStyle::psSolid,
                            TColor color = RGB(100, 100, 100)) {
  TPen pen;
  pen.Width = 5;
  pen.Color = color;
  pen.Style = style;
  return {pen, 80, 5};
}

// Every byte varies, the fourth included.
Picture Noise(int32_t w, int32_t h, uint32_t salt) {
  return testhost::MakePicture(w, h, [&](int32_t x, int32_t y) {
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ salt * 97u;
    v ^= v >> 15;
    return v * 2246822519u;
  });
}

// The picture painted as the frames paint it: segments 1 .. n for each count n, in order.
Picture PaintedByLines(const Picture& picture, const TCrack& crack, const TCrackPaint::Line& line,
                       const std::vector<int32_t>& counts) {
  TBitmap image;
  testhost::ToBitmap(picture, image);
  image.Canvas().Pen = line.pen;
  for (const int32_t n : counts) {
    for (int32_t k = 1; k <= n; ++k) {
      const TPoint a = crack[size_t(k - 1)], b = crack[size_t(k)];
      DrawShadedLine(image, a.x, a.y, b.x, b.y, line.brightness, line.contrast);
    }
  }
  return testhost::FromBitmap(image);
}

Picture PaintedByTables(const Picture& picture, const TCrack& crack, const TCrackPaint::Line& line,
                        const std::vector<int32_t>& counts) {
  TCrackPaint paint;
  EXPECT_TRUE(paint.Learn(crack, line, picture.width, picture.height));
  for (const int32_t n : counts) paint.Paint(n);
  TBitmap image;
  testhost::ToBitmap(picture, image);
  paint.ApplyTo(image);
  return testhost::FromBitmap(image);
}

TEST(CrackPaint, TablesGiveTheBytesOfPaintingFrameAfterFrame) {
  // Counts that grow, repeat and fall back, as step times that go back give them.
  const std::vector<int32_t> counts = {0, 2, 2, 7, 19, 11, 19, 19, 5, 19};
  struct Stage {
    int32_t w, h;
  };
  for (const Stage s : {Stage{40, 28}, Stage{160, 36}, Stage{24, 130}, Stage{301, 199}}) {
    for (int32_t direction = 0; direction < kCrackDirections; ++direction) {
      for (const TPenStyle style : {TPenStyle::psSolid, TPenStyle::psDash}) {
        SCOPED_TRACE(std::to_string(s.w) + "x" + std::to_string(s.h) + " direction " +
                     std::to_string(direction) + (style == TPenStyle::psDash ? " dashed" : ""));
        rtl::SetRandSeed(uint32_t(31 * s.w + direction));
        TCrack crack;
        TCrackCorners corners;
        ASSERT_TRUE(BuildCrack(direction, s.w, s.h, crack, corners));
        const Picture picture = Noise(s.w, s.h, uint32_t(direction));
        const TCrackPaint::Line line = CrackLine(style);
        EXPECT_TRUE(PaintedByTables(picture, crack, line, counts) ==
                    PaintedByLines(picture, crack, line, counts));
      }
    }
  }
}

TEST(CrackPaint, ATintedPenIsNotLearnt) {
  // Its channels would not move alike, which one table per pixel cannot hold.
  TCrack crack;
  TCrackCorners corners;
  ASSERT_TRUE(BuildCrack(1, 60, 40, crack, corners));
  TCrackPaint paint;
  EXPECT_FALSE(paint.Learn(crack, CrackLine(TPenStyle::psSolid, RGB(100, 120, 100)), 60, 40));
  EXPECT_EQ(paint.Pixels(), 0u);
}

}  // namespace
