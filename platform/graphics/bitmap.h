// The platform bitmap: 8-bit (with a 256-entry palette), 24-bit and 32-bit pixel formats, rows
// addressable directly, transparency with the bottom-left-pixel rule, a change notification and
// a canvas to draw on.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <memory>
#include <vector>

#include "platform/graphics/surface.h"
#include "platform/graphics/types.h"
#include "platform/rtl/zeroed_allocator.h"

class TCanvas;

enum class TPixelFormat { pf8bit = 8, pf24bit = 24, pf32bit = 32 };

using TPalette = std::array<TColor, 256>;  // colour values, red in the low byte

// The grey ramp: entry i is (i, i, i). New 8-bit bitmaps carry it.
const TPalette& GreyPalette();

class TBitmap {
 public:
  TBitmap();
  virtual ~TBitmap();
  TBitmap(const TBitmap&) = delete;
  TBitmap& operator=(const TBitmap&) = delete;

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  bool Empty() const { return width_ <= 0 || height_ <= 0; }

  // Changing a size keeps the top-left content; new pixels are 0. Sizes below 0 count as 0.
  // A bitmap larger than the platform can hold raises std::bad_alloc.
  void SetWidth(int32_t width);
  void SetHeight(int32_t height);
  void SetSize(int32_t width, int32_t height);

  TPixelFormat PixelFormat() const { return format_; }
  // Converts the pixels: 8 to 24 or 32 bits through the palette, 24 to 32 bits with the fourth
  // byte 0, 24 or 32 to 8 bits as the grey level of each pixel with the grey ramp as palette.
  void SetPixelFormat(TPixelFormat format);

  int32_t BytesPerPixel() const { return int32_t(format_) / 8; }
  int32_t Stride() const { return width_ * BytesPerPixel(); }
  uint8_t* ScanLine(int32_t y) { return pixels_.data() + size_t(y) * size_t(Stride()); }
  const uint8_t* ScanLine(int32_t y) const { return pixels_.data() + size_t(y) * size_t(Stride()); }
  // Rows of a 32-bit bitmap as pixels (blue, green, red, fourth byte).
  uint32_t* Row32(int32_t y) { return reinterpret_cast<uint32_t*>(ScanLine(y)); }
  const uint32_t* Row32(int32_t y) const { return reinterpret_cast<const uint32_t*>(ScanLine(y)); }

  // The bitmap as a surface; empty unless it holds 32-bit pixels.
  TSurface Surface();

  // The palette of an 8-bit bitmap (kept, but unused, in the other formats).
  const TPalette& Palette() const { return palette_; }
  void SetPalette(const TPalette& palette) { palette_ = palette; }

  bool Transparent() const { return transparent_; }
  void SetTransparent(bool transparent) { transparent_ = transparent; }
  // The colour key: the colour set with SetTransparentColor or, when none was set, the colour of
  // the bottom-left pixel (0 for an empty bitmap). Only red, green and blue are returned.
  TColor TransparentColor() const;
  void SetTransparentColor(TColor color);
  // The colour of pixel (x, y) as a colour value (red low), top byte 0; 0 outside.
  TColor PixelColor(int32_t x, int32_t y) const;

  TCanvas& Canvas();

  // Signals the change notification.
  void Changed();
  std::function<void(TBitmap&)> OnChange;

 private:
  void Resize(int32_t width, int32_t height);

  int32_t width_ = 0;
  int32_t height_ = 0;
  TPixelFormat format_ = TPixelFormat::pf32bit;
  // A new bitmap's pixels are zero without a pass over them: a frame's memory is first
  // touched by its first (banded) drawing.
  std::vector<uint8_t, rtl::ZeroedAllocator<uint8_t>> pixels_;
  TPalette palette_;
  bool transparent_ = false;
  bool has_transparent_color_ = false;
  TColor transparent_color_ = 0;
  std::unique_ptr<TCanvas> canvas_;
};
