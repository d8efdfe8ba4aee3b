// The two painters a burning kind's frame is written against, and the blends of its chains.
//
// TFramePainter draws onto the result, as a run between stills shows it. TChainPainter lays the
// same covers and blends into the transition's chains in the same order, pixel by pixel, so that
// a frame composed from them with any two pictures is the frame TFramePainter would have drawn
// between those pictures. Private to the Fire renderer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "fire/fire_colors.h"
#include "fire/fire_transition.h"
#include "imaging/bmp.h"
#include "platform/graphics/canvas.h"

// ---- the blends of the chains: each the per-pixel arithmetic of the drawing call it stands
// for, on a pixel in the row layout (blue low) ----

// A flame cell of some heat, as TFlame::DrawOnto lays it.
struct TFlameBlend {
  const TFlame* flame;
  uint32_t operator()(uint32_t pixel, uint8_t heat) const { return flame->BlendPixel(pixel, heat); }
};

// bmp::BlendPixel with the fire colour of a shade: every byte b becomes (b * k + n * c) >> 8,
// k the colour's top byte, n = 255 - k, c the colour's byte for b (for the fourth byte, k).
// Two bytes at a time in 16-bit halves; b * k + n * c <= 255 * 255 leaves no carry.
struct TBandBlend {
  struct Shade {
    uint32_t kept;          // k
    uint32_t blue_red;      // n * c of bytes 0 and 2
    uint32_t fourth_green;  // n * c of bytes 1 and 3
  };
  static const Shade* Shades() {
    static const std::array<Shade, 256> shades = [] {
      std::array<Shade, 256> table{};
      for (size_t i = 0; i < table.size(); ++i) {
        const uint32_t colour = FireColors[i], k = colour >> 24, n = 255 - k;
        const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF;
        const uint32_t blue = (colour >> 16) & 0xFF;
        table[i] = {k, (n * blue) | (n * red) << 16, (n * green) | (n * k) << 16};
      }
      return table;
    }();
    return shades.data();
  }
  uint32_t operator()(uint32_t pixel, uint8_t shade) const {
    const Shade& s = Shades()[shade];
    const uint32_t low = (((pixel & 0x00FF00FFu) * s.kept + s.blue_red) >> 8) & 0x00FF00FFu;
    const uint32_t high = (((pixel >> 8) & 0x00FF00FFu) * s.kept + s.fourth_green) & 0xFF00FF00u;
    return low | high;
  }
};

