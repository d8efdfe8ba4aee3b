// Device-independent bitmaps: decoding packed DIBs and BMP files, and encoding them.
//
// A packed DIB is a header (BITMAPCOREHEADER, BITMAPINFOHEADER, V4 or V5), the colour table
// where the format has one, and the pixel rows. Decoding handles 1, 4, 8, 16, 24 and 32 bits per
// pixel, BI_RGB, BI_RLE4, BI_RLE8 and BI_BITFIELDS, bottom-up and top-down rows, and colour
// tables shorter than the maximum. A DIB that lies (sizes that overflow, more pixels than bytes,
// offsets past the end, a width or height over 32768) raises EDibError; nothing is ever read
// outside the given bytes.
//
// This library stands alone: both the plug-in and the host link it.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <stdexcept>
#include <vector>

namespace dib {

class EDibError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

constexpr int32_t kMaxDimension = 32768;

struct Image {
  int32_t width = 0;
  int32_t height = 0;
  int32_t bits_per_pixel = 0;  // of the source: 1, 4, 8, 16, 24 or 32
  // Pixels top-down, each blue | green << 8 | red << 16 | fourth << 24 (the row layout). The
  // fourth byte is the DIB's alpha for 32-bit DIBs that carry one (an alpha mask, or BI_RGB with
  // any nonzero fourth byte) and 0 otherwise.
  std::vector<uint32_t> pixels;
  // For 1-, 4- and 8-bit DIBs: the palette (colour values, red in the low byte, unused entries
  // 0) and one index per pixel, top-down.
  bool indexed = false;
  std::array<uint32_t, 256> palette{};
  std::vector<uint8_t> indices;
};

// Decodes a packed DIB.
Image DecodePackedDIB(const uint8_t* data, size_t size);
// Decodes a BMP file (a 14-byte file header, then a packed DIB; the header's pixel offset is
// honoured).
Image DecodeBMPFile(const uint8_t* data, size_t size);

// A 32-bit BI_RGB packed DIB (BITMAPINFOHEADER, bottom-up) of the given pixels (row layout,
// top-down, width * height of them), fourth bytes kept.
std::vector<uint8_t> EncodePackedDIB32(const uint32_t* pixels, int32_t width, int32_t height);
// A 24-bit BMP file of the pixels (fourth bytes dropped).
std::vector<uint8_t> EncodeBMPFile24(const uint32_t* pixels, int32_t width, int32_t height);
// An 8-bit BMP file with the given palette (colour values) and indices, top-down.
std::vector<uint8_t> EncodeBMPFile8(const uint8_t* indices, int32_t width, int32_t height,
                                    const std::array<uint32_t, 256>& palette, int32_t colors);
// A 4-bit BMP file: indices 0..15, `colors` palette entries.
std::vector<uint8_t> EncodeBMPFile4(const uint8_t* indices, int32_t width, int32_t height,
                                    const std::array<uint32_t, 256>& palette, int32_t colors);

}  // namespace dib
