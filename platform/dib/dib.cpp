// Decoding of packed DIBs and BMP files. Every read is checked against the given bytes first; a
// header, table or pixel stream that does not fit raises EDibError.
#include "platform/dib/dib.h"

#include <bit>
#include <optional>
#include <string>

namespace dib {
namespace {

constexpr uint32_t kCoreHeaderSize = 12;
constexpr uint32_t kInfoHeaderSize = 40;
constexpr uint32_t kV4HeaderSize = 108;
constexpr uint32_t kV5HeaderSize = 124;
constexpr size_t kFileHeaderSize = 14;

enum Compression : uint32_t { kRgb = 0, kRle8 = 1, kRle4 = 2, kBitfields = 3 };

[[noreturn]] void Fail(const std::string& why) {
  throw EDibError("Invalid bitmap: " + why);
}

uint16_t U16(const uint8_t* p) {
  return uint16_t(p[0] | (p[1] << 8));
}
uint32_t U32(const uint8_t* p) {
  return uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16) | (uint32_t(p[3]) << 24);
}

// What the header says, checked for consistency but not yet against the pixel bytes.
struct Header {
  uint32_t size = 0;  // of the header itself
  bool core = false;  // BITMAPCOREHEADER: RGB triples in the colour table
  int32_t width = 0;
  int32_t height = 0;  // always positive; top_down tells the row order
  bool top_down = false;
  int32_t bits = 0;
  uint32_t compression = kRgb;
  uint32_t size_image = 0;
  uint32_t colors_used = 0;
  uint32_t masks[4] = {};  // red, green, blue, alpha; used with BI_BITFIELDS
};

bool KnownBitCount(int32_t bits, bool core) {
  switch (bits) {
    case 1:
    case 4:
    case 8:
    case 24:
      return true;
    case 16:
    case 32:
      return !core;
    default:
      return false;
  }
}

void CheckDimensions(int64_t width, int64_t height) {
  if (width <= 0) Fail("width " + std::to_string(width) + " is not positive");
  if (height == 0) Fail("height is 0");
  if (width > kMaxDimension || height > kMaxDimension || height < -int64_t(kMaxDimension)) {
    Fail("size " + std::to_string(width) + " x " + std::to_string(height) + " is too large");
  }
}

// The 12-byte header: 16-bit width and height, always bottom-up, no compression.
void ReadCoreFields(const uint8_t* data, Header& h) {
  h.core = true;
  h.width = U16(data + 4);
  h.height = U16(data + 6);
  h.bits = U16(data + 10);
  CheckDimensions(h.width, h.height);
}

// BITMAPINFOHEADER and the first 40 bytes of V4 and V5: a negative height means top-down.
void ReadInfoFields(const uint8_t* data, Header& h) {
  const int64_t width = int32_t(U32(data + 4));
  const int64_t height = int32_t(U32(data + 8));
  CheckDimensions(width, height);
  h.width = int32_t(width);
  h.top_down = height < 0;
  h.height = int32_t(h.top_down ? -height : height);
  h.bits = U16(data + 14);
  h.compression = U32(data + 16);
  h.size_image = U32(data + 20);
  h.colors_used = U32(data + 32);
}

void CheckFormat(const Header& h) {
  if (!KnownBitCount(h.bits, h.core)) Fail("unknown bit count " + std::to_string(h.bits));
  switch (h.compression) {
    case kRgb:
      break;
    case kRle8:
    case kRle4:
      if (h.bits != (h.compression == kRle8 ? 8 : 4)) Fail("RLE with a wrong bit count");
      if (h.top_down) Fail("top-down rows with RLE");
      break;
    case kBitfields:
      if (h.bits != 16 && h.bits != 32) Fail("bit fields need 16 or 32 bits");
      break;
    default:
      Fail("unknown compression " + std::to_string(h.compression));
  }
  if (h.bits <= 8 && h.colors_used > (1u << h.bits)) Fail("more colours than the bit count holds");
}

// V4 and V5 headers hold the red, green, blue and alpha masks; a plain info header is followed
// by the first three.
void ReadMasks(const uint8_t* data, size_t size, Header& h) {
  const int count = h.size >= kV4HeaderSize ? 4 : 3;
  if (size < kInfoHeaderSize + 4 * size_t(count)) Fail("bit masks run past the end");
  for (int i = 0; i < count; ++i) h.masks[i] = U32(data + kInfoHeaderSize + 4 * i);
}

Header ReadHeader(const uint8_t* data, size_t size) {
  if (size < 4) Fail("no header");
  Header h;
  h.size = U32(data);
  if (h.size != kCoreHeaderSize && h.size != kInfoHeaderSize && h.size != kV4HeaderSize &&
      h.size != kV5HeaderSize) {
    Fail("unknown header size " + std::to_string(h.size));
  }
  if (size < h.size) Fail("header runs past the end");
  if (h.size == kCoreHeaderSize) {
    ReadCoreFields(data, h);
  } else {
    ReadInfoFields(data, h);
  }
  CheckFormat(h);
  if (h.compression == kBitfields) ReadMasks(data, size, h);
  return h;
}

// One channel of a BI_BITFIELDS pixel: masked, shifted down, cut to its top 8 bits and scaled to
// 0..255 through a table.
struct Field {
  uint32_t mask = 0;
  int shift = 0;
  int drop = 0;
  uint8_t scale[256] = {};

