#include "imaging/shaded_line.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <limits>

#include "imaging/bmp.h"
#include "imaging/color_alpha.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace {

// The colours across the band: entry radius + i, for i from -radius to radius, is the pen colour
// adjusted by (brightness * i div radius, contrast * i div radius). Entry 0 is the most darkened
// for a positive brightness, entry radius the pen colour, entry 2 * radius the most brightened.
// Every real pen fits the table built once per call; a pen wider than that computes each entry
// when asked, so that no pen width can make the call allocate.
class ShadeTable {
 public:
  ShadeTable(uint32_t pen, int32_t radius, int32_t brightness, int32_t contrast)
      : pen_(pen), radius_(radius), brightness_(brightness), contrast_(contrast) {
    stored_ = radius <= kStoredRadius;
    if (!stored_) return;
    for (int32_t k = 0; k <= 2 * radius; ++k) table_[size_t(k)] = Compute(k);
  }

  uint32_t operator[](int64_t k) const { return stored_ ? table_[size_t(k)] : Compute(k); }

 private:
  static constexpr int32_t kStoredRadius = 32;

  uint32_t Compute(int64_t k) const {
    const int64_t i = k - radius_;
    TColorAlpha shade;
    shade.Color = pen_;
    // |i| <= radius, so both quotients lie within the adjustments themselves.
    shade.ApplyBrightnessContrast(int32_t(brightness_ * i / radius_),
                                  int32_t(contrast_ * i / radius_));
    return shade.Color;
  }

  uint32_t pen_;
  int32_t radius_, brightness_, contrast_;
  bool stored_ = false;
  std::array<uint32_t, 2 * kStoredRadius + 1> table_{};
};

// Pixel access in 64-bit coordinates (the band of a wide pen can reach past the 32-bit range);
// positions outside the bitmap read 0 and are not written. Only the rows top .. bottom - 1 are
// drawn: the others are skipped, as if they lay outside.
class Pixels {
 public:
  Pixels(TBitmap& bitmap, int64_t top, int64_t bottom)
      : bitmap_(bitmap), top_(top), bottom_(bottom) {}

  // Whether any of the rows y0 .. y1 is drawn.
  bool AnyRow(int64_t y0, int64_t y1) const { return y1 >= top_ && y0 < bottom_; }

  uint32_t Get(int64_t x, int64_t y) const {
    return InRange(x, y) ? bmp::GetPixel(bitmap_, int32_t(x), int32_t(y)) : 0;
  }
  void Set(int64_t x, int64_t y, uint32_t color) {
    if (InRows(y) && InRange(x, y)) bmp::SetPixel(bitmap_, int32_t(x), int32_t(y), color);
  }
  // The edge pixel mixed with `shade`: shade weight a (0..255), the pixel 256 - a, alpha 0.
  void BlendEdge(int64_t x, int64_t y, int64_t a, uint32_t shade) {
    if (!InRows(y)) return;
    TColorAlpha mix;
    mix.Color = Get(x, y);
    mix.SetAlpha(int32_t(a));
    Set(x, y, mix.Blend(shade));
  }

 private:
  static bool InRange(int64_t x, int64_t y) {
    constexpr int64_t lo = std::numeric_limits<int32_t>::min();
    constexpr int64_t hi = std::numeric_limits<int32_t>::max();
    return x >= lo && x <= hi && y >= lo && y <= hi;
  }
  bool InRows(int64_t y) const { return y >= top_ && y < bottom_; }
  TBitmap& bitmap_;
  int64_t top_, bottom_;
};

// The dash counter: grows by one at every step along the main axis, drawn or not. With a pen
// that is not solid, the steps where (counter div period) is odd are gaps. The style is read at
// every step.
class Dashes {
 public:
  Dashes(const TPen& pen, int32_t period) : pen_(pen), period_(period) {}
  bool NextStepDrawn() {
    ++counter_;
    return pen_.Style == TPenStyle::psSolid || (counter_ / period_) % 2 == 0;
  }

 private:
  const TPen& pen_;
  int64_t counter_ = 0;
  int64_t period_;
};

// One call's line: end points ordered left to right, the drawing radius h and the shades.
struct Line {
  int64_t x1, y1, x2, y2;
  int64_t dx, dy;
  int64_t h;
  const ShadeTable& shades;
  const TPen& pen;
  Pixels& pixels;
};

void DrawHorizontal(const Line& l) {
  Dashes dashes(l.pen, 10);
  for (int64_t x = l.x1; x <= l.x2; ++x) {
    if (!dashes.NextStepDrawn() || !l.pixels.AnyRow(l.y1 - l.h, l.y1 + l.h)) continue;
    for (int64_t j = -l.h; j <= l.h; ++j) l.pixels.Set(x, l.y1 + j, l.shades[l.h + j]);
  }
}

