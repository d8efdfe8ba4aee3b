// The frames of the seven Water kinds.
#include <algorithm>
#include <cstdlib>
#include <stdexcept>
#include <vector>

#include "imaging/blend_rows.h"
#include "imaging/color_alpha.h"
#include "platform/rtl/parallel.h"
#include "water/water_asset.h"
#include "water/water_circle_trace.h"
#include "water/water_drop_block.h"
#include "water/water_rain_patches.h"
#include "water/water_row_bands.h"
#include "water/water_transition.h"

// ---- "Circles" ----

// Lays the drop image with its top-left corner at `drop` over rows begin .. end - 1 of the
// result, each pixel weighted by its own alpha. Pixels inside the discs are skipped: the new
// image covers them later in the same frame, so painting them would change nothing.
void TMervoWaterTransition::PlotDropRows(TBitmap& result, const DropCorner& drop, int32_t begin,
                                         int32_t end) {
  const water::DropBlock block =
      water::RowsOfBlock(water::BlockOnStage(drop.left, drop.top, FDropBmp.Width(),
                                             FDropBmp.Height(), result.Width(), result.Height()),
                         begin, end);
  if (block.Empty()) return;
  water::ForEachRunOutside(FDiscs.Spans(), block, [&](int32_t row, int32_t from, int32_t to) {
    blend::DrawAlphaRow(FDropBmp.Row32(row - drop.top) + (from - drop.left),
                        result.Row32(row) + from, to - from);
  });
}

// The new image inside the discs, on rows begin .. end - 1 of the result.
void TMervoWaterTransition::FillDiscRows(const TBitmap& new_image, TBitmap& result, int32_t begin,
                                         int32_t end) const {
  const std::vector<TRegion::Span>& discs = FDiscs.Spans();
  const int32_t right = std::min(result.Width(), new_image.Width());
  const int32_t bottom = std::min(end, new_image.Height());
  auto span = std::lower_bound(discs.begin(), discs.end(), begin,
                               [](const TRegion::Span& s, int32_t row) { return s.y < row; });
  for (; span != discs.end() && span->y < bottom; ++span) {
    const int32_t x0 = std::max(span->x0, 0), x1 = std::min(span->x1, right);
    if (x0 < x1)
      std::copy(new_image.Row32(span->y) + x0, new_image.Row32(span->y) + x1,
                result.Row32(span->y) + x0);
  }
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
  FRimDrops.clear();
  for (int32_t i = 0; i < kCircleCount; ++i) {
    TWaterDrop& c = FDrops[size_t(i)];
    water::TraceQuarterCircle(c.R, [&](int32_t x, int32_t y) {
      water::PaintSymmetric(c.X, c.Y, x, y, [&](int32_t px, int32_t py) {
        FRimDrops.push_back({px - FHalfWidth, py - FHalfHeight});
      });
    });
    c.R = int32_t(int64_t(c.RMax) * progress / 255);
  }
  // The new image fills the discs and covers the inner half of the drops just painted; the outer
  // half stays and accumulates from frame to frame.
  rtl::ParallelFor(result.Height(), water::kRowsPerBand, [&](int32_t begin, int32_t end) {
    for (const DropCorner& drop : FRimDrops) PlotDropRows(result, drop, begin, end);
    FillDiscRows(new_image, result, begin, end);
  });
  result.Changed();
}

// ---- "Rain" ----

