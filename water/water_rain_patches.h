// The patches of "Little Rain": where each frame lays small ragged squares of the new picture.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>

#include "platform/rtl/random.h"

namespace water {

// Draws one frame's patches from the generator, the same draws in the same order whoever paints
// them, and calls stamp(row, first_col, keep, cols) for each row of each patch: the pixels
// first_col + a of the row with keep[a] true, a < cols, take the new picture.
template <class Stamp>
void ForEachRainPatchRow(int32_t width, int32_t height, uint8_t progress, Stamp stamp) {
  constexpr int32_t kMaxPatch = 32;
  const int32_t count = progress / 2 + 16;
  const int32_t n = std::clamp(width / 50, 4, kMaxPatch);  // a patch is n + 1 pixels square
  // A ragged patch with a solid centre, drawn anew every frame. mask[b][a]: row b, column a.
  std::array<std::array<bool, kMaxPatch + 1>, kMaxPatch + 1> mask;
  for (int32_t b = 0; b <= n; ++b) {
    for (int32_t a = 0; a <= n; ++a) mask[size_t(b)][size_t(a)] = rtl::Random(10) > 6;
  }
  const int32_t q = (n + 1) / 4;
  for (int32_t b = q; b <= n - q; ++b) {
    for (int32_t a = q; a <= n - q; ++a) mask[size_t(b)][size_t(a)] = true;
  }
  for (int32_t k = 0; k < count; ++k) {
    const int32_t px = rtl::Random(width - n - 1);
    const int32_t py = rtl::Random(height - n - 1);
    // On a stage smaller than a patch the patch is cut at the right and bottom edges.
    const int32_t rows = std::min(n + 1, height - py), cols = std::min(n + 1, width - px);
    for (int32_t b = 0; b < rows; ++b) stamp(py + b, px, mask[size_t(b)].data(), cols);
  }
}

}  // namespace water