// bmp::DrawAlpha of one stamp pixel s: each colour byte d becomes (d * (257 - w) + s * w) >> 8
// with w = the fourth byte of s + 1; the fourth byte becomes 0.
struct TStampBlend {
  uint32_t operator()(uint32_t d, uint32_t s) const {
    const uint32_t w = (s >> 24) + 1;
    const uint32_t rb = (((d & 0xFF00FFu) * (257 - w) + (s & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t g = (((d & 0xFF00u) * (257 - w) + (s & 0xFF00u) * w) >> 8) & 0xFF00u;
    return rb | g;
  }
};

// ---- the painters ----

class TMervoFireTransition::TFramePainter {
 public:
  TFramePainter(TMervoFireTransition& fire, TBitmap& new_image, TBitmap& result)
      : fire_(fire), new_image_(new_image), result_(result) {}

  const TBitmap& Result() const { return result_; }
  // The new picture through a region, or inside a rectangle.
  void Cover(const TRegion& region) { fire_.ClipDraw(result_, new_image_, region); }
  void Cover(const TRect& area) { result_.Canvas().CopyRect(area, new_image_.Canvas(), area); }
  // Cover, then the flame over the whole frame.
  void CoverUnderFlame(const TRegion& region) {
    fire_.ClipDrawUnderFlame(result_, new_image_, region);
  }
  void Flame() { fire_.FFlame->DrawOnto(result_); }
  // The cast bitmap with its top-left corner at (x, y).
  void Stamp(int32_t x, int32_t y) { fire_.FCastBmp->DrawAlpha(x, y, result_); }
  // One pixel of the charred band.
  void Band(int32_t x, int32_t y, uint8_t shade) {
    bmp::BlendPixel(result_, x, y, FireColors[shade]);
  }

 private:
  TMervoFireTransition& fire_;
  TBitmap& new_image_;
  TBitmap& result_;
};

class TMervoFireTransition::TChainPainter {
 public:
  explicit TChainPainter(TMervoFireTransition& fire) : fire_(fire) {}

  const TBitmap& Result() const { return *fire_.FResultImage; }
  void Cover(const TRegion& region) {
    for (const TRegion::Span& span : region.Spans()) CoverRow(span.y, span.x0, span.x1);
  }
  void Cover(const TRect& area) {
    const int32_t top = std::max(area.top, 0), bottom = std::min(area.bottom, Result().Height());
    for (int32_t y = top; y < bottom; ++y) CoverRow(y, area.left, area.right);
  }
  void CoverUnderFlame(const TRegion& region) {
    Cover(region);
    Flame();
  }
  void Flame() {
    TFlame& flame = *fire_.FFlame;
    if (!flame.Buffer()) return;
    TPixelChains<uint8_t>& chains = fire_.FShadeChains;
    const TFlameBlend blend{&flame};
    const int32_t rows = std::min(flame.Height(), chains.Height());
    const int32_t cols = std::min(flame.Width(), chains.Width());
    const bool cold_is_clear = flame.LeavesPixel(0);
    for (int32_t y = 0; y < rows; ++y) {
      const uint8_t* heat = flame.Buffer()->ScanLine(y);
      int32_t x = 0;
      for (; x + 8 <= cols; x += 8) {
        uint64_t eight;
        std::memcpy(&eight, heat + x, sizeof eight);
        if (cold_is_clear && eight == 0) continue;
        for (int32_t k = x; k < x + 8; ++k) LayHeat(chains, k, y, heat[k], blend);
      }
      for (; x < cols; ++x) LayHeat(chains, x, y, heat[x], blend);
    }
  }
  void Stamp(int32_t x, int32_t y) {
    TBmp& stamp = *fire_.FCastBmp;
    stamp.SetPixelFormat(TPixelFormat::pf32bit);  // as DrawAlpha sets it
    TPixelChains<uint32_t>& chains = fire_.FStampChains;
    // The part of the stamp inside the frame, as DrawAlpha clips it.
    const int32_t sx0 = std::max(0, -x), sx1 = std::min(stamp.Width() - 1, chains.Width() - x - 1);
    const int32_t sy0 = std::max(0, -y),
                  sy1 = std::min(stamp.Height() - 1, chains.Height() - y - 1);
    if (sx0 > sx1 || sy0 > sy1) return;
    const TStampBlend blend;
    for (int32_t sy = sy0; sy <= sy1; ++sy) {
      const uint32_t* in = stamp.Row32(sy);
      for (int32_t sx = sx0; sx <= sx1; ++sx) {
        // A transparent stamp pixel only clears the fourth byte, which any blend before it has
        // cleared already.
        if ((in[sx] >> 24) == 0 && !chains.Bare(x + sx, y + sy)) continue;
        chains.Lay(x + sx, y + sy, in[sx], blend);
      }
    }
  }
  void Band(int32_t x, int32_t y, uint8_t shade) {
    TPixelChains<uint8_t>& chains = fire_.FShadeChains;
    if (x < 0 || y < 0 || x >= chains.Width() || y >= chains.Height()) return;
    chains.Lay(x, y, shade, TBandBlend{});
  }

 private:
  // Only the chains of the run's kind are started; the other's cover nothing.
  void CoverRow(int32_t y, int32_t x0, int32_t x1) {
    fire_.FShadeChains.Cover(y, x0, x1);
    fire_.FStampChains.Cover(y, x0, x1);
  }
  static void LayHeat(TPixelChains<uint8_t>& chains, int32_t x, int32_t y, uint8_t heat,
                      const TFlameBlend& blend) {
    if (!blend.flame->LeavesPixel(heat)) chains.Lay(x, y, heat, blend);
  }

  TMervoFireTransition& fire_;
};
