/*
 * Stores pixels as tightly packed rows, top row first, and rebuilds that buffer whenever the size
 * or the pixel format changes. Both kinds of change fill a new buffer first and swap it in last,
 * so a failed allocation leaves the bitmap as it was. Pointers from ScanLine, Row32 or Surface are
 * therefore good only until the next such change. Nothing here calls Changed by itself; whoever
 * alters the pixels signals it.
 */
#include "platform/graphics/bitmap.h"

#include <algorithm>
#include <cstring>
#include <new>

#include "platform/graphics/canvas.h"

namespace {

// The largest pixel buffer a bitmap may hold. It keeps every byte offset inside 32 bits, which
// matters on the 32-bit platform, and turns absurd sizes into a clean allocation error.
constexpr uint64_t kMaxBitmapBytes = uint64_t(1) << 31;

TPalette MakeGreyPalette() {
  TPalette p{};
  for (uint32_t i = 0; i < 256; ++i) p[i] = RGB(i, i, i);
  return p;
}

}  // namespace

const TPalette& GreyPalette() {
  // Built on the first call and shared from then on; C++ makes this initialisation happen once
  // even with several threads.
  static const TPalette palette = MakeGreyPalette();
  return palette;
}

TBitmap::TBitmap() : palette_(GreyPalette()) {}
// Defined here because the header only declares TCanvas, and destroying the unique_ptr to it needs
// the complete type.
TBitmap::~TBitmap() = default;

void TBitmap::SetWidth(int32_t width) {
  Resize(width, height_);
}
void TBitmap::SetHeight(int32_t height) {
  Resize(width_, height);
}
void TBitmap::SetSize(int32_t width, int32_t height) {
  Resize(width, height);
}

void TBitmap::Resize(int32_t width, int32_t height) {
  width = std::max(0, width);
  height = std::max(0, height);
  if (width == width_ && height == height_) return;
  const int32_t bpp = BytesPerPixel();
  // The product is formed in 64 bits, where even two maximal int32_t sizes at 4 bytes per pixel
  // still fit, so the comparison cannot be fooled by wraparound.
  if (uint64_t(width) * uint64_t(height) * uint64_t(bpp) > kMaxBitmapBytes) throw std::bad_alloc();
  decltype(pixels_) pixels(size_t(width) * size_t(height) * size_t(bpp));
  const size_t keep_bytes = size_t(std::min(width, width_)) * size_t(bpp);
  const int32_t keep_rows = std::min(height, height_);
  // Rows are copied one by one because the stride changes with the width: growing a 32-bit bitmap
  // from 4 to 6 columns moves 16 bytes per row, from multiples of 16 to multiples of 24. Stride()
  // still gives the old stride, as width_ is updated only after the loop.
  for (int32_t y = 0; y < keep_rows && keep_bytes > 0; ++y) {
    std::memcpy(pixels.data() + size_t(y) * size_t(width) * size_t(bpp),
                pixels_.data() + size_t(y) * size_t(Stride()), keep_bytes);
  }
  pixels_.swap(pixels);
  width_ = width;
  height_ = height;
}

void TBitmap::SetPixelFormat(TPixelFormat format) {
  if (format == format_) return;
  const int32_t to_bpp = int32_t(format) / 8;
  if (uint64_t(width_) * uint64_t(height_) * uint64_t(to_bpp) > kMaxBitmapBytes) {
    throw std::bad_alloc();
  }
  decltype(pixels_) out(size_t(width_) * size_t(height_) * size_t(to_bpp));
  const size_t count = size_t(width_) * size_t(height_);
  const int32_t from_bpp = BytesPerPixel();
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* s = pixels_.data() + i * size_t(from_bpp);
    uint8_t* d = out.data() + i * size_t(to_bpp);
    uint8_t b, g, r, a = 0;
    if (format_ == TPixelFormat::pf8bit) {
      const TColor c = palette_[s[0]];
      r = uint8_t(GetRValue(c));
      g = uint8_t(GetGValue(c));
      b = uint8_t(GetBValue(c));
    } else {
      b = s[0];
      g = s[1];
      r = s[2];
      if (format_ == TPixelFormat::pf32bit) a = s[3];
    }
    if (format == TPixelFormat::pf8bit) {
      // Weights that sum to 256, so a grey pixel keeps its level exactly.
      d[0] = uint8_t((r * 77u + g * 150u + b * 29u + 128u) >> 8);
    } else {
      d[0] = b;
      d[1] = g;
      d[2] = r;
      if (format == TPixelFormat::pf32bit) d[3] = (format_ == TPixelFormat::pf32bit) ? a : 0;
    }
  }
  // The stored bytes are now grey levels, so any palette kept from before would show them in wrong
  // colours.
  if (format == TPixelFormat::pf8bit) palette_ = GreyPalette();
  pixels_.swap(out);
  format_ = format;
}

TSurface TBitmap::Surface() {
  if (format_ != TPixelFormat::pf32bit || Empty()) return {};
  return TSurface{pixels_.data(), width_, height_, Stride()};
}

TColor TBitmap::PixelColor(int32_t x, int32_t y) const {
  if (x < 0 || y < 0 || x >= width_ || y >= height_) return 0;
  const uint8_t* p = ScanLine(y) + size_t(x) * size_t(BytesPerPixel());
  if (format_ == TPixelFormat::pf8bit) return palette_[p[0]] & 0xFFFFFF;
  return RGB(p[2], p[1], p[0]);
}

TColor TBitmap::TransparentColor() const {
  if (has_transparent_color_) return transparent_color_ & 0xFFFFFF;
  // For an empty bitmap the row may be -1, which PixelColor answers with 0. While no key is set,
  // the result follows whatever is drawn on that corner pixel.
  return PixelColor(0, height_ - 1);
}

void TBitmap::SetTransparentColor(TColor color) {
  transparent_color_ = color;
  has_transparent_color_ = true;
}

TCanvas& TBitmap::Canvas() {
  // Created on first use and then kept, so pen, brush, font and clip settings persist between
  // calls.
  if (!canvas_) canvas_ = std::make_unique<TCanvas>(*this);
  return *canvas_;
}

void TBitmap::Changed() {
  if (OnChange) OnChange(*this);
}