void TMervoWaterTransition::RainRows(const TBitmap& new_image, TBitmap& result, int32_t begin,
                                     int32_t end) const {
  const int32_t width = result.Width(), height = result.Height();
  const int32_t bw = FDropBmp.Width(), bh = FDropBmp.Height();
  // The profile has one weight per column of the drop image it was made for.
  const int32_t columns = std::min(bw, int32_t(FProfile.size()));
  const int32_t copy_width = std::min(width, new_image.Width());
  const int32_t copy_height = std::min(height, new_image.Height());
  for (size_t i = 0; i < FRainDrops.size(); ++i) {
    const int32_t x = FRainDrops[i].X, y = FRainRows[i], top = y - FHalfHeight;
    // A band of the new picture, 128 to 192 rows above the drop image.
    const water::DropBlock band = water::RowsOfBlock(
        water::BlockOnStage(x, top - 192, bw, 64, copy_width, copy_height), begin, end);
    for (int32_t row = band.first_row; !band.Empty() && row < band.end_row; ++row) {
      std::copy(new_image.Row32(row) + band.first_col, new_image.Row32(row) + band.end_col,
                result.Row32(row) + band.first_col);
    }
    // The trail up to the drop's centre: the result keeps the profile's weight, the new image
    // gets the rest.
    const water::DropBlock trail =
        water::RowsOfBlock(water::BlockOnStage(x, y - 64, columns, 65, width, height), begin, end);
    for (int32_t row = trail.first_row; !trail.Empty() && row < trail.end_row; ++row) {
      const uint32_t* in = new_image.Row32(row);
      uint32_t* out = result.Row32(row);
      for (int32_t c = trail.first_col; c < trail.end_col; ++c) {
        TColorAlpha color;
        color.Color = in[c];
        color.SetAlpha(FProfile[size_t(c - x)]);
        out[c] = color.Blend(out[c]);
      }
    }
    // The drop image, weighted by its own alpha.
    const water::DropBlock image =
        water::RowsOfBlock(water::BlockOnStage(x, top, bw, bh, width, height), begin, end);
    for (int32_t row = image.first_row; !image.Empty() && row < image.end_row; ++row) {
      blend::DrawAlphaRow(FDropBmp.Row32(row - top) + (image.first_col - x),
                          result.Row32(row) + image.first_col, image.end_col - image.first_col);
    }
  }
}

void TMervoWaterTransition::RenderRain(TBitmap&, TBitmap& new_image, TBitmap& result,
                                       uint8_t progress) {
  for (size_t i = 0; i < FRainDrops.size(); ++i) {
    const TRainDrop& drop = FRainDrops[i];
    FRainRows[i] = int32_t(drop.YStart + (int64_t(drop.YEnd) - drop.YStart) * progress / 255);
  }
  FDropBmp.SetPixelFormat(TPixelFormat::pf32bit);
  // Later drops paint over earlier ones; the trails add up from frame to frame.
  rtl::ParallelFor(result.Height(), water::kRowsPerBand,
                   [&](int32_t begin, int32_t end) { RainRows(new_image, result, begin, end); });
  result.Changed();
}

// ---- "splash" and "Rain 2" ----

void TMervoWaterTransition::RenderRipples(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                          uint8_t progress, int32_t frequency) {
  // The ripples are strongest in the middle of the run: 5 at both ends, 25 from 128 to 133.
  const int32_t amplitude = 25 - std::abs(progress * 40 / 255 - 20);
  rtl::ParallelFor(kDropCount, 1, [&](int32_t begin, int32_t end) {
    for (int32_t i = begin; i < end; ++i) {
      const TWaterDrop& square = FDrops[size_t(i)];
      const TRect corners{square.X, square.Y, square.X + square.R, square.Y + square.R};
      FRipples[size_t(i)].Prepare(corners, frequency, amplitude);
    }
  });
  // The cross-fade, then every square in order over it, a band of rows at a time.
  old_image.SetPixelFormat(TPixelFormat::pf32bit);
  new_image.SetPixelFormat(TPixelFormat::pf32bit);
  result.SetPixelFormat(TPixelFormat::pf32bit);
  rtl::ParallelFor(result.Height(), water::kRowsPerBand, [&](int32_t begin, int32_t end) {
    bmp::CrossFadeRows(old_image, 0, 0, progress, new_image, result, begin, end - begin);
    for (const bmp::RippleField& ripple : FRipples) {
      ripple.DrawRows(new_image, old_image, progress, result, begin, end);
    }
  });
  result.Changed();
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
