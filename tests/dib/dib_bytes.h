// Hand-built DIB bytes for the codec tests: little-endian fields appended one by one, and the
// usual headers written field by field.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <vector>

namespace dibtest {

struct Bytes {
  std::vector<uint8_t> data;

  Bytes& u8(std::initializer_list<int> values) {
    for (int v : values) data.push_back(uint8_t(v));
    return *this;
  }
  Bytes& u16(uint32_t v) { return u8({int(v & 0xFF), int((v >> 8) & 0xFF)}); }
  Bytes& u32(uint32_t v) { return u16(v & 0xFFFF).u16(v >> 16); }
  Bytes& i32(int32_t v) { return u32(uint32_t(v)); }
  Bytes& zeros(size_t n) {
    data.insert(data.end(), n, 0);
    return *this;
  }
  // An RGBQUAD colour table entry.
  Bytes& quad(int r, int g, int b) { return u8({b, g, r, 0}); }
  Bytes& append(const Bytes& more) {
    data.insert(data.end(), more.data.begin(), more.data.end());
    return *this;
  }
  size_t size() const { return data.size(); }
};

enum : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

// A BITMAPINFOHEADER, or the start of a V4 (108) or V5 (124) header with the masks given and the
// rest zero.
inline Bytes InfoHeader(int32_t width, int32_t height, int bits, uint32_t compression = kRgb,
                        uint32_t colors_used = 0, uint32_t size_image = 0,
                        uint32_t header_size = 40, std::vector<uint32_t> masks = {}) {
  Bytes b;
  b.u32(header_size).i32(width).i32(height).u16(1).u16(uint32_t(bits)).u32(compression);
  b.u32(size_image).u32(2835).u32(2835).u32(colors_used).u32(0);
  if (header_size > 40) {
    masks.resize(4, 0);
    for (uint32_t m : masks) b.u32(m);
    b.zeros(header_size - 56);
  }
  return b;
}

inline Bytes CoreHeader(int width, int height, int bits) {
  Bytes b;
  b.u32(12).u16(uint32_t(width)).u16(uint32_t(height)).u16(1).u16(uint32_t(bits));
  return b;
}

// A BMP file header in front of a packed DIB, its pixels at `pixel_offset` from the file start.
inline Bytes FileOf(const Bytes& dib, uint32_t pixel_offset) {
  Bytes b;
  b.u8({'B', 'M'}).u32(uint32_t(14 + dib.size())).u32(0).u32(pixel_offset);
  return b.append(dib);
}

// A pixel in the row layout.
constexpr uint32_t Px(uint32_t r, uint32_t g, uint32_t b, uint32_t fourth = 0) {
  return b | (g << 8) | (r << 16) | (fourth << 24);
}

}  // namespace dibtest
