/*
 * Checks drawing through a bitmap's canvas by reading the bitmap's own pixels back. The copy tests
 * fill a source with values that encode their position, so a wrong offset, scale or clip shows up
 * as a wrong number. The polygon tests switch off either brush or pen to look at the other alone.
 */
#include "platform/graphics/canvas.h"

#include <gtest/gtest.h>

#include "platform/graphics/bitmap.h"

namespace {

void Fill(TBitmap& b, int w, int h, uint32_t base) {
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    // The low hex digits read as row and column while w is at most 16: base 0x100 at (1, 2) gives
    // 0x121.
    for (int x = 0; x < w; ++x) b.Row32(y)[x] = base + uint32_t(y * 16 + x);
  }
}

TEST(Canvas, DrawCopiesAllFourBytesAndClipsToTheBitmap) {
  TBitmap dest, src;
  dest.SetSize(3, 3);
  Fill(src, 2, 2, 0xFF000000u);
  // Source row 0 lands above the bitmap and source column 1 right of it, so a single pixel
  // arrives.
  dest.Canvas().Draw(2, -1, src);
  EXPECT_EQ(dest.Row32(0)[2], 0xFF000010u);  // source (0, 1)
  EXPECT_EQ(dest.Row32(0)[1], 0u);
  EXPECT_EQ(dest.Row32(1)[2], 0u);
}

TEST(Canvas, DrawHonoursTheClipRegion) {
  TBitmap dest, src;
  dest.SetSize(4, 4);
  Fill(src, 4, 4, 0x100);
  TRegion clip;
  clip.SetEllipse(0, 0, 4, 4);
  dest.Canvas().SelectClipRegion(&clip);
  dest.Canvas().Draw(0, 0, src);
  EXPECT_EQ(dest.Row32(0)[0], 0u);      // corner outside the disc
  EXPECT_EQ(dest.Row32(0)[1], 0x101u);  // inside
  EXPECT_EQ(dest.Row32(1)[0], 0x110u);
  // Null removes the clip, so the second draw also reaches the corner.
  dest.Canvas().SelectClipRegion(nullptr);
  dest.Canvas().Draw(0, 0, src);
  EXPECT_EQ(dest.Row32(0)[0], 0x100u);
}

TEST(Canvas, CopyRectScalesByNearestPixel) {
  TBitmap dest, src;
  dest.SetSize(4, 2);
  Fill(src, 2, 1, 0);
  dest.Canvas().CopyRect({0, 0, 4, 2}, src.Canvas(), {0, 0, 2, 1});
  EXPECT_EQ(dest.Row32(0)[0], 0u);
  EXPECT_EQ(dest.Row32(0)[1], 0u);
  EXPECT_EQ(dest.Row32(0)[2], 1u);
  EXPECT_EQ(dest.Row32(1)[3], 1u);
}

TEST(Canvas, CopyRectOfEqualSizesIsAPlainCopyWithinTheClip) {
  TBitmap dest, src;
  dest.SetSize(4, 4);
  Fill(src, 4, 4, 0x1000);
  TRegion clip;
  const TPoint tri[] = {{0, 0}, {4, 0}, {0, 4}};
  // The triangle covers columns 0 to 2 of row 0 and columns 0 and 1 of row 1.
  clip.SetPolygon(tri, 3);
  dest.Canvas().SelectClipRegion(&clip);
  dest.Canvas().CopyRect({1, 0, 4, 2}, src.Canvas(), {1, 0, 4, 2});
  EXPECT_EQ(dest.Row32(0)[1], 0x1001u);
  EXPECT_EQ(dest.Row32(0)[3], 0u);  // outside the triangle
  EXPECT_EQ(dest.Row32(1)[1], 0x1011u);
  EXPECT_EQ(dest.Row32(1)[2], 0u);
}

TEST(Canvas, PolygonOutlineIsTheBresenhamLineOfEachEdge) {
  TBitmap b;
  b.SetSize(5, 5);
  TCanvas& c = b.Canvas();
  c.Brush.Style = TBrushStyle::bsClear;
  c.Pen.Color = RGB(255, 0, 0);
  // The closing edge from the last point to the first is drawn too. The outline includes row 3 and
  // column 3, giving a ring of 8 pixels around an untouched centre.
  const TPoint square[] = {{1, 1}, {3, 1}, {3, 3}, {1, 3}};
  c.Polygon(square, 4);
  int drawn = 0;
  for (int y = 0; y < 5; ++y) {
    for (int x = 0; x < 5; ++x) {
      const bool edge =
          (x == 1 || x == 3 || y == 1 || y == 3) && x >= 1 && x <= 3 && y >= 1 && y <= 3;
      EXPECT_EQ(b.Row32(y)[x], edge ? 0x00FF0000u : 0u) << x << "," << y;
      drawn += edge;
    }
  }
  EXPECT_EQ(drawn, 8);
}

TEST(Canvas, PolygonWithSolidBrushFillsItsRegion) {
  TBitmap b;
  b.SetSize(4, 4);
  TCanvas& c = b.Canvas();
  c.Brush.Color = RGB(0, 0, 255);
  // Without this the outline would colour (2, 2), which the fill leaves out.
  c.Pen.Style = TPenStyle::psClear;
  const TPoint square[] = {{0, 0}, {2, 0}, {2, 2}, {0, 2}};
  c.Polygon(square, 4);
  EXPECT_EQ(b.Row32(1)[1], 0x000000FFu);
  EXPECT_EQ(b.Row32(2)[2], 0u);
}

}  // namespace
