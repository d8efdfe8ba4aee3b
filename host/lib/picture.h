// A picture in memory: 32-bit pixels in the row layout the plug-in uses (bytes blue, green,
// red, fourth byte; rows top-down, no padding), and the surface view the protocol takes.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/protocol.h"

namespace host {

struct Picture {
  int32_t width = 0;
  int32_t height = 0;
  // True when the fourth bytes carry the file's alpha (cast pictures only; stage pictures
  // always hold 0 there).
  bool has_alpha = false;
  std::vector<uint32_t> pixels;

  Picture() = default;
  Picture(int32_t w, int32_t h) : width(w), height(h), pixels(size_t(w) * size_t(h), 0u) {}

  uint32_t* Row(int32_t y) { return pixels.data() + size_t(y) * size_t(width); }
  const uint32_t* Row(int32_t y) const { return pixels.data() + size_t(y) * size_t(width); }
  uint32_t& At(int32_t x, int32_t y) { return Row(y)[x]; }
  uint32_t At(int32_t x, int32_t y) const { return Row(y)[x]; }
};

// Pixel values as a little-endian uint32_t: red in bits 16 to 23.
constexpr uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b) {
  return (r << 16) | (g << 8) | b;
}
constexpr uint32_t RedOf(uint32_t p) {
  return (p >> 16) & 0xFF;
}
constexpr uint32_t GreenOf(uint32_t p) {
  return (p >> 8) & 0xFF;
}
constexpr uint32_t BlueOf(uint32_t p) {
  return p & 0xFF;
}

// Clears every fourth byte, as a plain RGB stage holds its pictures.
inline void DropAlpha(Picture& picture) {
  for (uint32_t& p : picture.pixels) p &= 0x00FFFFFFu;
  picture.has_alpha = false;
}

inline MervoSurface SurfaceOf(Picture& picture) {
  return MervoSurface{reinterpret_cast<uint8_t*>(picture.pixels.data()), picture.width,
                      picture.height, picture.width * 4};
}

// The protocol takes a source picture through a non-const surface; the plug-in only reads it.
inline MervoSurface SourceSurfaceOf(const Picture& picture) {
  return SurfaceOf(const_cast<Picture&>(picture));
}

inline MervoRect RectOf(const Picture& picture) {
  return MervoRect{0, 0, picture.width, picture.height};
}

}  // namespace host
