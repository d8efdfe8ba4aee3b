// TColorAlpha: one 32-bit colour with an alpha byte on top, blended and adjusted channel by
// channel. The three colour channels are treated alike, so a value in either byte order (row
// pixel or colour value) may be held.
#pragma once

#include <cstdint>

class TColorAlpha {
 public:
  uint32_t Color = 0;

  uint32_t GetAlpha() const { return Color >> 24; }
  uint32_t GetRed() const { return (Color >> 16) & 0xFF; }
  uint32_t GetGreen() const { return (Color >> 8) & 0xFF; }
  uint32_t GetBlue() const { return Color & 0xFF; }

  void SetAlpha(int32_t a) { Color = (Color & 0xFFFFFFu) + (uint32_t(a & 255) << 24); }

  // Each channel: (a * ch(c) + (256 - a) * ch(Color)) >> 8, with a = GetAlpha(); top byte 0.
  uint32_t Blend(uint32_t c) const {
    const uint32_t a = GetAlpha(), k = 256 - a;
    const uint32_t hi = ((((c >> 16) & 0xFF) * a + ((Color >> 16) & 0xFF) * k) >> 8) << 16;
    const uint32_t mid = ((((c >> 8) & 0xFF) * a + ((Color >> 8) & 0xFF) * k) >> 8) << 8;
    const uint32_t lo = ((c & 0xFF) * a + (Color & 0xFF) * k) >> 8;
    return hi | mid | lo;
  }

  // Each channel v := clamp(v + ((v - 128) * contrast) div 255 + brightness, 0, 255); alpha kept.
  void ApplyBrightnessContrast(int32_t brightness, int32_t contrast);
};
