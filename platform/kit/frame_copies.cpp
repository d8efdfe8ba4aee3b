#include "platform/kit/frame_copies.h"

#include <algorithm>
#include <atomic>
#include <cstring>

#include "platform/rtl/parallel.h"

namespace kit {
namespace {

// A band moves at least this many bytes: below it, waking a thread costs more than the copy.
constexpr int64_t kBytesPerBand = 256 * 1024;

// Each thread takes about this many bands of a copy, one after the other as it gets free, so that
// a thread that runs late on a busy machine does not hold the step up.
constexpr int32_t kBandsPerThread = 4;

int32_t RowsPerBand(int64_t row_bytes) {
  return int32_t(std::max<int64_t>(1, kBytesPerBand / std::max<int64_t>(row_bytes, 1)));
}

// The bytes that rows [first, last) of `s` span.
struct ByteSpan {
  const uint8_t* begin;
  const uint8_t* end;
};

ByteSpan RowsSpan(const TSurface& s, int64_t first, int64_t last) {
  const uint8_t* a = s.pixels + first * s.stride;
  const uint8_t* b = s.pixels + (last - 1) * s.stride;
  // A row is `width` pixels from its start, whichever way the rows run.
  return {std::min(a, b), std::max(a, b) + int64_t(s.width) * 4};
}

bool Overlap(ByteSpan a, ByteSpan b) {
  return a.begin < b.end && b.begin < a.end;
}

}  // namespace

void BandedBitBlt(const TSurface& dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                  const TSurface& src, int32_t sx, int32_t sy) {
  if (dst.Empty() || src.Empty() || w <= 0 || h <= 0) return;
  // The rows of the block that lie inside both surfaces, as BitBlt trims them.
  const int64_t top = std::max<int64_t>({0, -int64_t(dy), -int64_t(sy)});
  const int64_t bottom = std::min<int64_t>({h, int64_t(dst.height) - dy, int64_t(src.height) - sy});
  if (top >= bottom) return;
  if (Overlap(RowsSpan(dst, dy + top, dy + bottom), RowsSpan(src, sy + top, sy + bottom))) {
    BitBlt(dst, dx, dy, w, h, src, sx, sy);
    return;
  }
  const int32_t first = int32_t(top);
  rtl::ParallelForShared(int32_t(bottom - top), RowsPerBand(int64_t(w) * 4), kBandsPerThread,
                         [&](int32_t begin, int32_t end) {
                           BitBlt(dst, dx, dy + first + begin, w, end - begin, src, sx,
                                  sy + first + begin);
                         });
}

void PackRows(const TSurface& surface, std::vector<uint8_t>& packed) {
  const size_t row_bytes = size_t(std::max(surface.width, 0)) * 4;
  const int32_t rows = std::max(surface.height, 0);
  packed.resize(row_bytes * size_t(rows));
  rtl::ParallelForShared(
      rows, RowsPerBand(int64_t(row_bytes)), kBandsPerThread, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end; ++y) {
          std::memcpy(packed.data() + size_t(y) * row_bytes, surface.Row(y), row_bytes);
        }
      });
}

bool SameAsPacked(const std::vector<uint8_t>& packed, const TSurface& surface) {
  const size_t row_bytes = size_t(std::max(surface.width, 0)) * 4;
  const int32_t rows = std::max(surface.height, 0);
  if (packed.size() != row_bytes * size_t(rows)) return false;
  std::atomic<bool> differ{false};
  rtl::ParallelForShared(
      rows, RowsPerBand(int64_t(row_bytes)), kBandsPerThread, [&](int32_t begin, int32_t end) {
        for (int32_t y = begin; y < end && !differ.load(std::memory_order_relaxed); ++y) {
          if (std::memcmp(packed.data() + size_t(y) * row_bytes, surface.Row(y), row_bytes) != 0) {
            differ = true;
          }
        }
      });
  return !differ;
}

}  // namespace kit
