// The pixels of a straight line from a to b, both ends included, in Bresenham's order: the
// canvas's pen and any code that must lay the same pixels (a band of an outline) walk it alike.
#pragma once

#include <cstdint>
#include <cstdlib>

#include "platform/graphics/types.h"

template <class Plot>
void WalkLine(TPoint a, TPoint b, Plot&& plot) {
  int64_t x = a.x, y = a.y;
  const int64_t dx = std::llabs(int64_t(b.x) - a.x), dy = -std::llabs(int64_t(b.y) - a.y);
  const int64_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
  int64_t err = dx + dy;
  for (;;) {
    plot(x, y);
    if (x == b.x && y == b.y) break;
    const int64_t e2 = 2 * err;
    if (e2 >= dy) {
      err += dy;
      x += sx;
    }
    if (e2 <= dx) {
      err += dx;
      y += sy;
    }
  }
}
