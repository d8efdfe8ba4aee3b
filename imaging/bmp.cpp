#include "imaging/bmp.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <stdexcept>
#include <vector>

namespace bmp {
namespace {

void Ensure32(TBitmap& b) {
  b.SetPixelFormat(TPixelFormat::pf32bit);
}

bool Inside(const TBitmap& b, int32_t x, int32_t y) {
  return x >= 0 && y >= 0 && x < b.Width() && y < b.Height();
}

// Red and blue of a row pixel sit 16 bits apart, so both fit one multiplication by a weight up
// to 256 without spilling into each other; green takes a second one. Each returns
// (channel * w) >> 8 for the three colour channels, fourth byte 0.
inline uint32_t Scale(uint32_t p, uint32_t w) {
  const uint32_t rb = (((p & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const uint32_t g = (((p & 0xFF00u) * w) >> 8) & 0xFF00u;
  return rb | g;
}

// (a * (256 - w)) >> 8 + (b * w) >> 8 per channel, the fourth byte taken from `keep`.
inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w, uint32_t keep) {
  return Scale(a, 256 - w) + Scale(b, w) + (keep & 0xFF000000u);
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
  const int32_t sx0 = std::max(0, -x), sx1 = std::min(self.Width() - 1, dest.Width() - x - 1);
  const int32_t sy0 = std::max(0, -y), sy1 = std::min(self.Height() - 1, dest.Height() - y - 1);
  if (sx0 > sx1 || sy0 > sy1) return;
  const bool keyed = self.Transparent();
  const uint32_t key = ColorKeyPixel(self);
  for (int32_t sy = sy0; sy <= sy1; ++sy) {
    const uint32_t* in = self.Row32(sy);
    uint32_t* out = dest.Row32(sy + y) + x;
    for (int32_t sx = sx0; sx <= sx1; ++sx) {
      const uint32_t p = in[sx];
      out[sx] = (keyed && (p & 0xFFFFFFu) == key) ? out[sx] : p;
    }
  }
  dest.Changed();
}

void DrawAlpha(TBitmap& self, int32_t x, int32_t y, TBitmap& dest) {
  Ensure32(dest);
  Ensure32(self);
  const int32_t sx0 = std::max(0, -x), sx1 = std::min(self.Width() - 1, dest.Width() - x - 1);
  const int32_t sy0 = std::max(0, -y), sy1 = std::min(self.Height() - 1, dest.Height() - y - 1);
  if (sx0 > sx1 || sy0 > sy1) return;
  for (int32_t sy = sy0; sy <= sy1; ++sy) {
    const uint32_t* in = self.Row32(sy);
    uint32_t* out = dest.Row32(sy + y) + x;
    for (int32_t sx = sx0; sx <= sx1; ++sx) {
      const uint32_t s = in[sx], d = out[sx];
      const uint32_t w = (s >> 24) + 1;  // 1 .. 256; the two weights add up to 257
      // d * (257 - w) + s * w stays within 16 bits per channel (at most 255 * 257).
      const uint32_t rb = (((d & 0xFF00FFu) * (257 - w) + (s & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
      const uint32_t g = (((d & 0xFF00u) * (257 - w) + (s & 0xFF00u) * w) >> 8) & 0xFF00u;
      out[sx] = rb | g;
    }
  }
  dest.Changed();
}

void CrossFade(TBitmap& self, int32_t x, int32_t y, int32_t alpha, TBitmap& other, TBitmap& dest) {
  Ensure32(dest);
  Ensure32(other);
  Ensure32(self);
  const Block b = FadeBlock(self, x, y, other, dest);
  const bool keyed = self.Transparent();
  const uint32_t key = ColorKeyPixel(self);
  const uint32_t w = uint32_t(alpha);
  for (int32_t j = 0; j < b.height; ++j) {
    const uint32_t* s = self.Row32(j);
    const uint32_t* o = other.Row32(j);
    uint32_t* out = dest.Row32(b.y + j) + b.x;
    if (!keyed) {
      for (int32_t i = 0; i < b.width; ++i) out[i] = Mix(s[i], o[i], w, out[i]);
    } else {
      for (int32_t i = 0; i < b.width; ++i) {
        out[i] = (o[i] & 0xFFFFFFu) == key ? out[i] : Mix(s[i], o[i], w, out[i]);
      }
    }
  }
  dest.Changed();
}

void CrossFadeTextured(TBitmap& self, int32_t x, int32_t y, int32_t tex_alpha, int32_t alpha,
                       TBitmap& texture, TBitmap& other, TBitmap& dest, int32_t tex_row,
                       int32_t tex_col) {
  Ensure32(dest);
  Ensure32(other);
  Ensure32(texture);
  Ensure32(self);
  RequireTexture(texture);
  const Block b = FadeBlock(self, x, y, other, dest);
  const bool keyed = self.Transparent();
  const uint32_t key = ColorKeyPixel(self);
  const uint32_t w = uint32_t(alpha), ta = uint32_t(tex_alpha), tw = texture.Width();
  for (int32_t j = 0; j < b.height; ++j) {
    const uint32_t* s = self.Row32(j);
    const uint32_t* o = other.Row32(j);
    const uint32_t* t = texture.Row32(Wrap(int64_t(tex_row) + j, texture.Height()));
    uint32_t* out = dest.Row32(b.y + j) + b.x;
    uint32_t tc = uint32_t(Wrap(int64_t(tex_col) + b.x, texture.Width()));
    for (int32_t i = 0; i < b.width; ++i) {
      if (!keyed || (o[i] & 0xFFFFFFu) != key) {
        const uint32_t f = Scale(s[i], 256 - w) + Scale(o[i], w);
        out[i] = Scale(t[tc], ta) + Scale(f, 255 - ta) + (out[i] & 0xFF000000u);
      }
      if (++tc == tw) tc = 0;
    }
  }
  dest.Changed();
}

void FadeByTexture(TBitmap& self, int32_t x, int32_t y, int32_t alpha, TBitmap& texture,
                   TBitmap& other, TBitmap& dest, int32_t tex_row, int32_t tex_col) {
  Ensure32(dest);
  Ensure32(other);
  Ensure32(texture);
  Ensure32(self);
  RequireTexture(texture);
  const Block b = FadeBlock(self, x, y, other, dest);
  const bool keyed = self.Transparent();
  const uint32_t key = ColorKeyPixel(self);
  const uint32_t tw = texture.Width();
  // The weight of a texel depends only on its blue byte: 256 weights, one table per call.
  uint32_t weight[256];
  for (int32_t blue = 0; blue < 256; ++blue) weight[blue] = uint32_t((blue * alpha) / 255);
  for (int32_t j = 0; j < b.height; ++j) {
    const uint32_t* s = self.Row32(j);
    const uint32_t* o = other.Row32(j);
    const uint32_t* t = texture.Row32(Wrap(int64_t(tex_row) + j, texture.Height()));
    uint32_t* out = dest.Row32(b.y + j) + b.x;
    uint32_t tc = uint32_t(Wrap(int64_t(tex_col) + b.x, texture.Width()));
    for (int32_t i = 0; i < b.width; ++i) {
      if (!keyed || (o[i] & 0xFFFFFFu) != key)
        out[i] = Mix(s[i], o[i], weight[t[tc] & 0xFF], out[i]);
      if (++tc == tw) tc = 0;
    }
  }
  dest.Changed();
}

void Ripple(TBitmap& self, const TRect& rect, TBitmap& other, int32_t alpha, int32_t frequency,
            int32_t amplitude, TBitmap& dest) {
  Ensure32(dest);
  Ensure32(self);
  Ensure32(other);
  const int32_t left = rect.left, top = rect.top;
  const int64_t width = int64_t(rect.right) - left + 1, height = int64_t(rect.bottom) - top + 1;
  if (width < 2 || height < 2 || width > 65536 || height > 65536) return;
  const int32_t hw = int32_t(width / 2), hh = int32_t(height / 2);
  const int32_t rad = int32_t(std::sqrt(double(hw) * hw + double(hh) * hh));
  const float k = float((1.0 / rad) * frequency);
  const int32_t cutoff = int32_t(rad / 1.44);

  // One quarter of the displacement table, column-major: d[i * (hh + 1) + j] for i 0..hw,
  // j 0..hh. The storage is kept between calls so that a frame allocates nothing.
  static thread_local std::vector<int32_t> table;
  const size_t stride = size_t(hh) + 1;
  table.assign((size_t(hw) + 1) * stride, 0);
  for (int32_t j = 0; j < hh; ++j) {
    for (int32_t i = 0; i <= hw; ++i) {
      const int32_t d = int32_t(std::sqrt(double(i - hw) * (i - hw) + double(j - hh) * (j - hh)));
      if (d < cutoff) table[size_t(i) * stride + j] = int32_t(std::sin(d * double(k)) * amplitude);
    }
  }
  for (int32_t i = 0; i < hw; ++i)
    table[size_t(i) * stride + hh] = table[size_t(i) * stride + hh - 1];

  const uint32_t a = uint32_t(std::clamp(alpha, 0, 255)), na = 255 - a;
  const int32_t y0 = std::max(top, 0), y1 = int32_t(std::min<int64_t>(top + height, dest.Height()));
  const int32_t x0 = std::max(left, 0), x1 = int32_t(std::min<int64_t>(left + width, dest.Width()));
  for (int32_t y = y0; y < y1; ++y) {
    const int64_t ry = y - top;
    const int64_t qy = hh - std::llabs(ry - hh);
    uint32_t* out = dest.Row32(y);
    for (int32_t x = x0; x < x1; ++x) {
      const int64_t rx = x - left;
      const int64_t qx = hw - std::llabs(rx - hw);
      const int64_t s = table[size_t(qx) * stride + size_t(qy)];
      const int64_t sx = left + std::llabs(rx + ((rx - hw) * s) / rad) % width;
      const int64_t sy = top + std::llabs(ry + ((ry - hh) * s) / rad) % height;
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

}  // namespace bmp

TBmp::TBmp(bool transparent) {
  SetTransparent(transparent);
  SetPixelFormat(TPixelFormat::pf32bit);
}
