// TBmp: the 32-bit bitmap of the engine, with its pixel operations and the whole-image
// compositing operations that the renderers share.
//
// The operations are free functions on any platform bitmap, so that the driver's plain frame
// images serve as `self`, sources and destinations alike; TBmp adds the constructor and member
// spellings of the same calls. Each operation sets the bitmaps it names to 32 bits before it
// touches their rows, walks rows directly, and allocates nothing (Ripple reuses a scratch table).
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/bitmap.h"

namespace bmp {

// Pixel access in the colour layout: red in bits 0-7, green 8-15, blue 16-23, the fourth byte on
// top. Positions outside the bitmap read 0 and are not written.
uint32_t GetPixel(const TBitmap& b, int32_t x, int32_t y);
void SetPixel(TBitmap& b, int32_t x, int32_t y, uint32_t color);
// k := top byte of color (the weight kept from the old pixel), n := 255 - k; each channel
// becomes (old * k + n * new) >> 8 and the fourth byte (old * k + n * k) >> 8.
void BlendPixel(TBitmap& b, int32_t x, int32_t y, uint32_t color);

// The colour key of `b` in the row layout (blue low), fourth byte 0.
uint32_t ColorKeyPixel(const TBitmap& b);

// `self` placed at (x, y) in dest, clipped; all four bytes copied, the colour key of a
// transparent `self` skipped.
void DrawTo(TBitmap& self, int32_t x, int32_t y, TBitmap& dest);
// `self` placed at (x, y) in dest, each pixel weighted by its own fourth byte a:
// (d * (256 - a) + s * (a + 1)) >> 8 per channel; the fourth byte of dest becomes 0.
void DrawAlpha(TBitmap& self, int32_t x, int32_t y, TBitmap& dest);
// The common top-left block of self and other, cross-faded by alpha, written at (x, y) clamped
// into dest; pixels of other matching the key of a transparent self are skipped.
void CrossFade(TBitmap& self, int32_t x, int32_t y, int32_t alpha, TBitmap& other, TBitmap& dest);
// CrossFade for rows first .. first + count - 1 of the common block only (the block's rows, not
// dest's), without signalling dest's change: a caller that works on the frame a band of rows at
// a time while the band is in the cache calls Changed once it is done.
void CrossFadeRows(TBitmap& self, int32_t x, int32_t y, int32_t alpha, TBitmap& other,
                   TBitmap& dest, int32_t first, int32_t count);
// CrossFade, then the tiled texture laid over it by tex_alpha. Raises std::runtime_error when
// the texture has no pixels.
void CrossFadeTextured(TBitmap& self, int32_t x, int32_t y, int32_t tex_alpha, int32_t alpha,
                       TBitmap& texture, TBitmap& other, TBitmap& dest, int32_t tex_row,
                       int32_t tex_col);
// A cross-fade whose weight at each pixel is (texel blue * alpha) div 255. Raises
// std::runtime_error when the texture has no pixels.
void FadeByTexture(TBitmap& self, int32_t x, int32_t y, int32_t alpha, TBitmap& texture,
                   TBitmap& other, TBitmap& dest, int32_t tex_row, int32_t tex_col);
// The cross-fade of self and other by alpha / 255 - alpha inside `rect` (left, top, right,
// bottom all inclusive), each pixel sampled at a radially displaced position. A rectangle under
// 2 x 2 pixels draws nothing; a destination pixel whose sample lies outside self or other is left
// alone; only pixels inside dest are written.
void Ripple(TBitmap& self, const TRect& rect, TBitmap& other, int32_t alpha, int32_t frequency,
            int32_t amplitude, TBitmap& dest);

// Ripple's displacement over one rectangle, worked out once, so that a caller may lay the ripple
// a band of rows at a time (several ripples on the same band in order, say). Its storage is kept
// from rectangle to rectangle.
class RippleField {
 public:
  void Prepare(const TRect& rect, int32_t frequency, int32_t amplitude);
  // Ripple's pixels on rows first .. end - 1 of dest; self, other and dest are 32-bit.
  void DrawRows(const TBitmap& self, const TBitmap& other, int32_t alpha, TBitmap& dest,
                int32_t first, int32_t end) const;

 private:
  bool Empty() const { return width_ < 2 || height_ < 2 || width_ > 65536 || height_ > 65536; }
  int32_t left_ = 0, top_ = 0;
  int64_t width_ = 0, height_ = 0;
  int32_t hw_ = 0, hh_ = 0;
  size_t stride_ = 0;
  std::vector<int32_t> sines_, shift_x_, shift_y_;
};

}  // namespace bmp

class TBmp : public TBitmap {
 public:
  // An empty bitmap with the given transparency, set to 32 bits per pixel.
  explicit TBmp(bool transparent = true);

  uint32_t GetPixel(int32_t x, int32_t y) const { return bmp::GetPixel(*this, x, y); }
  void SetPixel(int32_t x, int32_t y, uint32_t color) { bmp::SetPixel(*this, x, y, color); }
  void BlendPixel(int32_t x, int32_t y, uint32_t color) { bmp::BlendPixel(*this, x, y, color); }
  void DrawTo(int32_t x, int32_t y, TBitmap& dest) { bmp::DrawTo(*this, x, y, dest); }
  void DrawAlpha(int32_t x, int32_t y, TBitmap& dest) { bmp::DrawAlpha(*this, x, y, dest); }
};