void DrawVertical(const Line& l) {
  Dashes dashes(l.pen, 10);
  const int64_t top = std::min(l.y1, l.y2), bottom = std::max(l.y1, l.y2);
  for (int64_t y = top; y <= bottom; ++y) {
    if (!dashes.NextStepDrawn() || !l.pixels.AnyRow(y, y)) continue;
    for (int64_t j = -l.h; j <= l.h; ++j) l.pixels.Set(l.x1 + j, y, l.shades[l.h + j]);
  }
}

// Two pixels per row of the band, laid across the 45-degree line; the band is narrowed by the
// constant 1.414 so that it keeps about the width of the straight cases.
void DrawDiagonal(const Line& l) {
  Dashes dashes(l.pen, 8);
  const int64_t s = l.y1 < l.y2 ? 1 : -1;
  const int64_t k = int64_t(double(l.h) / 1.414);
  int64_t y = l.y1;
  for (int64_t x = l.x1; x <= l.x2; ++x, y += s) {
    if (!dashes.NextStepDrawn() || !l.pixels.AnyRow(y - k, y + k)) continue;
    for (int64_t j = -k; j <= k; ++j) {
      const int64_t px = s > 0 ? x - j : x + j;
      const uint32_t shade = l.shades[l.h - j];
      l.pixels.Set(px, y + j, shade);
      l.pixels.Set(px + 1, y + j, shade);
    }
  }
}

// Bresenham along x; the pixels below and above the band take the darkest and brightest shade,
// blended by how far the true line has moved toward the next row.
void DrawShallow(const Line& l) {
  Dashes dashes(l.pen, 10);
  const int64_t s = l.y1 < l.y2 ? 1 : -1;
  const uint32_t dark = l.shades[0], bright = l.shades[2 * l.h];
  int64_t err = 0, y = l.y1;
  for (int64_t x = l.x1; x <= l.x2; ++x) {
    if (dashes.NextStepDrawn() && l.pixels.AnyRow(y - l.h, y + l.h)) {
      const int64_t a = err * 255 / l.dx;
      l.pixels.BlendEdge(x, y + l.h, s < 0 ? 255 - a : a, dark);
      for (int64_t j = l.h - 1; j >= -(l.h - 1); --j) l.pixels.Set(x, y + j, l.shades[l.h - j]);
      l.pixels.BlendEdge(x, y - l.h, s > 0 ? 255 - a : a, bright);
    }
    err += l.dy;
    if (err >= l.dx) {
      err -= l.dx;
      y += s;
    }
  }
}

// Bresenham along y (up or down), x always growing; the brightened side is the left of the
// direction of travel, so it swaps with the vertical direction.
void DrawSteep(const Line& l) {
  Dashes dashes(l.pen, 10);
  const int64_t s = l.y1 < l.y2 ? 1 : -1;
  const uint32_t dark = l.shades[0], bright = l.shades[2 * l.h];
  const uint32_t right_edge = s < 0 ? dark : bright, left_edge = s < 0 ? bright : dark;
  int64_t err = 0, x = l.x1, y = l.y1;
  for (int64_t step = 0; step <= l.dy; ++step) {
    if (dashes.NextStepDrawn() && l.pixels.AnyRow(y, y)) {
      const int64_t a = err * 255 / l.dy;
      l.pixels.BlendEdge(x + l.h, y, a, right_edge);
      for (int64_t j = l.h - 1; j >= -(l.h - 1); --j) {
        l.pixels.Set(x + j, y, l.shades[s < 0 ? l.h - j : l.h + j]);
      }
      l.pixels.BlendEdge(x - l.h, y, 255 - a, left_edge);
    }
    y += s;
    err += l.dx;
    if (err >= l.dy) {
      err -= l.dy;
      x += 1;
    }
  }
}

}  // namespace

void DrawShadedLine(TBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t brightness, int32_t contrast) {
  DrawShadedLineInRows(bitmap, x1, y1, x2, y2, brightness, contrast,
                       std::numeric_limits<int32_t>::min(), std::numeric_limits<int32_t>::max());
}

void DrawShadedLineInRows(TBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t brightness, int32_t contrast, int32_t top, int32_t bottom) {
  const TPen& pen = bitmap.Canvas().Pen;
  // The table always has a radius of at least 1; a pen of width 0 draws a single pixel with the
  // table's first entry.
  const int32_t radius = std::max(1, pen.Width / 2);
  const int64_t h = pen.Width == 0 ? 0 : radius;
  const ShadeTable shades(pen.Color, radius, brightness, contrast);
  Pixels pixels(bitmap, top, bottom);

  if (x1 > x2) {
    std::swap(x1, x2);
    std::swap(y1, y2);
  }
  const int64_t dx = std::llabs(int64_t(x1) - x2), dy = std::llabs(int64_t(y1) - y2);
  const Line line{x1, y1, x2, y2, dx, dy, h, shades, pen, pixels};
  if (dy == 0) {
    DrawHorizontal(line);
  } else if (dx == 0) {
    DrawVertical(line);
  } else if (dx == dy) {
    DrawDiagonal(line);
  } else if (dx > dy) {
    DrawShallow(line);
  } else {
    DrawSteep(line);
  }
}
