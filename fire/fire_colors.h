// The built-in fire colours: entry i is the colour of heat i (red in the low byte, then green,
// then blue) with floor(i / 2) in the top byte.
//
// The flame uses the table as its default palette and ignores the top byte; the "BurningCenter"
// band uses it with BlendPixel, where the top byte is the weight kept from the old pixel, so the
// band grows more transparent as it gets hotter.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics/types.h"

namespace fire_colors {

// red = min(255, floor(3i / 2)), green = min(255, floor(i^3 / 26880)), blue = floor(i^4 / 2^24).
constexpr TColor HeatColor(uint32_t i) {
  const uint64_t n = i;
  const uint64_t red = (3 * n) / 2, green = (n * n * n) / 26880, blue = (n * n * n * n) >> 24;
  return RGB(uint32_t(red < 255 ? red : 255), uint32_t(green < 255 ? green : 255), uint32_t(blue));
}

constexpr std::array<TColor, 256> MakeFireColors() {
  std::array<TColor, 256> table{};
  for (uint32_t i = 0; i < 256; ++i) table[i] = HeatColor(i) | ((i / 2) << 24);
  return table;
}

}  // namespace fire_colors

inline constexpr std::array<TColor, 256> FireColors = fire_colors::MakeFireColors();
