// The Fire renderer's pixel work on the engine's threads: the rows of a frame are shared out in
// bands, and every operation here writes only the rows of the band it is given. Each row's bytes
// come from that row's work alone, so a frame is the same whatever the cut.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <vector>

#include "imaging/blend_rows.h"
#include "platform/graphics/bitmap.h"
#include "platform/graphics/region.h"
#include "platform/graphics/types.h"
#include "platform/rtl/parallel.h"

namespace framerows {

// Rows a thread works on at a time: a few rows of even a 4096-pixel-wide frame stay within the
// second-level cache, so a pass that draws them and then lays the flame over them reads them
// back from there.
constexpr int32_t kCacheRows = 8;
// The fewest rows worth handing to a thread of their own.
constexpr int32_t kMinThreadRows = 16;

// Calls body(first, last) for runs of at most kCacheRows rows of [0, rows), on the engine's
// threads.
template <class Body>
void ForEachRowRun(int32_t rows, const Body& body) {
  rtl::ParallelFor(rows, kMinThreadRows, [&](int32_t begin, int32_t end) {
    for (int32_t first = begin; first < end; first += kCacheRows) {
      body(first, std::min(first + kCacheRows, end));
    }
  });
}

// Draws `from` onto `to` at (0, 0) through the region, in rows first .. last - 1 only: the
// clip-drawing of a canvas, for one band.
inline void CopySpans(const TRegion& region, const TBitmap& from, TBitmap& to, int32_t first,
                      int32_t last) {
  const std::vector<TRegion::Span>& spans = region.Spans();
  const int32_t cols = std::min(from.Width(), to.Width());
  last = std::min({last, from.Height(), to.Height()});
  auto it = std::lower_bound(spans.begin(), spans.end(), std::max(first, 0),
                             [](const TRegion::Span& s, int32_t y) { return s.y < y; });
  for (; it != spans.end() && it->y < last; ++it) {
    const int32_t x0 = std::max(it->x0, 0), x1 = std::min(it->x1, cols);
    if (x0 < x1) std::memcpy(to.Row32(it->y) + x0, from.Row32(it->y) + x0, size_t(x1 - x0) * 4);
  }
}

// Copies the rectangle (right and bottom exclusive) from `from` to the same place of `to`, in
// rows first .. last - 1 only.
inline void CopyArea(const TRect& area, const TBitmap& from, TBitmap& to, int32_t first,
                     int32_t last) {
  const int32_t x0 = std::max(area.left, 0);
  const int32_t x1 = std::min({area.right, from.Width(), to.Width()});
  const int32_t y0 = std::max({area.top, first, 0});
  const int32_t y1 = std::min({area.bottom, last, from.Height(), to.Height()});
  if (x0 >= x1) return;
  for (int32_t y = y0; y < y1; ++y) {
    std::memcpy(to.Row32(y) + x0, from.Row32(y) + x0, size_t(x1 - x0) * 4);
  }
}

// Copies rows first .. last - 1 of `from` onto `to` (both the same size).
inline void CopyRows(const TBitmap& from, TBitmap& to, int32_t first, int32_t last) {
  const int32_t cols = std::min(from.Width(), to.Width());
  last = std::min({last, from.Height(), to.Height()});
  for (int32_t y = std::max(first, 0); y < last; ++y) {
    std::memcpy(to.Row32(y), from.Row32(y), size_t(cols) * 4);
  }
}

// The stamp, 32-bit, with its top-left corner at each of the points in order, alpha-blended onto
// `to` (32-bit) as bmp::DrawAlpha does, in rows first .. last - 1 only.
inline void StampRows(const TBitmap& stamp, const std::vector<TPoint>& corners, TBitmap& to,
                      int32_t first, int32_t last) {
  const int32_t sw = stamp.Width(), sh = stamp.Height();
  const int32_t rows_from = std::max(first, 0), rows_to = std::min(last, to.Height());
  for (const TPoint& at : corners) {
    const int32_t sx0 = std::max(0, -at.x), sx1 = std::min(sw - 1, to.Width() - at.x - 1);
    const int32_t sy0 = std::max({0, -at.y, rows_from - at.y});
    const int32_t sy1 = std::min({sh - 1, to.Height() - at.y - 1, rows_to - 1 - at.y});
    if (sx0 > sx1) continue;
    for (int32_t sy = sy0; sy <= sy1; ++sy) {
      const uint32_t* in = stamp.Row32(sy);
      uint32_t* out = to.Row32(sy + at.y) + at.x;
      blend::DrawAlphaRow(in + sx0, out + sx0, sx1 - sx0 + 1);
    }
  }
}

}  // namespace framerows