  uint32_t operator()(uint32_t value) const { return scale[((value & mask) >> shift) >> drop]; }
};

Field MakeField(uint32_t mask, int32_t bits) {
  Field f;
  if (mask == 0) return f;  // the channel reads as 0
  if (bits < 32 && (mask >> bits) != 0) Fail("a bit field lies outside the pixel");
  f.mask = mask;
  f.shift = std::countr_zero(mask);
  const int width = std::popcount(mask);
  if ((uint64_t(mask) >> f.shift) != (uint64_t(1) << width) - 1) Fail("a bit field has gaps");
  f.drop = width > 8 ? width - 8 : 0;
  const uint32_t max = (1u << (width - f.drop)) - 1;
  for (uint32_t v = 0; v <= max; ++v) f.scale[v] = uint8_t((v * 255 + max / 2) / max);
  return f;
}

struct Fields {
  Field red, green, blue, alpha;

  uint32_t Pixel(uint32_t v) const {
    return blue(v) | (green(v) << 8) | (red(v) << 16) | (alpha(v) << 24);
  }
};

Fields MakeFields(const Header& h, const uint32_t* masks) {
  return {MakeField(masks[0], h.bits), MakeField(masks[1], h.bits), MakeField(masks[2], h.bits),
          MakeField(masks[3], h.bits)};
}

// Where the parts of a DIB lie, as offsets from its first byte.
struct Layout {
  size_t table = 0;  // the colour table
  size_t table_entries = 0;
  size_t pixels = 0;
};

Layout Locate(const Header& h, size_t size, std::optional<size_t> pixel_offset) {
  Layout at;
  at.table = h.size;
  if (h.size == kInfoHeaderSize && h.compression == kBitfields) at.table += 12;  // the masks
  const size_t entry = h.core ? 3 : 4;
  uint64_t entries = h.colors_used;
  if (h.bits <= 8 && entries == 0) entries = uint64_t(1) << h.bits;
  if (pixel_offset) {
    // A file says where its pixels start; a colour table cut short by that offset keeps only
    // the entries that fit before it.
    if (*pixel_offset < at.table || *pixel_offset > size) Fail("pixel offset outside the file");
    at.pixels = *pixel_offset;
    const uint64_t room = (at.pixels - at.table) / entry;
    if (entries > room) entries = room;
  } else {
    const uint64_t end = uint64_t(at.table) + entries * entry;
    if (end > size) Fail("colour table runs past the end");
    at.pixels = size_t(end);
  }
  at.table_entries = size_t(entries);
  return at;
}

// The palette both as colour values (red low) and as row pixels (blue low); missing entries 0.
struct Palette {
  std::array<uint32_t, 256> colors{};
  std::array<uint32_t, 256> pixels{};
};

Palette ReadPalette(const uint8_t* data, const Header& h, const Layout& at) {
  Palette p;
  const size_t entry = h.core ? 3 : 4;
  const size_t count = at.table_entries < 256 ? at.table_entries : 256;
  for (size_t i = 0; i < count; ++i) {
    const uint8_t* e = data + at.table + i * entry;
    p.colors[i] = uint32_t(e[2]) | (uint32_t(e[1]) << 8) | (uint32_t(e[0]) << 16);
    p.pixels[i] = uint32_t(e[0]) | (uint32_t(e[1]) << 8) | (uint32_t(e[2]) << 16);
  }
  return p;
}

uint64_t RowStride(const Header& h) {
  return (uint64_t(h.width) * uint64_t(h.bits) + 31) / 32 * 4;
}

// Uncompressed rows are padded to 4 bytes; the last row may lack its padding.
void CheckRowBytes(const Header& h, size_t size) {
  const uint64_t last_row = (uint64_t(h.width) * uint64_t(h.bits) + 7) / 8;
  if ((uint64_t(h.height) - 1) * RowStride(h) + last_row > size) Fail("more pixels than bytes");
}

// Rows of uncompressed pixels, whose size CheckRowBytes has checked.
void DecodeRows(const uint8_t* src, const Header& h, const Palette& palette, Image& out) {
  const uint64_t stride = RowStride(h);

  uint32_t default_masks[4] = {0x7C00, 0x03E0, 0x001F, 0};  // 5-5-5 for 16-bit BI_RGB
  const uint32_t* masks = h.compression == kBitfields ? h.masks : default_masks;
  const Fields fields =
      h.bits == 16 || h.compression == kBitfields ? MakeFields(h, masks) : Fields{};
  const size_t w = size_t(h.width);
  for (int32_t r = 0; r < h.height; ++r) {
    const uint8_t* s = src + size_t(r) * size_t(stride);
    const size_t y = size_t(h.top_down ? r : h.height - 1 - r);
    uint32_t* px = out.pixels.data() + y * w;
    uint8_t* ix = out.indexed ? out.indices.data() + y * w : nullptr;
    switch (h.bits) {
      case 1:
        for (size_t x = 0; x < w; ++x) ix[x] = (s[x >> 3] >> (7 - (x & 7))) & 1;
        break;
      case 4:
        for (size_t x = 0; x < w; ++x) ix[x] = (s[x >> 1] >> ((x & 1) ? 0 : 4)) & 15;
        break;
      case 8:
        for (size_t x = 0; x < w; ++x) ix[x] = s[x];
        break;
      case 16:
        for (size_t x = 0; x < w; ++x) px[x] = fields.Pixel(U16(s + 2 * x));
        break;
      case 24:
        for (size_t x = 0; x < w; ++x) {
          const uint8_t* p = s + 3 * x;
          px[x] = uint32_t(p[0]) | (uint32_t(p[1]) << 8) | (uint32_t(p[2]) << 16);
        }
        break;
      case 32:
        // BI_RGB keeps all four bytes: the fourth is 0 unless the writer stored an alpha there.
        if (h.compression == kRgb) {
          for (size_t x = 0; x < w; ++x) px[x] = U32(s + 4 * x);
        } else {
          for (size_t x = 0; x < w; ++x) px[x] = fields.Pixel(U32(s + 4 * x));
        }
        break;
    }
    if (ix) {
      for (size_t x = 0; x < w; ++x) px[x] = palette.pixels[ix[x]];
    }
  }
}

// BI_RLE8 and BI_RLE4 streams. Rows run bottom-up; pixels the stream never writes (skipped by
// a delta, an early end of line or the end of the bitmap) keep index 0 and the pixel 0; pixels
// of a run past the end of its row are dropped.
class RleDecoder {
 public:
  RleDecoder(const Header& h, const Palette& palette, Image& out)
      : h_(h), palette_(palette), out_(out) {}

