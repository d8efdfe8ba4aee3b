// Encoding of packed DIBs and BMP files: BITMAPINFOHEADER, BI_RGB, bottom-up rows padded to
// 4 bytes.
#include <string>

#include "platform/dib/dib.h"

namespace dib {
namespace {

constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kFileHeaderSize = 14;

// Appends values to the caller's vector low byte first, whatever the byte order of the machine. It
// keeps a reference, so the vector must outlive the writer.
class Writer {
 public:
  explicit Writer(std::vector<uint8_t>& out) : out_(out) {}
  void U8(uint32_t v) { out_.push_back(uint8_t(v)); }
  void U16(uint32_t v) {
    U8(v);
    U8(v >> 8);
  }
  void U32(uint32_t v) {
    U16(v);
    U16(v >> 16);
  }

 private:
  std::vector<uint8_t>& out_;
};

void CheckSize(int32_t width, int32_t height) {
  if (width <= 0 || height <= 0 || width > kMaxDimension || height > kMaxDimension) {
    throw EDibError("Cannot encode a bitmap of " + std::to_string(width) + " x " +
                    std::to_string(height));
  }
}

// Bytes per row, rounded up to a multiple of 4. Five pixels of 24 bits are 120 bits: (120 + 31) /
// 32 is 4, times 4 gives 16 bytes, of which 15 hold pixels.
uint32_t Stride(int32_t width, int32_t bits) {
  return uint32_t((uint64_t(width) * uint32_t(bits) + 31) / 32 * 4);
}

// The size fields are 32-bit: a 32768 x 32768 picture of 32 bits does not fit.
uint32_t ImageSize(uint32_t stride, int32_t height, uint32_t header_bytes) {
  // Multiplied in 64 bits, because 131072 bytes per row times 32768 rows is exactly 2^32, which
  // would wrap to 0 in 32 bits.
  const uint64_t size = uint64_t(stride) * uint32_t(height);
  // Counting the headers here is what lets EncodeFile add pixel_offset and image_size in 32 bits
  // without wrapping.
  if (size + header_bytes > UINT32_MAX) throw EDibError("Bitmap too large to encode");
  return uint32_t(size);
}

// The info header and colour table of a picture whose pixel rows take `image_size` bytes.
void WriteInfo(Writer& w, int32_t width, int32_t height, int32_t bits, uint32_t image_size,
               uint32_t colors) {
  w.U32(kInfoHeaderSize);
  w.U32(uint32_t(width));
  w.U32(uint32_t(height));  // positive: bottom-up
  w.U16(1);                 // planes
  w.U16(uint32_t(bits));
  w.U32(0);  // BI_RGB
  w.U32(image_size);
  w.U32(2835);  // 72 dots per inch, in dots per metre
  w.U32(2835);
  // The 24- and 32-bit encoders pass 0, having no table. The indexed ones pass at least 1, since
  // readers take 0 there as a full table.
  w.U32(colors);
  w.U32(0);  // all colours important
}

void WriteFileHeader(Writer& w, uint32_t file_size, uint32_t pixel_offset) {
  w.U8('B');
  w.U8('M');
  w.U32(file_size);
  w.U32(0);  // reserved
  w.U32(pixel_offset);
}

void WritePalette(Writer& w, const std::array<uint32_t, 256>& palette, int32_t colors) {
  for (int32_t i = 0; i < colors; ++i) {
    // The table stores blue, green, red and a zero byte, the reverse of a colour value: 0x0000FF
    // (pure red) is written as 0, 0, 255, 0.
    const uint32_t c = palette[size_t(i)];  // colour value: red low
    w.U8(c >> 16);
    w.U8(c >> 8);
    w.U8(c);
    w.U8(0);
  }
}

// A BMP file of `bits` per pixel whose rows `put_row` writes into a zeroed buffer of the stride.
template <typename PutRow>
std::vector<uint8_t> EncodeFile(int32_t width, int32_t height, int32_t bits,
                                const std::array<uint32_t, 256>* palette, int32_t colors,
                                PutRow put_row) {
  // Must come first: a negative width would turn into a huge unsigned number in Stride.
  CheckSize(width, height);
  const uint32_t stride = Stride(width, bits);
  // With 16 colours this is 14 + 40 + 64 = 118. WritePalette must write exactly `colors` entries,
  // or the pixels would not start where the header says.
  const uint32_t pixel_offset = kFileHeaderSize + kInfoHeaderSize + uint32_t(colors) * 4;
  const uint32_t image_size = ImageSize(stride, height, pixel_offset);
  std::vector<uint8_t> out;
  out.reserve(size_t(pixel_offset) + image_size);
  Writer w(out);
  WriteFileHeader(w, pixel_offset + image_size, pixel_offset);
  WriteInfo(w, width, height, bits, image_size, uint32_t(colors));
  if (palette) WritePalette(w, *palette, colors);
  // The zero fill supplies the row padding, and the 4-bit encoder depends on it because it ORs
  // into the bytes.
  out.resize(size_t(pixel_offset) + image_size, 0);
  for (int32_t y = 0; y < height; ++y) {
    // Row 0 of the picture lands last in the file. The vector no longer grows at this point, so
    // the row pointers stay valid.
    put_row(y, out.data() + pixel_offset + size_t(height - 1 - y) * stride);
  }
  return out;
}

void CheckColors(int32_t colors, int32_t max) {
  if (colors < 1 || colors > max) {
    throw EDibError("Cannot encode a palette of " + std::to_string(colors) + " colours");
  }
}

// The count itself is already outside: with 2 colours, indices 0 and 1 pass and 2 raises the
// error.
void CheckIndex(uint8_t index, int32_t colors) {
  if (index >= colors) {
    throw EDibError("Index " + std::to_string(index) + " lies outside a palette of " +
                    std::to_string(colors) + " colours");
  }
}

}  // namespace

std::vector<uint8_t> EncodePackedDIB32(const uint32_t* pixels, int32_t width, int32_t height) {
  CheckSize(width, height);
  const size_t row = size_t(width);
  const uint32_t image_size = ImageSize(Stride(width, 32), height, kInfoHeaderSize);
  std::vector<uint8_t> out;
  out.reserve(kInfoHeaderSize + image_size);
  Writer w(out);
  WriteInfo(w, width, height, 32, image_size, 0);
  // Rows of 32 bits are a multiple of 4 bytes by nature, so the pixels are written back to back
  // with no padding and still fill image_size exactly.
  for (int32_t y = height - 1; y >= 0; --y) {
    const uint32_t* p = pixels + size_t(y) * row;
    for (size_t x = 0; x < row; ++x) w.U32(p[x]);
  }
  return out;
}

std::vector<uint8_t> EncodeBMPFile24(const uint32_t* pixels, int32_t width, int32_t height) {
  const size_t row = size_t(width);
  return EncodeFile(width, height, 24, nullptr, 0, [&](int32_t y, uint8_t* dst) {
    const uint32_t* p = pixels + size_t(y) * row;
    for (size_t x = 0; x < row; ++x) {
      dst[3 * x] = uint8_t(p[x]);
      dst[3 * x + 1] = uint8_t(p[x] >> 8);
      dst[3 * x + 2] = uint8_t(p[x] >> 16);
    }
  });
}

std::vector<uint8_t> EncodeBMPFile8(const uint8_t* indices, int32_t width, int32_t height,
                                    const std::array<uint32_t, 256>& palette, int32_t colors) {
  CheckColors(colors, 256);
  const size_t row = size_t(width);
  return EncodeFile(width, height, 8, &palette, colors, [&](int32_t y, uint8_t* dst) {
    const uint8_t* p = indices + size_t(y) * row;
    for (size_t x = 0; x < row; ++x) {
      CheckIndex(p[x], colors);
      dst[x] = p[x];
    }
  });
}

std::vector<uint8_t> EncodeBMPFile4(const uint8_t* indices, int32_t width, int32_t height,
                                    const std::array<uint32_t, 256>& palette, int32_t colors) {
  CheckColors(colors, 16);
  const size_t row = size_t(width);
  return EncodeFile(width, height, 4, &palette, colors, [&](int32_t y, uint8_t* dst) {
    const uint8_t* p = indices + size_t(y) * row;
    for (size_t x = 0; x < row; ++x) {
      CheckIndex(p[x], colors);
      // The left pixel of each pair takes the high half: indices 3 and 10 give 0x3A. With an odd
      // width the last low half stays 0.
      dst[x / 2] |= uint8_t((x & 1) ? p[x] : p[x] << 4);
    }
  });
}

}  // namespace dib
