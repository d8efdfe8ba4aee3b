#include "imaging/shaded_line.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "imaging/bmp.h"
#include "platform/graphics/canvas.h"

namespace {

constexpr uint32_t Grey(uint32_t v, uint32_t fourth = 0) {
  return fourth << 24 | v << 16 | v << 8 | v;
}

// The crack's pen: grey 100; with brightness 80 and contrast 5 a 5-pixel band runs through the
// greys 20, 60, 100, 140, 180 (a 3-pixel band through 20, 100, 180).
constexpr int32_t kBrightness = 80, kContrast = 5;

void Fill(TBitmap& b, int w, int h, uint32_t pixel) {
  b.SetPixelFormat(TPixelFormat::pf32bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.Row32(y)[x] = pixel;
  }
}

void SetPen(TBitmap& b, int32_t width, TPenStyle style = TPenStyle::psSolid) {
  b.Canvas().Pen.Color = RGB(100, 100, 100);
  b.Canvas().Pen.Width = width;
  b.Canvas().Pen.Style = style;
}

// The bitmap as a map: '.' for a pixel that still holds `background`, a digit d for the grey of
// shade d of the 5-pixel band, '?' for anything else.
std::vector<std::string> Map(const TBitmap& b, uint32_t background) {
  const uint32_t shades[5] = {20, 60, 100, 140, 180};
  std::vector<std::string> rows;
  for (int y = 0; y < b.Height(); ++y) {
    std::string row;
    for (int x = 0; x < b.Width(); ++x) {
      const uint32_t p = b.Row32(y)[x];
      char c = p == background ? '.' : '?';
      for (int d = 0; d < 5; ++d) {
        if (p == Grey(shades[d])) c = char('0' + d);
      }
      row += c;
    }
    rows.push_back(row);
  }
  return rows;
}

TEST(ShadedLine, StraightLinesLayTheShadesAcrossTheBand) {
  TBitmap b;
  const uint32_t bg = Grey(7, 0x55);
  Fill(b, 7, 8, bg);
  SetPen(b, 5);
  // Horizontal: brightened below the line.
  DrawShadedLine(b, 4, 3, 2, 3, kBrightness, kContrast);
  EXPECT_EQ(Map(b, bg), (std::vector<std::string>{".......", "..000..", "..111..", "..222..",
                                                  "..333..", "..444..", ".......", "......."}));
  // Vertical, drawn upward: brightened to the right.
  Fill(b, 7, 5, bg);
  DrawShadedLine(b, 3, 3, 3, 1, kBrightness, kContrast);
  EXPECT_EQ(Map(b, bg),
            (std::vector<std::string>{".......", ".01234.", ".01234.", ".01234.", "......."}));
  // Equal end points take the horizontal case: one column of the band.
  Fill(b, 3, 7, bg);
  DrawShadedLine(b, 1, 3, 1, 3, kBrightness, kContrast);
  EXPECT_EQ(Map(b, bg),
            (std::vector<std::string>{"...", ".0.", ".1.", ".2.", ".3.", ".4.", "..."}));
}

TEST(ShadedLine, DiagonalLinesUseTwoPixelsPerBandRowAndANarrowerBand) {
  // Width 5: drawing radius 2, diagonal half-band Trunc(2 / 1.414) = 1; brightened on the left
  // of the direction of travel.
  TBitmap b;
  const uint32_t bg = Grey(7);
  Fill(b, 8, 7, bg);
  SetPen(b, 5);
  DrawShadedLine(b, 2, 2, 4, 4, kBrightness, kContrast);
  EXPECT_EQ(Map(b, bg), (std::vector<std::string>{"........", "...33...", "..2233..", ".112233.",
                                                  "..1122..", "...11...", "........"}));
  Fill(b, 8, 7, bg);
  DrawShadedLine(b, 4, 2, 2, 4, kBrightness, kContrast);  // reordered: runs up and right
  EXPECT_EQ(Map(b, bg), (std::vector<std::string>{"........", "...33...", "..3322..", ".332211.",
                                                  "..2211..", "...11...", "........"}));
}

struct EdgeCase {
  const char* name;
  int x1, y1, x2, y2;
  int width;
  std::vector<std::tuple<int, int, uint32_t>> pixels;  // x, y, expected pixel
};

// Background grey 200 with a fourth byte: edge pixels come out as
// (a * shade + (256 - a) * 200) >> 8 with the fourth byte 0, even at weight 0.
TEST(ShadedLine, EdgePixelsAreBlendedBySubPixelPosition) {
  const uint32_t bg = Grey(200, 0x7F);
  const std::vector<EdgeCase> cases = {
      {"shallow downward, width 1 (shades 20, 100, 180)",
       0,
       2,
       4,
       3,
       1,
       {// x = 0, err 0: the lower edge has weight 0, the upper edge 255.
        {0, 3, Grey(200)},
        {0, 2, Grey(100)},
        {0, 1, Grey(180)},
        // err 1 of 4: a = 63 below, 192 above.
        {1, 3, Grey(155)},
        {1, 2, Grey(100)},
        {1, 1, Grey(185)},
        {2, 3, Grey(110)},
        {2, 1, Grey(190)},  // err 2: a = 127
        {3, 3, Grey(65)},
        {3, 1, Grey(195)},  // err 3: a = 191
                            // The line has stepped down a row; err is 0 again.
        {4, 4, Grey(200)},
        {4, 3, Grey(100)},
        {4, 2, Grey(180)}}},
      {"steep downward, width 1: brightened on the right",
       2,
       0,
       3,
       3,
       1,
       {{3, 0, Grey(200)},
        {2, 0, Grey(100)},
        {1, 0, Grey(20)},  // err 0
        {3, 1, Grey(193)},
        {1, 1, Grey(80)},  // err 1 of 3: a = 85
        {3, 2, Grey(186)},
        {1, 2, Grey(140)},  // err 2: a = 170
        {4, 3, Grey(200)},
        {3, 3, Grey(100)},
        {2, 3, Grey(20)}}},
      {"steep upward, width 1: brightened on the left",
       2,
       3,
       3,
       0,
       1,
       {{3, 3, Grey(200)},
        {2, 3, Grey(100)},
        {1, 3, Grey(180)},
        {3, 2, Grey(140)},
        {1, 2, Grey(186)}}},
      {"shallow, width 0: one pixel blended twice with the darkest shade",
       0,
       0,
       4,
       1,
       0,
       {{0, 0, Grey(20)}, {0, 1, bg}, {1, 0, Grey(53)}}},
  };
  for (const EdgeCase& c : cases) {
    SCOPED_TRACE(c.name);
    TBitmap b;
    Fill(b, 6, 6, bg);
    SetPen(b, c.width);
    DrawShadedLine(b, c.x1, c.y1, c.x2, c.y2, kBrightness, kContrast);
    for (const auto& [x, y, expected] : c.pixels) {
      EXPECT_EQ(b.Row32(y)[x], expected) << "at " << x << ", " << y;
    }
  }
}

TEST(ShadedLine, BandThicknessFollowsThePenWidth) {
  const struct {
    int width, rows;
  } cases[] = {{0, 1}, {1, 3}, {2, 3}, {3, 3}, {4, 5}, {5, 5}, {7, 7}};
  for (const auto& c : cases) {
    TBitmap b;
    Fill(b, 3, 11, 0);
    SetPen(b, c.width);
    DrawShadedLine(b, 1, 5, 1, 5, kBrightness, kContrast);
    int touched = 0;
    for (int y = 0; y < 11; ++y) touched += b.Row32(y)[1] != 0;
    EXPECT_EQ(touched, c.rows) << "width " << c.width;
  }
}

TEST(ShadedLine, DashedPensLeaveGapsByTheStepCounter) {
  // Counters 1-9 drawn, 10-19 skipped, 20-29 drawn, 30 on skipped; diagonals switch every 8.
  TBitmap b;
  Fill(b, 40, 3, 0);
  SetPen(b, 1, TPenStyle::psDash);
  DrawShadedLine(b, 0, 1, 30, 1, kBrightness, kContrast);
  std::string drawn;
  for (int x = 0; x < 40; ++x) drawn += b.Row32(1)[x] ? '#' : '.';
  EXPECT_EQ(drawn, "#########..........##########...........");

  Fill(b, 40, 40, 0);
  DrawShadedLine(b, 0, 0, 30, 30, kBrightness, kContrast);
  std::string diagonal;
  for (int x = 0; x < 31; ++x) diagonal += b.Row32(x)[x] ? '#' : '.';
  EXPECT_EQ(diagonal, "#######........########........");
}

// A dashed line is the solid line with some steps left out: the Bresenham state advances through
// the gaps.
TEST(ShadedLine, DashGapsKeepTheLineOnItsCourse) {
  const struct { int x1, y1, x2, y2; } lines[] = {{1, 3, 60, 20}, {2, 1, 21, 60}, {3, 60, 20, 2}};
  for (const auto& l : lines) {
    TBitmap solid, dashed;
    Fill(solid, 64, 64, Grey(200));
    Fill(dashed, 64, 64, Grey(200));
    SetPen(solid, 5);
    SetPen(dashed, 5, TPenStyle::psDot);
    DrawShadedLine(solid, l.x1, l.y1, l.x2, l.y2, kBrightness, kContrast);
    DrawShadedLine(dashed, l.x1, l.y1, l.x2, l.y2, kBrightness, kContrast);
    int drawn = 0, skipped = 0;
    for (int y = 0; y < 64; ++y) {
      for (int x = 0; x < 64; ++x) {
        const uint32_t d = dashed.Row32(y)[x];
        if (d == Grey(200)) {
          skipped += solid.Row32(y)[x] != Grey(200);
        } else {
          ++drawn;
          EXPECT_EQ(d, solid.Row32(y)[x]) << x << ", " << y;
        }
      }
    }
    EXPECT_GT(drawn, 0);
    EXPECT_GT(skipped, 0);
  }
}

// Clipping is only GetPixel reading 0 and SetPixel dropping outside pixels: what a line leaves
// inside a small bitmap equals the same block of a big bitmap holding the same line.
TEST(ShadedLine, LinesReachingPastTheEdgeDrawOnlyTheirInsidePixels) {
  const struct {
    int x1, y1, x2, y2;
  } lines[] = {{-6, 2, 12, 2}, {3, -5, 3, 14},  {-4, -4, 12, 12},  {-8, 1, 14, 7},
               {2, -9, 6, 15}, {12, 12, -3, 1}, {-20, -20, -2, -9}};
  for (const auto& l : lines) {
    constexpr int kOffset = 30;
    TBitmap small, big;
    Fill(small, 10, 10, Grey(200, 1));
    Fill(big, 70, 70, Grey(200, 1));
    SetPen(small, 5);
    SetPen(big, 5);
    DrawShadedLine(small, l.x1, l.y1, l.x2, l.y2, kBrightness, kContrast);
    DrawShadedLine(big, l.x1 + kOffset, l.y1 + kOffset, l.x2 + kOffset, l.y2 + kOffset, kBrightness,
                   kContrast);
    for (int y = 0; y < 10; ++y) {
      for (int x = 0; x < 10; ++x) {
        ASSERT_EQ(small.Row32(y)[x], big.Row32(y + kOffset)[x + kOffset])
            << "line " << l.x1 << "," << l.y1 << " - " << l.x2 << "," << l.y2 << " at " << x << ", "
            << y;
      }
    }
  }
}

TEST(ShadedLine, EndPointOrderDoesNotMatter) {
  TBitmap forward, backward;
  Fill(forward, 30, 30, Grey(90));
  Fill(backward, 30, 30, Grey(90));
  SetPen(forward, 5);
  SetPen(backward, 5);
  DrawShadedLine(forward, 3, 25, 27, 8, kBrightness, kContrast);
  DrawShadedLine(backward, 27, 8, 3, 25, kBrightness, kContrast);
  for (int y = 0; y < 30; ++y) {
    for (int x = 0; x < 30; ++x) ASSERT_EQ(forward.Row32(y)[x], backward.Row32(y)[x]);
  }
}

// Bands of rows drawing a run of lines, each band only its rows and all lines in order, give the
// bytes of the whole run; drawing one band leaves every other row as it was.
TEST(ShadedLine, LinesDrawnInBandsOfRowsGiveTheWholeLinesBytes) {
  struct Line {
    int x1, y1, x2, y2;
  };
  struct Run {
    const char* name;
    int32_t width;
    TPenStyle style;
    std::vector<Line> lines;
  };
  const Run runs[] = {
      {"straight", 5, TPenStyle::psSolid, {{2, 9, 35, 9}, {20, -3, 20, 40}}},
      {"diagonals", 5, TPenStyle::psSolid, {{1, 1, 30, 30}, {3, 31, 33, 1}}},
      {"shallow and steep",
       5,
       TPenStyle::psSolid,
       {{-4, 3, 44, 20}, {5, 30, 14, 2}, {9, 2, 16, 30}}},
      {"a crack of joined segments",
       5,
       TPenStyle::psSolid,
       {{0, 12, 8, 17}, {8, 17, 15, 6}, {15, 6, 27, 9}, {27, 9, 40, 25}}},
      {"dashed", 5, TPenStyle::psDash, {{0, 30, 40, 2}, {6, 0, 12, 32}}},
      {"wide", 9, TPenStyle::psSolid, {{3, 16, 38, 11}, {18, 2, 23, 31}}},
      {"thin", 1, TPenStyle::psSolid, {{3, 16, 38, 11}, {18, 2, 23, 31}}},
      {"a point", 0, TPenStyle::psSolid, {{7, 7, 7, 7}}},
  };
  constexpr int kW = 41, kH = 33;
  auto start = [](TBitmap& b, const Run& run) {
    b.SetPixelFormat(TPixelFormat::pf32bit);
    b.SetSize(kW, kH);
    for (int y = 0; y < kH; ++y) {
      for (int x = 0; x < kW; ++x) b.Row32(y)[x] = uint32_t(x * 2654435761u ^ y * 40503u) * 97u;
    }
    SetPen(b, run.width, run.style);
  };
  for (const Run& run : runs) {
    TBitmap whole;
    start(whole, run);
    for (const Line& l : run.lines) {
      DrawShadedLine(whole, l.x1, l.y1, l.x2, l.y2, kBrightness, kContrast);
    }
    for (const int rows : {1, 4, 7}) {
      SCOPED_TRACE(std::string(run.name) + ", bands of " + std::to_string(rows));
      TBitmap bands, one_band;
      start(bands, run);
      start(one_band, run);
      for (int top = 0; top < kH; top += rows) {
        for (const Line& l : run.lines) {
          DrawShadedLineInRows(bands, l.x1, l.y1, l.x2, l.y2, kBrightness, kContrast, top,
                               top + rows);
        }
      }
      constexpr int kTop = 12;
      for (const Line& l : run.lines) {
        DrawShadedLineInRows(one_band, l.x1, l.y1, l.x2, l.y2, kBrightness, kContrast, kTop,
                             kTop + rows);
      }
      TBitmap untouched;
      start(untouched, run);
      for (int y = 0; y < kH; ++y) {
        const TBitmap& expected = y >= kTop && y < kTop + rows ? whole : untouched;
        for (int x = 0; x < kW; ++x) {
          ASSERT_EQ(bands.Row32(y)[x], whole.Row32(y)[x]) << "bands, " << x << ", " << y;
          ASSERT_EQ(one_band.Row32(y)[x], expected.Row32(y)[x]) << "one band, " << x << ", " << y;
        }
      }
    }
  }
}

TEST(ShadedLine, APenOfAnyWidthIsSafe) {
  // Wider than any table the call keeps: the shades are computed as needed.
  TBitmap b;
  Fill(b, 8, 8, 0);
  SetPen(b, 1001);
  DrawShadedLine(b, 4, 4, 4, 4, kBrightness, kContrast);
  // Radius 500: the row of the line is the pen colour, the rows above and below are shades of
  // offset -/+ 1 (brightness 80 * 1 div 500 = 0, so grey 100 as well).
  EXPECT_EQ(b.Row32(4)[4], Grey(100));
  EXPECT_EQ(b.Row32(0)[4], Grey(100 - 80 * 4 / 500));
  EXPECT_EQ(b.Row32(7)[3], 0u);
}

}  // namespace
