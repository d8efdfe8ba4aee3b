#include "imaging/bmp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <limits>
#include <stdexcept>
#include <vector>

#include "imaging/blend_rows.h"
#include "platform/rtl/parallel.h"

namespace bmp {
namespace {

// Bands of rows for the engine's threads: enough rows that a band outweighs waking a thread.
constexpr int32_t kRowsPerBand = 16;
// The same for rows of any width: a small image (a drop, a stamp) stays on the calling thread.
int32_t RowsPerBand(int32_t width) {
  constexpr int32_t kPixelsPerBand = 1 << 16;
  return std::max(kRowsPerBand, kPixelsPerBand / std::max(width, 1));
}

void Ensure32(TBitmap& b) {
  b.SetPixelFormat(TPixelFormat::pf32bit);
}

bool Inside(const TBitmap& b, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < b.Width() && y < b.Height();
}

// The block of CrossFade and its textured relatives.
struct Block {
  int32_t x, y, width, height;
};

Block FadeBlock(const TBitmap& self, int32_t x, int32_t y, const TBitmap& other,
                const TBitmap& dest) {
  if (dest.Empty()) return {0, 0, 0, 0};
  const int32_t w = std::min(other.Width(), self.Width());
  const int32_t h = std::min(other.Height(), self.Height());
  const int32_t bx = std::clamp(x, 0, dest.Width() - 1);
  const int32_t by = std::clamp(y, 0, dest.Height() - 1);
  return {bx, by, std::max(0, std::min(w, dest.Width() - bx)),
          std::max(0, std::min(h, dest.Height() - by))};
}

void RequireTexture(const TBitmap& texture) {
  if (texture.Empty()) throw std::runtime_error("The texture bitmap has no pixels");
}

// a mod m for m > 0, never negative.
inline int32_t Wrap(int64_t a, int32_t m) {
  const int64_t r = a % m;
  return int32_t(r < 0 ? r + m : r);
}

// Splits `count` destination pixels into runs over which the tiled texture's columns are
// contiguous: f(first pixel, first texture column, length), starting at texture column
// start mod width.
template <class F>
void ForEachTextureRun(int32_t width, int64_t start, int32_t count, F f) {
  int32_t tc = Wrap(start, width);
  for (int32_t i = 0; i < count;) {
    const int32_t n = std::min(count - i, width - tc);
    f(i, tc, n);
    i += n;
    tc = 0;
  }
}

// The part of `self` that lands on `dest` when drawn at (x, y), in self's pixels, and the
// least band of its rows on the pool. A bitmap drawn on itself reads rows that earlier rows
// wrote: that stays on one thread, in order.
struct TDrawnPart {
  int32_t sx0, sx1, sy0, sy1, min_band;
  bool Empty() const { return sx0 > sx1 || sy0 > sy1; }
  int32_t Rows() const { return sy1 - sy0 + 1; }
};

TDrawnPart DrawnPart(const TBitmap& self, int32_t x, int32_t y, const TBitmap& dest) {
  TDrawnPart part;
  part.sx0 = std::max(0, -x);
  part.sx1 = std::min(self.Width() - 1, dest.Width() - x - 1);
  part.sy0 = std::max(0, -y);
  part.sy1 = std::min(self.Height() - 1, dest.Height() - y - 1);
  part.min_band = &self == &dest ? part.Rows() : RowsPerBand(part.sx1 - part.sx0 + 1);
  return part;
}

}  // namespace

uint32_t GetPixel(const TBitmap& b, int32_t x, int32_t y) {
  if (!Inside(b, x, y) || b.PixelFormat() != TPixelFormat::pf32bit) return 0;
  return PixelToColor(b.Row32(y)[x]);
}

void SetPixel(TBitmap& b, int32_t x, int32_t y, uint32_t color) {
  if (!Inside(b, x, y) || b.PixelFormat() != TPixelFormat::pf32bit) return;
  b.Row32(y)[x] = ColorToPixel(color);
}

void BlendPixel(TBitmap& b, int32_t x, int32_t y, uint32_t color) {
  if (!Inside(b, x, y) || b.PixelFormat() != TPixelFormat::pf32bit) return;
  uint8_t* p = reinterpret_cast<uint8_t*>(b.Row32(y) + x);
  const uint32_t k = color >> 24, n = 255 - k;
  p[0] = uint8_t((p[0] * k + n * ((color >> 16) & 0xFF)) >> 8);
  p[1] = uint8_t((p[1] * k + n * ((color >> 8) & 0xFF)) >> 8);
  p[2] = uint8_t((p[2] * k + n * (color & 0xFF)) >> 8);
  p[3] = uint8_t((p[3] * k + n * k) >> 8);
}

uint32_t ColorKeyPixel(const TBitmap& b) {
  return ColorToPixel(b.TransparentColor()) & 0xFFFFFFu;
}

void DrawTo(TBitmap& self, int32_t x, int32_t y, TBitmap& dest) {
  Ensure32(dest);
  Ensure32(self);
  const TDrawnPart part = DrawnPart(self, x, y, dest);
  if (part.Empty()) return;
  const bool keyed = self.Transparent();
  const uint32_t key = ColorKeyPixel(self);
  rtl::ParallelFor(part.Rows(), part.min_band, [&](int32_t begin, int32_t end) {
    for (int32_t sy = part.sy0 + begin; sy < part.sy0 + end; ++sy) {
      const uint32_t* in = self.Row32(sy);
      uint32_t* out = dest.Row32(sy + y) + x;
      for (int32_t sx = part.sx0; sx <= part.sx1; ++sx) {
        const uint32_t p = in[sx];
        out[sx] = (keyed && (p & 0xFFFFFFu) == key) ? out[sx] : p;
      }
    }
  });
  dest.Changed();
}

void DrawAlpha(TBitmap& self, int32_t x, int32_t y, TBitmap& dest) {
  Ensure32(dest);
  Ensure32(self);
  const TDrawnPart part = DrawnPart(self, x, y, dest);
  if (part.Empty()) return;
  rtl::ParallelFor(part.Rows(), part.min_band, [&](int32_t begin, int32_t end) {
    for (int32_t sy = part.sy0 + begin; sy < part.sy0 + end; ++sy) {
      const uint32_t* in = self.Row32(sy);
      uint32_t* out = dest.Row32(sy + y) + x;
      blend::DrawAlphaRow(in + part.sx0, out + part.sx0, part.sx1 - part.sx0 + 1);
    }
  });
  dest.Changed();
}

void CrossFade(TBitmap& self, int32_t x, int32_t y, int32_t alpha, TBitmap& other, TBitmap& dest) {
  CrossFadeRows(self, x, y, alpha, other, dest, 0, std::numeric_limits<int32_t>::max());
  dest.Changed();
}

void CrossFadeRows(TBitmap& self, int32_t x, int32_t y, int32_t alpha, TBitmap& other,
                   TBitmap& dest, int32_t first, int32_t count) {
  Ensure32(dest);
  Ensure32(other);
  Ensure32(self);
  const Block b = FadeBlock(self, x, y, other, dest);
  const bool keyed = self.Transparent();
  const uint32_t key = ColorKeyPixel(self);
  const uint32_t w = uint32_t(alpha);
  const int32_t from = std::max(first, 0);
  const int32_t to = int32_t(std::min<int64_t>(int64_t(first) + std::max(count, 0), b.height));
  rtl::ParallelFor(to - from, kRowsPerBand, [&](int32_t begin, int32_t end) {
    for (int32_t j = from + begin; j < from + end; ++j) {
      const uint32_t* s = self.Row32(j);
      const uint32_t* o = other.Row32(j);
      uint32_t* out = dest.Row32(b.y + j) + b.x;
      if (!keyed) {
        blend::MixRow(s, o, out, b.width, w);
      } else {
        for (int32_t i = 0; i < b.width; ++i) {
          if ((o[i] & 0xFFFFFFu) != key) blend::MixRow(s + i, o + i, out + i, 1, w);
        }
      }
    }
  });
}

namespace {

// The two textured fades: `self` over `other` into `dest` at (x, y), through the tiled texture
// from (tex_row, tex_col); mix(self, other, texture, out, n) blends a run of n pixels. Where
// `self` keeps a transparent colour, a pixel of `other` in that colour leaves `dest` as it is.
// Row j is read and written by one band only, so `self` may be `dest`.
template <class Mix>
void FadeThroughTexture(TBitmap& self, int32_t x, int32_t y, TBitmap& texture, TBitmap& other,
                        TBitmap& dest, int32_t tex_row, int32_t tex_col, Mix mix) {
  Ensure32(dest);
  Ensure32(other);
  Ensure32(texture);
  Ensure32(self);
  RequireTexture(texture);
  const Block b = FadeBlock(self, x, y, other, dest);
  const bool keyed = self.Transparent();
  const uint32_t key = ColorKeyPixel(self);
  rtl::ParallelFor(b.height, kRowsPerBand, [&](int32_t begin, int32_t end) {
    for (int32_t j = begin; j < end; ++j) {
      const uint32_t* s = self.Row32(j);
      const uint32_t* o = other.Row32(j);
      const uint32_t* t = texture.Row32(Wrap(int64_t(tex_row) + j, texture.Height()));
      uint32_t* out = dest.Row32(b.y + j) + b.x;
      ForEachTextureRun(texture.Width(), tex_col + b.x, b.width,
                        [&](int32_t i, int32_t tc, int32_t n) {
                          if (!keyed) {
                            mix(s + i, o + i, t + tc, out + i, n);
                            return;
                          }
                          for (int32_t k = i; k < i + n; ++k) {
                            if ((o[k] & 0xFFFFFFu) == key) continue;
                            mix(s + k, o + k, t + tc + (k - i), out + k, 1);
                          }
                        });
    }
  });
  dest.Changed();
}

}  // namespace

void CrossFadeTextured(TBitmap& self, int32_t x, int32_t y, int32_t tex_alpha, int32_t alpha,
                       TBitmap& texture, TBitmap& other, TBitmap& dest, int32_t tex_row,
                       int32_t tex_col) {
  const uint32_t w = uint32_t(alpha), ta = uint32_t(tex_alpha);
  FadeThroughTexture(self, x, y, texture, other, dest, tex_row, tex_col,
                     [&](const uint32_t* s, const uint32_t* o, const uint32_t* t, uint32_t* out,
                         int32_t n) { blend::MixTexturedRow(s, o, t, out, n, w, ta); });
}

void FadeByTexture(TBitmap& self, int32_t x, int32_t y, int32_t alpha, TBitmap& texture,
                   TBitmap& other, TBitmap& dest, int32_t tex_row, int32_t tex_col) {
  const uint32_t a = uint32_t(std::clamp(alpha, 0, 255));
  FadeThroughTexture(self, x, y, texture, other, dest, tex_row, tex_col,
                     [&](const uint32_t* s, const uint32_t* o, const uint32_t* t, uint32_t* out,
                         int32_t n) { blend::MixByTextureRow(s, o, t, out, n, a); });
}

void RippleField::Prepare(const TRect& rect, int32_t frequency, int32_t amplitude) {
  left_ = rect.left;
  top_ = rect.top;
  width_ = int64_t(rect.right) - left_ + 1;
  height_ = int64_t(rect.bottom) - top_ + 1;
  if (Empty()) return;
  hw_ = int32_t(width_ / 2);
  hh_ = int32_t(height_ / 2);
  const int32_t hw = hw_, hh = hh_;
  const int32_t rad = int32_t(std::sqrt(double(hw) * hw + double(hh) * hh));
  const float k = float((1.0 / rad) * frequency);
  const int32_t cutoff = int32_t(rad / 1.44);

  // One quarter of the displacement table: for each (qx, qy) of the quarter, the shifts
  // (hw - qx) * D div Rad and (hh - qy) * D div Rad toward the centre. Truncating division is
  // symmetric, so the other quarters take the same shifts with the sign of their side. The sine
  // depends only on the whole distance d < cutoff: one sine per distance. The storage is kept
  // from rectangle to rectangle, so that a frame allocates nothing.
  sines_.assign(size_t(std::max(cutoff, 0)), 0);
  for (int32_t d = 0; d < cutoff; ++d)
    sines_[size_t(d)] = int32_t(std::sin(d * double(k)) * amplitude);
  stride_ = size_t(hh) + 1;
  shift_x_.assign((size_t(hw) + 1) * stride_, 0);
  shift_y_.assign((size_t(hw) + 1) * stride_, 0);
  auto displacement = [&](int32_t i, int32_t j) -> int64_t {
    const int32_t d = int32_t(std::sqrt(double(i - hw) * (i - hw) + double(j - hh) * (j - hh)));
    return d < cutoff ? sines_[size_t(d)] : 0;
  };
  for (int32_t i = 0; i <= hw; ++i) {
    for (int32_t j = 0; j <= hh; ++j) {
      // The last row repeats the one above it, except in the last column, which stays 0.
      int64_t disp = 0;
      if (j < hh) {
        disp = displacement(i, j);
      } else if (i < hw && hh > 0) {
        disp = displacement(i, hh - 1);
      }
      shift_x_[size_t(i) * stride_ + j] = int32_t((int64_t(hw - i) * disp) / rad);
      shift_y_[size_t(i) * stride_ + j] = int32_t((int64_t(hh - j) * disp) / rad);
    }
  }
}

void RippleField::DrawRows(const TBitmap& self, const TBitmap& other, int32_t alpha, TBitmap& dest,
                           int32_t first, int32_t end) const {
  if (Empty()) return;
  const int64_t left = left_, top = top_, width = width_, height = height_;
  const int32_t hw = hw_, hh = hh_;
  const uint32_t a = uint32_t(std::clamp(alpha, 0, 255)), na = 255 - a;
  const int32_t y0 = int32_t(std::max<int64_t>({top, 0, first}));
  const int32_t y1 = int32_t(std::min<int64_t>({top + height, dest.Height(), end}));
  const int32_t x0 = int32_t(std::max<int64_t>(left, 0));
  const int32_t x1 = int32_t(std::min<int64_t>(left + width, dest.Width()));
  // v mod m for v >= 0, usually without a division (samples rarely leave the rectangle far).
  auto wrap = [](int64_t v, int64_t m) { return v < m ? v : (v < 2 * m ? v - m : v % m); };
  const int32_t* const cells_x = shift_x_.data();
  const int32_t* const cells_y = shift_y_.data();
  for (int32_t y = y0; y < y1; ++y) {
    const int64_t ry = y - top;
    const int64_t qy = hh - std::llabs(ry - hh);
    const int64_t side_y = ry >= hh ? 1 : -1;
    uint32_t* out = dest.Row32(y);
    for (int32_t x = x0; x < x1; ++x) {
      const int64_t rx = x - left;
      const int64_t qx = hw - std::llabs(rx - hw);
      const size_t cell = size_t(qx) * stride_ + size_t(qy);
      const int64_t side_x = rx >= hw ? 1 : -1;
      const int64_t sx = left + wrap(std::llabs(rx + side_x * cells_x[cell]), width);
      const int64_t sy = top + wrap(std::llabs(ry + side_y * cells_y[cell]), height);
      if (!Inside(self, int32_t(sx), int32_t(sy)) || !Inside(other, int32_t(sx), int32_t(sy))) {
        continue;
      }
      const uint32_t p = self.Row32(int32_t(sy))[sx], q = other.Row32(int32_t(sy))[sx];
      const uint32_t rb = (((p & 0xFF00FFu) * a + (q & 0xFF00FFu) * na) >> 8) & 0xFF00FFu;
      const uint32_t g = (((p & 0xFF00u) * a + (q & 0xFF00u) * na) >> 8) & 0xFF00u;
      out[x] = rb | g;
    }
  }
}

void Ripple(TBitmap& self, const TRect& rect, TBitmap& other, int32_t alpha, int32_t frequency,
            int32_t amplitude, TBitmap& dest) {
  Ensure32(dest);
  Ensure32(self);
  Ensure32(other);
  // This thread's field (a band on another thread must not name the thread_local storage).
  static thread_local RippleField field;
  field.Prepare(rect, frequency, amplitude);
  const RippleField& prepared = field;
  // The sources are read only; each band writes its own rows of dest.
  const int32_t y0 = std::max(rect.top, 0),
                y1 = int32_t(std::min<int64_t>(int64_t(rect.bottom) + 1, dest.Height()));
  rtl::ParallelFor(std::max(y1 - y0, 0), kRowsPerBand, [&](int32_t begin, int32_t end) {
    prepared.DrawRows(self, other, alpha, dest, y0 + begin, y0 + end);
  });
}

}  // namespace bmp

TBmp::TBmp(bool transparent) {
  SetTransparent(transparent);
  SetPixelFormat(TPixelFormat::pf32bit);
}
