// Text on a canvas, as the flame's text seed uses it: measuring, wrapping, centring, clipping,
// and the pixel values written into 8-bit and 32-bit bitmaps.
#include <gtest/gtest.h>

#include <set>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace {

struct InkBox {
  int left = INT32_MAX, top = INT32_MAX, right = -1, bottom = -1;  // inclusive
  bool Empty() const { return right < 0; }
};

// Pixels of a 32-bit bitmap that differ from `background`.
InkBox Ink(const TBitmap& b, uint32_t background) {
  InkBox box;
  for (int32_t y = 0; y < b.Height(); ++y) {
    for (int32_t x = 0; x < b.Width(); ++x) {
      if (b.Row32(y)[x] == background) continue;
      box.left = std::min(box.left, x), box.right = std::max(box.right, x);
      box.top = std::min(box.top, y), box.bottom = std::max(box.bottom, y);
    }
  }
  return box;
}

void Fill(TBitmap& b, uint32_t pixel) {
  for (int32_t y = 0; y < b.Height(); ++y) std::fill(b.Row32(y), b.Row32(y) + b.Width(), pixel);
}

TEST(DrawText, ThirtyTwoBitPixelsTakeTheFontColourOrStayAsTheyWere) {
  TBitmap b;
  b.SetSize(160, 50);
  Fill(b, 0x55102030u);
  TCanvas& c = b.Canvas();
  c.Font.Name = "no such family anywhere";  // falls back to a sans font
  c.Font.Size = 20;
  c.Font.Color = RGB(250, 128, 7);
  c.TransparentBackground = true;
  TRect r{0, 0, 160, 50};
  const int32_t height = c.DrawText("Hello", r, 0);
  EXPECT_GT(height, 0);
  std::set<uint32_t> values;
  for (int32_t y = 0; y < 50; ++y) values.insert(b.Row32(y), b.Row32(y) + 160);
  EXPECT_EQ(values, (std::set<uint32_t>{0x55102030u, 0x00FA8007u}));
}

TEST(DrawText, EightBitCellsTakeTheNearestPaletteIndexHighestOnTies) {
  TBitmap b;
  b.SetPixelFormat(TPixelFormat::pf8bit);
  b.SetSize(120, 40);
  TPalette palette{};
  palette[3] = RGB(200, 0, 0);
  palette[7] = RGB(200, 0, 0);  // as near as entry 3: the higher index wins
  palette[9] = RGB(190, 0, 0);
  b.SetPalette(palette);
  TCanvas& c = b.Canvas();
  c.Font.Size = 18;
  c.Font.Color = RGB(201, 0, 0);
  c.TransparentBackground = true;
  TRect r{0, 0, 120, 40};
  c.DrawText("Tie", r, 0);
  std::set<int> values;
  for (int32_t y = 0; y < 40; ++y) values.insert(b.ScanLine(y), b.ScanLine(y) + 120);
  EXPECT_EQ(values, (std::set<int>{0, 7}));
}

TEST(DrawText, MeasuresWithoutDrawingAndWrapsAtWords) {
  TBitmap b;
  b.SetSize(400, 300);
  Fill(b, 0);
  TCanvas& c = b.Canvas();
  c.Font.Size = 12;
  c.Font.Color = RGB(255, 255, 255);
  c.TransparentBackground = true;
  TRect one{10, 20, 400, 0};
  const int32_t line = c.DrawText("one line", one, DT_CALCRECT);
  EXPECT_EQ(one.bottom, 20 + line);
  // 12 points at 96 dpi are 16 pixels; a line also holds the ascent and descent.
  EXPECT_GE(line, 16);
  EXPECT_LE(line, 24);
  TRect narrow{0, 0, 60, 0};
  const int32_t wrapped =
      c.DrawText("several short words in a row", narrow, DT_CALCRECT | DT_WORDBREAK);
  EXPECT_GE(wrapped, 3 * line);
  EXPECT_EQ(wrapped % line, 0);
  TRect unwrapped{0, 0, 60, 0};
  EXPECT_EQ(c.DrawText("several short words in a row", unwrapped, DT_CALCRECT), line);
  EXPECT_EQ(c.DrawText("two\nlines", unwrapped, DT_CALCRECT), 2 * line);
  EXPECT_TRUE(Ink(b, 0).Empty());  // measuring draws nothing
  // A size twice as large gives lines about twice as high.
  c.Font.Size = 24;
  TRect big{0, 0, 400, 0};
  EXPECT_NEAR(c.DrawText("one line", big, DT_CALCRECT), 2 * line, 2);
}

TEST(DrawText, CentresEachLineAndClipsToTheRectangleAndRegion) {
  TBitmap b;
  b.SetSize(200, 60);
  Fill(b, 0);
  TCanvas& c = b.Canvas();
  c.Font.Size = 16;
  c.Font.Color = RGB(255, 255, 255);
  c.TransparentBackground = true;
  TRect r{0, 0, 200, 60};
  c.DrawText("Mid", r, DT_CENTER);
  const InkBox centred = Ink(b, 0);
  ASSERT_FALSE(centred.Empty());
  EXPECT_NEAR(centred.left, 199 - centred.right, 3);

  Fill(b, 0);
  TRect clipped{0, 0, 100, 60};
  c.DrawText("WWWWWWWWWWWWWW", clipped, 0);
  EXPECT_LT(Ink(b, 0).right, 100);

  Fill(b, 0);
  TRegion half;
  const TPoint square[4] = {{0, 0}, {200, 0}, {200, 12}, {0, 12}};
  half.SetPolygon(square, 4);
  c.SelectClipRegion(&half);
  c.DrawText("Tall", r, 0);
  c.SelectClipRegion(nullptr);
  const InkBox top = Ink(b, 0);
  ASSERT_FALSE(top.Empty());
  EXPECT_LT(top.bottom, 12);
}

TEST(DrawText, OpaqueBackgroundFillsTheLineWithTheBrush) {
  TBitmap b;
  b.SetSize(100, 40);
  Fill(b, 0);
  TCanvas& c = b.Canvas();
  c.Font.Size = 12;
  c.Font.Color = RGB(255, 255, 255);
  c.Brush.Color = RGB(0, 0, 255);
  c.TransparentBackground = false;
  TRect r{0, 0, 100, 40};
  const int32_t height = c.DrawText("ab", r, 0);
  EXPECT_EQ(b.Row32(height - 1)[1], 0x000000FFu);  // blue, in the line's box
  EXPECT_EQ(b.Row32(height)[1], 0u);               // below the line: untouched
  EXPECT_EQ(b.Row32(1)[99], 0u);                   // right of the text: untouched
}

}  // namespace
