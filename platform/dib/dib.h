// Device-independent bitmaps: decoding packed DIBs and BMP files, and encoding them.
//
// A packed DIB is a header (BITMAPCOREHEADER, BITMAPINFOHEADER, V4 or V5), the colour table
// where the format has one, and the pixel rows. Decoding handles 1, 4, 8, 16, 24 and 32 bits per
// pixel, BI_RGB, BI_RLE4, BI_RLE8 and BI_BITFIELDS, bottom-up and top-down rows, and colour
// tables shorter than the maximum. A DIB that lies (sizes that overflow, more pixels than bytes,
// offsets past the end, a width or height over 32768, a width or height that is not positive,
// an unknown header size, bit count or compression, bit masks with gaps or outside the pixel,
// RLE that runs past the image or is cut short, a delta past its row, top-down RLE) raises
// EDibError; nothing is ever read outside the given bytes.
//
// 16- and 32-bit BI_RGB pixels are 5-5-5 and 8-8-8. BI_BITFIELDS channels of any width are
// scaled to 8 bits (wider ones keep their top 8 bits). Pixels an RLE stream never writes
// (skipped by a delta, an early end of line or the end of the bitmap) are index 0 and pixel 0:
// black with a fourth byte of 0. Pixels of an RLE run past the end of its row are dropped, as
// other decoders do (ImageMagick pads each row's runs to a multiple of four pixels).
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
  // fourth byte is the DIB's alpha for DIBs that carry one (an alpha bit mask, or 32-bit BI_RGB
  // with any nonzero fourth byte) and 0 otherwise. Indexed DIBs fill it from the palette.
  std::vector<uint32_t> pixels;
  // For 1-, 4- and 8-bit DIBs: the palette (colour values, red in the low byte, unused entries
  // 0) and one index per pixel, top-down.
  bool indexed = false;
  std::array<uint32_t, 256> palette{};
  std::vector<uint8_t> indices;
};

// Decodes a packed DIB: header, bit masks, colour table and pixels back to back.
Image DecodePackedDIB(const uint8_t* data, size_t size);
// Decodes a BMP file (a 14-byte file header, then a packed DIB; the header's pixel offset is
// honoured, and a colour table that it cuts short keeps the entries before it).
Image DecodeBMPFile(const uint8_t* data, size_t size);
// The same, refusing a picture of more than `max_pixels` pixels before anything is allocated
// (a few bytes of RLE can describe a picture of 32768 x 32768).
Image DecodePackedDIB(const uint8_t* data, size_t size, int64_t max_pixels);
Image DecodeBMPFile(const uint8_t* data, size_t size, int64_t max_pixels);

// The encoders raise EDibError for a width or height outside 1..32768, a colour count outside
// the format's range, or an index that the palette does not hold.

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
