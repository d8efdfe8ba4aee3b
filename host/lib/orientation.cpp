#include "host/lib/orientation.h"

#include <cstring>

namespace host {
namespace {

// A TIFF structure's 16- and 32-bit numbers, in the byte order its header names.
struct TiffReader {
  const uint8_t* data;
  size_t size;
  bool big_endian;

  bool Has(size_t at, size_t bytes) const { return at <= size && bytes <= size - at; }
  uint16_t U16(size_t at) const {
    return big_endian ? uint16_t(data[at] << 8 | data[at + 1])
                      : uint16_t(data[at] | data[at + 1] << 8);
  }
  uint32_t U32(size_t at) const {
    return big_endian ? uint32_t(U16(at)) << 16 | U16(at + 2)
                      : uint32_t(U16(at)) | uint32_t(U16(at + 2)) << 16;
  }
};

constexpr uint16_t kOrientationTag = 0x0112;
constexpr uint16_t kShortType = 3;

// How the source position moves for one step along a row of the seen picture (x) and for one
// step down to the next row (y), per orientation 1 to 8.
struct Mapping {
  int x_dx, x_dy, y_dx, y_dy;
};
constexpr Mapping kMappings[9] = {
    {1, 0, 0, 1},    // (not a value) as 1
    {1, 0, 0, 1},    // 1 as stored
    {-1, 0, 0, 1},   // 2 mirrored left to right
    {-1, 0, 0, -1},  // 3 turned half round
    {1, 0, 0, -1},   // 4 flipped top to bottom
    {0, 1, 1, 0},    // 5 transposed
    {0, -1, 1, 0},   // 6 turned a quarter clockwise
    {0, -1, -1, 0},  // 7 transversed
    {0, 1, -1, 0},   // 8 turned a quarter anticlockwise
};

}  // namespace

int ExifOrientation(const uint8_t* data, size_t size) {
  constexpr size_t kHeader = 6;  // "Exif\0\0"
  if (size < kHeader + 8 || std::memcmp(data, "Exif\0\0", kHeader) != 0) return 1;
  const uint8_t* tiff = data + kHeader;
  const size_t tiff_size = size - kHeader;
  if (!(tiff[0] == tiff[1] && (tiff[0] == 'I' || tiff[0] == 'M'))) return 1;
  const TiffReader r{tiff, tiff_size, tiff[0] == 'M'};
  if (r.U16(2) != 42) return 1;
  const size_t directory = r.U32(4);
  if (!r.Has(directory, 2)) return 1;
  const size_t entries = r.U16(directory);
  for (size_t i = 0; i < entries; ++i) {
    const size_t entry = directory + 2 + 12 * i;
    if (!r.Has(entry, 12)) return 1;
    if (r.U16(entry) != kOrientationTag) continue;
    if (r.U16(entry + 2) != kShortType || r.U32(entry + 4) != 1) return 1;
    const int value = r.U16(entry + 8);
    return value >= 1 && value <= 8 ? value : 1;
  }
  return 1;
}

Picture Oriented(const Picture& stored, int orientation) {
  if (orientation < 2 || orientation > 8) return stored;
  const Mapping& m = kMappings[orientation];
  const int64_t w = stored.width, h = stored.height;
  Picture seen = SwapsSides(orientation) ? Picture(stored.height, stored.width)
                                         : Picture(stored.width, stored.height);
  seen.has_alpha = stored.has_alpha;
  // The stored pixel that lands at the seen picture's top left: a side the steps walk back
  // along starts at its far end.
  const int64_t x0 = (m.x_dx < 0 || m.y_dx < 0) ? w - 1 : 0;
  const int64_t y0 = (m.x_dy < 0 || m.y_dy < 0) ? h - 1 : 0;
  const int64_t x_step = m.x_dx + m.x_dy * w;  // in pixels of the stored picture
  const int64_t y_step = m.y_dx + m.y_dy * w;
  const uint32_t* origin = stored.pixels.data() + (y0 * w + x0);
  for (int32_t y = 0; y < seen.height; ++y) {
    const uint32_t* source = origin + y * y_step;
    uint32_t* row = seen.Row(y);
    for (int32_t x = 0; x < seen.width; ++x) row[x] = source[x * x_step];
  }
  return seen;
}

}  // namespace host
