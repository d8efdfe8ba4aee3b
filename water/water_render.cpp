// The frames of the seven Water kinds.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "imaging/blend_rows.h"
#include "imaging/color_alpha.h"
#include "platform/graphics/canvas.h"
#include "water/water_asset.h"
#include "water/water_circle_trace.h"
#include "water/water_drop_block.h"
#include "water/water_rain_patches.h"
#include "water/water_transition.h"

// ---- "Circles" ----

// Lays the drop image over the result at the traced point (x, y), each pixel weighted by its own
// alpha. Pixels inside the discs are skipped: the new image covers them later in the same frame,
// so painting them would change nothing.
void TMervoWaterTransition::PlotDrop(TBitmap& result, int32_t x, int32_t y) {
  const int32_t left = x - FHalfWidth, top = y - FHalfHeight;
  const water::DropBlock block = water::BlockOnStage(left, top, FDropBmp.Width(), FDropBmp.Height(),
                                                     result.Width(), result.Height());
  if (block.Empty()) return;
  water::ForEachRunOutside(FDiscs.Spans(), block, [&](int32_t row, int32_t from, int32_t to) {
    blend::DrawAlphaRow(FDropBmp.Row32(row - top) + (from - left), result.Row32(row) + from,
                        to - from);
  });
}

void TMervoWaterTransition::BuildDiscs() {
  const TRect rows{0, 0, FResultImage->Width(), FResultImage->Height()};
  FDiscs.Clear();
  for (int32_t i = 0; i < kCircleCount; ++i) {
    const TWaterDrop& c = FDrops[size_t(i)];
    FDisc.SetEllipse(c.X - c.R, c.Y - c.R, c.X + c.R, c.Y + c.R, &rows);
    FDiscs.Unite(FDisc);
  }
}

void TMervoWaterTransition::RenderCircles(TBitmap&, TBitmap& new_image, TBitmap& result,
                                          uint8_t progress) {
  // The discs and the drops on their rims use the radii of the frame before: the first frame of
  // a new object opens no disc and lays each drop image four times on its centre.
  BuildDiscs();
  for (int32_t i = 0; i < kCircleCount; ++i) {
    TWaterDrop& c = FDrops[size_t(i)];
    water::TraceQuarterCircle(c.R, [&](int32_t x, int32_t y) {
      water::PaintSymmetric(c.X, c.Y, x, y,
                            [&](int32_t px, int32_t py) { PlotDrop(result, px, py); });
    });
    c.R = int32_t(int64_t(c.RMax) * progress / 255);
  }
  result.Changed();
  // The new image fills the discs and covers the inner half of the drops just painted; the outer
  // half stays and accumulates from frame to frame.
  TCanvas& canvas = result.Canvas();
  canvas.SelectClipRegion(&FDiscs);
  canvas.Draw(0, 0, new_image);
  canvas.SelectClipRegion(nullptr);
}

// ---- "Rain" ----

void TMervoWaterTransition::BlendTrail(const TBitmap& new_image, TBitmap& result,
                                       const TRainDrop& drop, int32_t y) {
  // The profile has one weight per column of the drop image it was made for.
  const int32_t columns = std::min(FDropBmp.Width(), int32_t(FProfile.size()));
  const int32_t first_row = std::max(0, y - 64), last_row = std::min(y, result.Height() - 1);
  const int32_t first_col = std::max(drop.X, 0);
  const int32_t end_col = int32_t(std::min<int64_t>(int64_t(drop.X) + columns, result.Width()));
  const uint8_t* weight = FProfile.data();
  for (int32_t j = first_row; j <= last_row; ++j) {
    const uint32_t* in = new_image.Row32(j);
    uint32_t* out = result.Row32(j);
    for (int32_t c = first_col; c < end_col; ++c) {
      // The result keeps the profile's weight, the new image gets the rest.
      TColorAlpha color;
      color.Color = in[c];
      color.SetAlpha(weight[c - drop.X]);
      out[c] = color.Blend(out[c]);
    }
  }
}

void TMervoWaterTransition::RenderRain(TBitmap&, TBitmap& new_image, TBitmap& result,
                                       uint8_t progress) {
  const int32_t bw = FDropBmp.Width();
  // Later drops paint over earlier ones; the trails add up from frame to frame.
  for (const TRainDrop& drop : FRainDrops) {
    const int32_t y = int32_t(drop.YStart + (int64_t(drop.YEnd) - drop.YStart) * progress / 255);
    const int32_t top = y - FHalfHeight;
    const TRect band{drop.X, top - 192, drop.X + bw, top - 128};
    result.Canvas().CopyRect(band, new_image.Canvas(), band);
    BlendTrail(new_image, result, drop, y);
    FDropBmp.DrawAlpha(drop.X, top, result);
  }
}

