/*
 * Copies pixel blocks between surfaces: equal sizes go row by row after one trim against both
 * surfaces, other sizes pick one source pixel per destination pixel, without blending.
 */
#include "platform/graphics/surface.h"

#include <algorithm>
#include <cstring>

void BitBlt(const TSurface& dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const TSurface& src,
            int32_t sx, int32_t sy) {
  if (dst.Empty() || src.Empty() || w <= 0 || h <= 0) return;
  // Trim the block on each side so that both the source and the destination stay inside.
  const int64_t left = std::max<int64_t>({0, -int64_t(dx), -int64_t(sx)});
  const int64_t top = std::max<int64_t>({0, -int64_t(dy), -int64_t(sy)});
  // Offsets count from the block's own corner: w = 10 at dx = 3 in a dst 8 wide ends at 5.
  const int64_t right = std::min<int64_t>({w, int64_t(dst.width) - dx, int64_t(src.width) - sx});
  const int64_t bottom = std::min<int64_t>({h, int64_t(dst.height) - dy, int64_t(src.height) - sy});
  if (left >= right || top >= bottom) return;
  const size_t bytes = size_t(right - left) * 4;
  for (int64_t j = top; j < bottom; ++j) {
    uint32_t* to = dst.Row(int32_t(dy + j)) + (dx + left);
    const uint32_t* from = src.Row(int32_t(sy + j)) + (sx + left);
    // memmove, since both surfaces may view the same memory and a row may overlap itself.
    std::memmove(to, from, bytes);
  }
}

void StretchBlt(const TSurface& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                const TSurface& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh) {
  if (dst.Empty() || src.Empty() || dw <= 0 || dh <= 0 || sw <= 0 || sh <= 0) return;
  if (dw == sw && dh == sh) {
    BitBlt(dst, dx, dy, dw, dh, src, sx, sy);
    return;
  }
  // Only the destination is trimmed up front; source bounds are tested per sample.
  const int64_t i0 = std::max<int64_t>(0, -int64_t(dx));
  const int64_t i1 = std::min<int64_t>(dw, int64_t(dst.width) - dx);
  const int64_t j0 = std::max<int64_t>(0, -int64_t(dy));
  const int64_t j1 = std::min<int64_t>(dh, int64_t(dst.height) - dy);
  for (int64_t j = j0; j < j1; ++j) {
    // Samples at the row's middle: sh = 2, dh = 4 gives offsets 0, 0, 1, 1.
    const int64_t srow = sy + ((2 * j + 1) * sh) / (2 * int64_t(dh));
    if (srow < 0 || srow >= src.height) continue;
    const uint32_t* from = src.Row(int32_t(srow));
    uint32_t* to = dst.Row(int32_t(dy + j));
    for (int64_t i = i0; i < i1; ++i) {
      const int64_t scol = sx + ((2 * i + 1) * sw) / (2 * int64_t(dw));
      // Skips rather than stops, because with a negative sx later columns can still land inside
      // src.
      if (scol < 0 || scol >= src.width) continue;
      to[dx + i] = from[scol];
    }
  }
}