  void Run(const uint8_t* p, size_t n) {
    size_t pos = 0;
    // A stream that stops between two commands ends the bitmap as an end-of-bitmap would.
    while (pos < n) {
      if (n - pos < 2) Fail("RLE command cut short");
      const uint32_t count = p[pos];
      const uint8_t code = p[pos + 1];
      pos += 2;
      if (count > 0) {
        const uint32_t fit = Fitting(count);
        for (uint32_t i = 0; i < fit; ++i) Put(Nibble(code, i));
        continue;
      }
      switch (code) {
        case 0:  // end of line
          x_ = 0;
          if (++y_ > h_.height) Fail("RLE runs past the image");
          break;
        case 1:  // end of bitmap
          return;
        case 2: {  // delta
          if (n - pos < 2) Fail("RLE delta cut short");
          x_ += p[pos];
          y_ += p[pos + 1];
          pos += 2;
          if (x_ > h_.width || y_ > h_.height) Fail("RLE delta runs past the image");
          break;
        }
        default: {  // an absolute run of `code` pixels, its bytes padded to a 16-bit word
          const size_t bytes = four_bit() ? (code + 1u) / 2 : code;
          if (n - pos < bytes) Fail("RLE absolute run cut short");
          const uint32_t fit = Fitting(code);
          for (uint32_t i = 0; i < fit; ++i) {
            Put(four_bit() ? Nibble(p[pos + i / 2], i) : p[pos + i]);
          }
          pos += bytes + (bytes & 1);
          if (pos > n) pos = n;  // a missing final pad byte is harmless
          break;
        }
      }
    }
  }

