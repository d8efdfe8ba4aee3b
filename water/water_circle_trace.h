// The walk along a circle of "Circles": where the drop image is painted on a circle's rim.
#pragma once

#include <cmath>
#include <cstdint>
#include <cstdlib>

namespace water {

// Walks the quarter circle of radius r from (0, r) to (r, 0), one pixel at a time, choosing the
// neighbour whose distance from the centre is nearest r, and calls plot(x, y) at the start and
// at every sixteenth step (x, y are offsets from the centre, y growing upward). A point that
// lies a pixel or more off the circle is skipped. For r from 1 to 11 the walk is shorter than 16
// steps, so only the start is plotted.
template <class Plot>
void TraceQuarterCircle(int32_t r, Plot plot) {
  if (r < 0) return;
  const double radius = r;
  auto plot_if_on_circle = [&](int32_t x, int32_t y) {
    if (std::fabs(std::sqrt(double(x) * x + double(y) * y) - radius) < 1) plot(x, y);
  };
  int32_t x = 0, y = r, n = 0;
  plot_if_on_circle(x, y);
  do {
    const double e = std::sqrt(double(x + 1) * (x + 1) + double(y - 1) * (y - 1)) - radius;
    ++n;
    const bool plotted_step = n % 16 == 0;
    if (std::fabs(e) < 0.5) {
      ++x;
      --y;
      // A diagonal step plots the row it left.
      if (plotted_step) plot_if_on_circle(x, y + 1);
    } else if (e > 0) {
      --y;
      if (plotted_step) plot_if_on_circle(x, y);
    } else {
      ++x;
      if (plotted_step) plot_if_on_circle(x, y);
    }
  } while (x < r || y > 0);
}

// The four mirror images of a traced point around the centre (cx, cy), in painting order:
// upper right, upper left, lower left, lower right (rows grow downward).
template <class Paint>
void PaintSymmetric(int32_t cx, int32_t cy, int32_t x, int32_t y, Paint paint) {
  paint(cx + x, cy - y);
  paint(cx - x, cy - y);
  paint(cx - x, cy + y);
  paint(cx + x, cy + y);
}

}  // namespace water
