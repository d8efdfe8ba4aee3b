// Plain geometric and colour types shared by the graphics layer and everything above it.
#pragma once

#include <cstdint>

// A colour value: red in bits 0-7, green in 8-15, blue in 16-23; the top byte is 0 in settings
// and palettes, or a weight where an operation says so. It differs from the pixel layout of a
// 32-bit row (blue in the low byte).
using TColor = uint32_t;

constexpr TColor RGB(uint32_t r, uint32_t g, uint32_t b) {
  return r | (g << 8) | (b << 16);
}
constexpr uint32_t GetRValue(TColor c) {
  return c & 0xFF;
}
constexpr uint32_t GetGValue(TColor c) {
  return (c >> 8) & 0xFF;
}
constexpr uint32_t GetBValue(TColor c) {
  return (c >> 16) & 0xFF;
}

// Converts between a colour value and a 32-bit row pixel (blue, green, red, fourth byte in
// memory, i.e. red in bits 16-23 read as little-endian). The top byte travels unchanged.
constexpr uint32_t ColorToPixel(TColor c) {
  return (c & 0xFF00FF00u) | ((c & 0xFF) << 16) | ((c >> 16) & 0xFF);
}
constexpr TColor PixelToColor(uint32_t p) {
  return ColorToPixel(p);
}

struct TPoint {
  int32_t x = 0;
  int32_t y = 0;
  friend bool operator==(const TPoint&, const TPoint&) = default;
};

// Left and top inclusive, right and bottom exclusive (the platform's rectangle).
struct TRect {
  int32_t left = 0;
  int32_t top = 0;
  int32_t right = 0;
  int32_t bottom = 0;
  int32_t Width() const { return right - left; }
  int32_t Height() const { return bottom - top; }
  friend bool operator==(const TRect&, const TRect&) = default;
};