// ---- "splash" and "Rain 2" ----

void TMervoWaterTransition::RenderRipples(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                          uint8_t progress, int32_t frequency) {
  // The ripples are strongest in the middle of the run: 5 at both ends, 25 from 128 to 133.
  const int32_t amplitude = 25 - std::abs(progress * 40 / 255 - 20);
  bmp::CrossFade(old_image, 0, 0, progress, new_image, result);
  for (const TWaterDrop& square : FDrops) {
    const TRect corners{square.X, square.Y, square.X + square.R, square.Y + square.R};
    bmp::Ripple(new_image, corners, old_image, progress, frequency, amplitude, result);
  }
}

void TMervoWaterTransition::RenderSplash(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                         uint8_t progress) {
  RenderRipples(old_image, new_image, result, progress, 25);
}

void TMervoWaterTransition::RenderRain2(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                        uint8_t progress) {
  // No displacement below progress 10, then a frequency growing to 25.
  RenderRipples(old_image, new_image, result, progress, progress / 10);
}

// ---- "Little Rain" ----

void TMervoWaterTransition::RenderLittleRain(TBitmap&, TBitmap& new_image, TBitmap& result,
                                             uint8_t progress) {
  water::ForEachRainPatchRow(result.Width(), result.Height(), progress,
                             [&](int32_t row, int32_t first_col, const bool* keep, int32_t cols) {
                               const uint32_t* in = new_image.Row32(row) + first_col;
                               uint32_t* out = result.Row32(row) + first_col;
                               for (int32_t a = 0; a < cols; ++a) out[a] = keep[a] ? in[a] : out[a];
                             });
}

// ---- "Reflect" and "blur" ----

void TMervoWaterTransition::RequireTexture(const char* kind) const {
  // Without a texture there is nothing to sample: the error ends the transition.
  if (FDropBmp.Empty()) {
    throw std::runtime_error(std::string("Water \"") + kind +
                             "\" needs a texture, but the bitmap cast member '" +
                             Settings().CastMemberName + "' could not be loaded");
  }
}

void TMervoWaterTransition::UpdateTextureOffsets(uint8_t progress) {
  // The tiled texture travels its own width toward the direction over the run, horizontally and
  // vertically alike. Each offset is 0, d or bw - d.
  enum Shift { kNone, kForward, kBack };
  struct Offsets {
    Shift row, col;
  };
  static constexpr Offsets kByDirection[8] = {
      {kForward, kNone}, {kForward, kBack}, {kNone, kBack},    {kBack, kBack},
      {kBack, kNone},    {kBack, kForward}, {kNone, kForward}, {kForward, kForward}};
  const int32_t bw = FDropBmp.Width();
  const int32_t d = int32_t(int64_t(bw) * progress / 255);
  const int32_t direction = Settings().Direction;
  const Offsets o = direction >= 0 && direction < 8 ? kByDirection[direction] : Offsets{};
  auto amount = [&](Shift s) { return s == kNone ? 0 : s == kForward ? d : bw - d; };
  FTexRow = amount(o.row);
  FTexCol = amount(o.col);
}

void TMervoWaterTransition::RenderReflect(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                          uint8_t progress) {
  UpdateTextureOffsets(progress);
  RequireTexture("Reflect");
  // The texture shows most in the middle of the run: weight 63 from 126 to 128, 0 at the ends.
  const int32_t texture_weight = (127 - std::abs(127 - progress)) / 2;
  bmp::CrossFadeTextured(old_image, 0, 0, texture_weight, progress, FDropBmp, new_image, result,
                         FTexRow, FTexCol);
}

void TMervoWaterTransition::RenderBlur(TBitmap&, TBitmap& new_image, TBitmap& result,
                                       uint8_t progress) {
  UpdateTextureOffsets(progress);
  RequireTexture("blur");
  // The result fades into itself: each frame moves every pixel further toward the new image,
  // faster where the texture is bright in blue.
  bmp::FadeByTexture(result, 0, 0, progress, FDropBmp, new_image, result, FTexRow, FTexCol);
}
