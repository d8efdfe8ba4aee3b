/*
 * Draws onto a 32-bit TBitmap by writing its rows directly. Copies and fills go through
 * ForEachDrawableSpan, which hands them row runs already cut to the bitmap and the clip, while the
 * pen tests single pixels with Drawable. The clip, the fill region and the column table are
 * members so that their storage can be reused between calls.
 */
#include "platform/graphics/canvas.h"

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/line_walk.h"

namespace {

void Require32(TBitmap& b, const char* what) {
  if (b.PixelFormat() != TPixelFormat::pf32bit) {
    throw std::invalid_argument(std::string(what) + " needs a 32-bit bitmap");
  }
}

}  // namespace

void TCanvas::SelectClipRegion(const TRegion* region) {
  // The flag is kept apart from the region because an empty clip region means that nothing is
  // drawn, whereas no region means no limit beyond the bitmap.
  has_clip_ = region != nullptr;
  if (region) {
    clip_.CopySpans(*region);  // keeps the clip's storage for the next selection
  } else {
    clip_.Clear();
  }
}

void TCanvas::Reserve(size_t clip_rows, size_t clip_points) {
  clip_.Reserve(clip_rows, clip_points);
  // Uses the bitmap's width at the time of the call; if the bitmap is widened later, CopyRect
  // grows the table itself.
  columns_.reserve(size_t(std::max(bitmap_.Width(), 0)));
}

void TCanvas::Draw(int32_t x, int32_t y, TBitmap& source) {
  if (source.Empty()) return;
  Require32(bitmap_, "Draw");
  Require32(source, "Draw");
  ForEachDrawableSpan(
      x, y, x + source.Width(), y + source.Height(), [&](int32_t row, int32_t x0, int32_t x1) {
        // `row - y` and `x0 - x` turn destination coordinates into source ones, so a picture
        // hanging over the left or top edge starts at its first visible pixel.
        std::memcpy(bitmap_.Row32(row) + x0, source.Row32(row - y) + (x0 - x), size_t(x1 - x0) * 4);
      });
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src) {
  const int64_t dw = dest.Width(), dh = dest.Height();
  const int64_t sw = src.Width(), sh = src.Height();
  // Empty or reversed rectangles copy nothing; there is no mirroring.
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  TBitmap& from = source.Bitmap();
  if (from.Empty()) return;
  Require32(bitmap_, "CopyRect");
  Require32(from, "CopyRect");
  const int64_t fw = from.Width(), fh = from.Height();
  // Nearest pixel: destination offset i samples source offset ((2i + 1) * s) div (2d). The
  // source column of every destination column the bitmap holds is worked out once per call,
  // -1 where it falls outside the source.
  const int32_t first = int32_t(std::max<int64_t>(dest.left, 0));
  const int32_t last = int32_t(std::min<int64_t>(dest.right, bitmap_.Width()));
  if (first >= last) return;
  const bool scaled = sw != dw;
  if (scaled) {
    // Sized once to the bitmap's width, so that later copies reuse the storage.
    if (columns_.capacity() < size_t(bitmap_.Width())) columns_.reserve(size_t(bitmap_.Width()));
    columns_.resize(size_t(last - first));
    for (int32_t x = first; x < last; ++x) {
      // Samples at pixel centres: shrinking 4 columns to 2 gives (1 * 4) / 4 = 1 and (3 * 4) / 4 =
      // 3. The 64-bit arithmetic keeps the products from overflowing.
      const int64_t sx = src.left + ((2 * (x - int64_t(dest.left)) + 1) * sw) / (2 * dw);
      columns_[size_t(x - first)] = (sx >= 0 && sx < fw) ? int32_t(sx) : -1;
    }
  }
  ForEachDrawableSpan(first, dest.top, last, dest.bottom, [&](int32_t row, int32_t x0, int32_t x1) {
    const int64_t sy = src.top + ((2 * (row - int64_t(dest.top)) + 1) * sh) / (2 * dh);
    // Destination pixels whose source lies outside the bitmap keep their old content, here for
    // rows and below for columns.
    if (sy < 0 || sy >= fh) return;
    const uint32_t* in = from.Row32(int32_t(sy));
    uint32_t* out = bitmap_.Row32(row);
    if (!scaled) {
      // Unscaled columns: one block, trimmed to the source row.
      const int64_t shift = int64_t(src.left) - dest.left;
      // With src.left 5 and dest.left 2 the shift is 3, so a source 10 pixels wide can fill
      // destination columns only up to 6.
      const int64_t a = std::max<int64_t>(x0, -shift), b = std::min<int64_t>(x1, fw - shift);
      // memmove, because the two runs can overlap within a row when a canvas copies from itself.
      if (a < b) std::memmove(out + a, in + a + shift, size_t(b - a) * 4);
      return;
    }
    const int32_t* map = columns_.data() - first;
    for (int32_t x = x0; x < x1; ++x) {
      if (map[x] >= 0) out[x] = in[map[x]];
    }
  });
}

bool TCanvas::Drawable(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= bitmap_.Width() || y >= bitmap_.Height()) return false;
  return !has_clip_ || clip_.Contains(x, y);
}

void TCanvas::PlotPen(int32_t x, int32_t y, uint32_t pixel) {
  const int32_t w = std::max(1, Pen.Width);
  if (w == 1) {
    if (Drawable(x, y)) bitmap_.Row32(y)[x] = pixel;
    return;
  }
  // An odd pen is centred on the point, while an even one reaches one pixel further right and
  // down: width 3 covers x - 1 to x + 1, width 2 covers x and x + 1.
  const int32_t x0 = x - (w - 1) / 2, y0 = y - (w - 1) / 2;
  for (int32_t j = y0; j < y0 + w; ++j) {
    for (int32_t i = x0; i < x0 + w; ++i) {
      if (Drawable(i, j)) bitmap_.Row32(j)[i] = pixel;
    }
  }
}

void TCanvas::Polygon(const TPoint* points, size_t count) {
  if (count == 0) return;
  Require32(bitmap_, "Polygon");
  // The fill comes before the outline so that the pen stays on top. Fewer than three points
  // enclose no area and get the outline only.
  if (Brush.Style == TBrushStyle::bsSolid && count >= 3) {
    fill_.SetPolygon(points, count);
    const uint32_t brush = ColorToPixel(Brush.Color & 0xFFFFFF);
    for (const TRegion::Span& s : fill_.Spans()) {
      ForEachDrawableSpan(s.x0, s.y, s.x1, s.y + 1, [&](int32_t row, int32_t x0, int32_t x1) {
        uint32_t* out = bitmap_.Row32(row);
        for (int32_t x = x0; x < x1; ++x) out[x] = brush;
      });
    }
  }
  // Any style other than psClear is drawn as an unbroken line.
  if (Pen.Style == TPenStyle::psClear) return;
  const uint32_t pen = ColorToPixel(Pen.Color & 0xFFFFFF);
  for (size_t i = 0; i < count; ++i) {
    // The modulo joins the last point back to the first; a single point becomes an edge onto
    // itself and plots one dot.
    const TPoint a = points[i], b = points[(i + 1) % count];
    WalkLine(a, b, [&](int64_t x, int64_t y) { PlotPen(int32_t(x), int32_t(y), pen); });
  }
}