 private:
  bool four_bit() const { return h_.compression == kRle4; }
  // Pixel i of a byte that holds one pixel (8-bit) or two, high nibble first (4-bit).
  uint8_t Nibble(uint8_t byte, uint32_t i) const {
    if (!four_bit()) return byte;
    return (i & 1) ? (byte & 15) : (byte >> 4);
  }
  // How many of a run's `count` pixels lie in the row. Those past its end are dropped, as other
  // decoders drop them: ImageMagick pads every row's runs to a multiple of four pixels.
  uint32_t Fitting(uint32_t count) const {
    if (y_ >= h_.height) Fail("RLE runs past the image");
    const uint32_t room = uint32_t(h_.width - x_);
    return count < room ? count : room;
  }
  void Put(uint8_t index) {
    const size_t at = size_t(h_.height - 1 - y_) * size_t(h_.width) + size_t(x_++);
    out_.indices[at] = index;
    out_.pixels[at] = palette_.pixels[index];
  }

  const Header& h_;
  const Palette& palette_;
  Image& out_;
  int32_t x_ = 0;
  int32_t y_ = 0;  // counted from the bottom row
};

Image Decode(const uint8_t* data, size_t size, std::optional<size_t> pixel_offset,
             int64_t max_pixels) {
  const Header h = ReadHeader(data, size);
  const Layout at = Locate(h, size, pixel_offset);
  const int64_t count = int64_t(h.width) * h.height;
  if (count > max_pixels) Fail("more pixels than allowed");
  if (uint64_t(count) > std::vector<uint32_t>().max_size()) Fail("too many pixels to hold");
  const bool rle = h.compression == kRle8 || h.compression == kRle4;
  const uint8_t* src = data + at.pixels;
  size_t available = size - at.pixels;
  if (rle) {
    if (h.size_image > available) Fail("compressed size runs past the end");
    if (h.size_image != 0) available = h.size_image;
  } else {
    CheckRowBytes(h, available);  // before allocating for what the header claims
  }

  Image out;
  out.width = h.width;
  out.height = h.height;
  out.bits_per_pixel = h.bits;
  out.indexed = h.bits <= 8;
  out.pixels.assign(size_t(count), 0);
  if (out.indexed) out.indices.assign(size_t(count), 0);
  const Palette palette = out.indexed ? ReadPalette(data, h, at) : Palette{};
  out.palette = palette.colors;

  if (rle) {
    RleDecoder(h, palette, out).Run(src, available);
  } else {
    DecodeRows(src, h, palette, out);
  }
  return out;
}

}  // namespace

Image DecodePackedDIB(const uint8_t* data, size_t size) {
  return DecodePackedDIB(data, size, int64_t(kMaxDimension) * kMaxDimension);
}

Image DecodePackedDIB(const uint8_t* data, size_t size, int64_t max_pixels) {
  if (data == nullptr) size = 0;
  return Decode(data, size, std::nullopt, max_pixels);
}

Image DecodeBMPFile(const uint8_t* data, size_t size) {
  return DecodeBMPFile(data, size, int64_t(kMaxDimension) * kMaxDimension);
}

Image DecodeBMPFile(const uint8_t* data, size_t size, int64_t max_pixels) {
  if (data == nullptr || size < kFileHeaderSize) Fail("no file header");
  if (data[0] != 'B' || data[1] != 'M') Fail("not a BMP file");
  const uint32_t offset = U32(data + 10);
  if (offset < kFileHeaderSize || offset > size) Fail("pixel offset outside the file");
  return Decode(data + kFileHeaderSize, size - kFileHeaderSize, offset - kFileHeaderSize,
                max_pixels);
}

}  // namespace dib
