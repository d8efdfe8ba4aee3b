/*
 * Copies, scales and outlines pixels for one band of rows of a 32-bit bitmap. The two clipped
 * copies hand their target rectangle to ForEachSpanInside, which trims the clip's spans to it and
 * to the bitmap, so they handle only runs known to lie inside dest and look after the source's
 * edges themselves. CopyRectClipped takes its source columns from NearestSteps when the width
 * changes. CopyBandRows and OutlineInBand use no clip and limit themselves by the top and bottom
 * of the rows given.
 */
#include "earth/earth_band_drawing.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/line_walk.h"

namespace {

// Calls f(y, x0, x1) for each run of the clip's spans inside left .. right - 1, top .. bottom - 1
// and the bitmap, as the canvas clips every call.
template <class F>
void ForEachSpanInside(const TRegion& clip, const TBitmap& dest, int64_t left, int64_t top,
                       int64_t right, int64_t bottom, F f) {
  left = std::max<int64_t>(left, 0);
  top = std::max<int64_t>(top, 0);
  right = std::min<int64_t>(right, dest.Width());
  bottom = std::min<int64_t>(bottom, dest.Height());
  if (left >= right || top >= bottom) return;
  const auto& spans = clip.Spans();
  // The binary search skips the spans above the rectangle; it and the early stop below rely on the
  // spans being in ascending y.
  auto it = std::lower_bound(spans.begin(), spans.end(), top,
                             [](const TRegion::Span& s, int64_t y) { return s.y < y; });
  for (; it != spans.end() && it->y < bottom; ++it) {
    const int32_t x0 = int32_t(std::max<int64_t>(it->x0, left));
    const int32_t x1 = int32_t(std::min<int64_t>(it->x1, right));
    if (x0 < x1) f(it->y, x0, x1);
  }
}

// Nearest-pixel sampling along a row: destination offset i takes source offset
// ((2i + 1) * s) div (2d), stepped without a division per pixel.
class NearestSteps {
 public:
  // Keeps the quotient and remainder of the division by 2d. For s = 10, d = 4 it starts at 1 rest
  // 2 and steps by 2 rest 4, giving offsets 1, 3, 6, 8. dest_length must be above zero.
  NearestSteps(int64_t source_length, int64_t dest_length)
      : twice_d_(2 * dest_length),
        step_(source_length / dest_length),
        step_rest_((2 * source_length) % twice_d_),
        s_(source_length) {}

  // Starts at destination offset i.
  void Start(int64_t i) {
    const int64_t n = (2 * i + 1) * s_;
    offset_ = n / twice_d_;
    rest_ = n % twice_d_;
  }
  int64_t Offset() const { return offset_; }
  void Next() {
    offset_ += step_;
    rest_ += step_rest_;
    // Both rests are below 2d, so their sum holds at most one carry.
    if (rest_ >= twice_d_) {
      rest_ -= twice_d_;
      ++offset_;
    }
  }

 private:
  int64_t twice_d_, step_, step_rest_, s_;
  int64_t offset_ = 0, rest_ = 0;
};

}  // namespace

void CopyBandRows(TBitmap& dest, const TBitmap& source, const TRect& rows) {
  if (source.Empty() || dest.Empty()) return;
  const int32_t width = std::min(dest.Width(), source.Width());
  const int32_t top = std::max(rows.top, 0);
  const int32_t bottom = std::min({rows.bottom, dest.Height(), source.Height()});
  for (int32_t y = top; y < bottom; ++y) {
    std::memcpy(dest.Row32(y), source.Row32(y), size_t(width) * 4);
  }
}

void DrawClipped(TBitmap& dest, const TBitmap& source, TPoint offset, const TRegion& clip) {
  if (source.Empty()) return;
  const int64_t x = offset.x, y = offset.y;
  ForEachSpanInside(clip, dest, x, y, x + source.Width(), y + source.Height(),
                    [&](int32_t row, int32_t x0, int32_t x1) {
                      // x0 is never left of x, so the source column cannot be negative: with x =
                      // -5, column 0 of dest reads column 5.
                      std::memcpy(dest.Row32(row) + x0, source.Row32(int32_t(row - y)) + (x0 - x),
                                  size_t(x1 - x0) * 4);
                    });
}

