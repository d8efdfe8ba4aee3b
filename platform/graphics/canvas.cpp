#include "platform/graphics/canvas.h"

#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "platform/graphics/bitmap.h"

namespace {

void Require32(TBitmap& b, const char* what) {
  if (b.PixelFormat() != TPixelFormat::pf32bit) {
    throw std::invalid_argument(std::string(what) + " needs a 32-bit bitmap");
  }
}

}  // namespace

void TCanvas::SelectClipRegion(const TRegion* region) {
  has_clip_ = region != nullptr;
  if (region) {
    clip_ = *region;  // keeps the clip's storage for the next selection
  } else {
    clip_.Clear();
  }
}

void TCanvas::Draw(int32_t x, int32_t y, TBitmap& source) {
  if (source.Empty()) return;
  Require32(bitmap_, "Draw");
  Require32(source, "Draw");
  ForEachDrawableSpan(
      x, y, x + source.Width(), y + source.Height(), [&](int32_t row, int32_t x0, int32_t x1) {
        std::memcpy(bitmap_.Row32(row) + x0, source.Row32(row - y) + (x0 - x), size_t(x1 - x0) * 4);
      });
}

void TCanvas::CopyRect(const TRect& dest, TCanvas& source, const TRect& src) {
  const int64_t dw = dest.Width(), dh = dest.Height();
  const int64_t sw = src.Width(), sh = src.Height();
  if (dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  TBitmap& from = source.Bitmap();
  if (from.Empty()) return;
  Require32(bitmap_, "CopyRect");
  Require32(from, "CopyRect");
  const int64_t fw = from.Width(), fh = from.Height();
  ForEachDrawableSpan(dest.left, dest.top, dest.right, dest.bottom,
                      [&](int32_t row, int32_t x0, int32_t x1) {
                        // Nearest pixel: destination offset i samples source offset ((2i + 1) * s)
                        // div (2d).
                        const int64_t sy = src.top + ((2 * (row - dest.top) + 1) * sh) / (2 * dh);
                        if (sy < 0 || sy >= fh) return;
                        const uint32_t* in = from.Row32(int32_t(sy));
                        uint32_t* out = bitmap_.Row32(row);
                        if (sw == dw) {
                          // Unscaled columns: one block, trimmed to the source row.
                          int64_t a = x0, b = x1;
                          const int64_t shift = src.left - dest.left;
                          a = std::max<int64_t>(a, -shift);
                          b = std::min<int64_t>(b, fw - shift);
                          if (a < b) std::memmove(out + a, in + a + shift, size_t(b - a) * 4);
                          return;
                        }
                        const int64_t den = 2 * dw, step = 2 * sw;
                        int64_t num = (2 * (x0 - dest.left) + 1) * sw;
                        int64_t q = num / den, r = num % den;
                        for (int32_t x = x0; x < x1; ++x) {
                          const int64_t sx = src.left + q;
                          if (sx >= 0 && sx < fw) out[x] = in[sx];
                          q += step / den;
                          r += step % den;
                          if (r >= den) {
                            r -= den;
                            ++q;
                          }
                        }
                      });
}

bool TCanvas::Drawable(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= bitmap_.Width() || y >= bitmap_.Height()) return false;
  return !has_clip_ || clip_.Contains(x, y);
}

void TCanvas::PlotPen(int32_t x, int32_t y, uint32_t pixel) {
  const int32_t w = std::max(1, Pen.Width);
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
  if (Pen.Style == TPenStyle::psClear) return;
  const uint32_t pen = ColorToPixel(Pen.Color & 0xFFFFFF);
  for (size_t i = 0; i < count; ++i) {
    const TPoint a = points[i], b = points[(i + 1) % count];
    // Bresenham from a to b, both ends included.
    int64_t x = a.x, y = a.y;
    const int64_t dx = std::llabs(int64_t(b.x) - a.x), dy = -std::llabs(int64_t(b.y) - a.y);
    const int64_t sx = a.x < b.x ? 1 : -1, sy = a.y < b.y ? 1 : -1;
    int64_t err = dx + dy;
    for (;;) {
      PlotPen(int32_t(x), int32_t(y), pen);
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
}
