#include "imaging/color_alpha.h"

#include <algorithm>

void TColorAlpha::ApplyBrightnessContrast(int32_t brightness, int32_t contrast) {
  uint32_t out = Color & 0xFF000000u;
  for (int shift = 0; shift <= 16; shift += 8) {
    const int64_t v = (Color >> shift) & 0xFF;
    // C++ division truncates toward zero, as the adjustment requires.
    const int64_t adjusted = v + ((v - 128) * contrast) / 255 + brightness;
    out |= uint32_t(std::clamp<int64_t>(adjusted, 0, 255)) << shift;
  }
  Color = out;
}