void CopyRectClipped(TBitmap& dest, const TRect& dest_rect, const TBitmap& source,
                     const TRect& src_rect, const TRegion& clip, int32_t* columns) {
  const int64_t dw = dest_rect.Width(), dh = dest_rect.Height();
  const int64_t sw = src_rect.Width(), sh = src_rect.Height();
  // An empty or reversed rectangle draws nothing, which also keeps the divisors below above zero.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0 || source.Empty()) return;
  const int64_t fw = source.Width(), fh = source.Height();
  const int64_t dl = dest_rect.left, dt = dest_rect.top;
  // The source column of every destination column the bitmap holds, worked out once for all
  // rows. Columns only grow along the row, so those inside the source are one run, first_in ..
  // end_in - 1.
  const int64_t first = std::max<int64_t>(dl, 0);
  const int64_t last = std::min<int64_t>(dest_rect.right, dest.Width());
  if (first >= last) return;
  // Starting both at last makes the run empty if no column reaches the source, so nothing is
  // copied from outside it.
  int64_t first_in = last, end_in = last;
  if (sw != dw) {
    NearestSteps steps(sw, dw);
    steps.Start(first - dl);
    for (int64_t x = first; x < last; ++x, steps.Next()) {
      const int64_t sx = src_rect.left + steps.Offset();
      // Indexed from first, not from the rectangle's left edge, so the scratch never needs more
      // entries than dest has columns.
      columns[x - first] = int32_t(sx);
      if (sx >= 0 && first_in == last) first_in = x;
      if (sx >= fw) {
        end_in = x;
        break;
      }
    }
  }
  ForEachSpanInside(clip, dest, first, dt, last, dest_rect.bottom,
                    [&](int32_t row, int32_t x0, int32_t x1) {
                      // Samples at the row's centre: for 10 source rows on 5, the third row takes
                      // (5 * 10) / 10 = 5.
                      const int64_t sy = src_rect.top + ((2 * (row - dt) + 1) * sh) / (2 * dh);
                      if (sy < 0 || sy >= fh) return;
                      const uint32_t* in = source.Row32(int32_t(sy));
                      uint32_t* out = dest.Row32(row);
                      if (sw == dw) {
                        // Unscaled columns: one block, trimmed to the source row.
                        const int64_t shift = int64_t(src_rect.left) - dl;
                        // With src_rect.left = -3 and dl = 10, shift is -13, so copying starts at
                        // column 13, which reads source column 0.
                        const int64_t a = std::max<int64_t>(x0, -shift);
                        const int64_t b = std::min<int64_t>(x1, fw - shift);
                        // memmove, unlike memcpy, allows the two runs to overlap.
                        if (a < b) std::memmove(out + a, in + a + shift, size_t(b - a) * 4);
                        return;
                      }
                      const int64_t a = std::max<int64_t>(x0, first_in);
                      const int64_t b = std::min<int64_t>(x1, end_in);
                      for (int64_t x = a; x < b; ++x) out[x] = in[columns[x - first]];
                    });
}

void OutlineInBand(TBitmap& dest, const TPoint* points, size_t count, uint32_t pixel,
                   const TRect& rows) {
  const int64_t top = std::max(rows.top, 0), bottom = std::min(rows.bottom, dest.Height());
  const int64_t width = dest.Width();
  for (size_t i = 0; i < count; ++i) {
    // The modulo joins the last point back to the first, closing the polygon.
    const TPoint a = points[i], b = points[(i + 1) % count];
    if (std::max(a.y, b.y) < top || std::min(a.y, b.y) >= bottom) continue;
    // The edge is walked from its true ends and filtered by pixel; cutting it at the band first
    // could round it differently and break the line between bands.
    WalkLine(a, b, [&](int64_t x, int64_t y) {
      if (y >= top && y < bottom && x >= 0 && x < width) dest.Row32(int32_t(y))[x] = pixel;
    });
  }
}
