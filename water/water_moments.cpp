// Frames between moving pictures for the kinds that compose them from the moment's two pictures
// themselves: what they keep between frames never holds a pixel, so every frame is the frame a
// run between that moment's two pictures, as stills, gives at the same step.
#include <algorithm>
#include <cstdint>
#include <stdexcept>
#include <utility>

#include "platform/rtl/parallel.h"
#include "water/water_asset.h"
#include "water/water_blur_chain.h"
#include "water/water_circle_trace.h"
#include "water/water_drop_block.h"
#include "water/water_moment_rows.h"
#include "water/water_rain_patches.h"
#include "water/water_row_bands.h"
#include "water/water_transition.h"

bool TMervoWaterTransition::MomentStep(const TSurface& old_picture, const TSurface& new_picture,
                                       const TSurface& stage, const TRect& rect, int32_t elapsed,
                                       int32_t duration, bool draw) {
  const Kind* kind = KindOf(Settings().Mode);
  if (!kind || !kind->step_moment) {
    return TMervoCustomTransition::MomentStep(old_picture, new_picture, stage, rect, elapsed,
                                              duration, draw);
  }
  // The driver's steps: the first shows the old picture, the others one frame each.
  if (duration == 0) return true;
  const bool finished = std::min(elapsed, duration) >= duration;
  if (!FOldImage) return finished;
  if (FFirstStep) {
    FFirstStep = false;
    FMomentSteps = 0;
    if (kind->prepare_moments) {
      (this->*kind->prepare_moments)(FResultImage->Width(), FResultImage->Height());
    }
    return finished;
  }
  const uint8_t progress = Progress(elapsed, duration);
  if (!draw) {
    (this->*kind->step_moment)(progress, nullptr);
    return finished;
  }
  const MomentRows rows = RowsOf(old_picture, new_picture, stage, rect);
  (this->*kind->step_moment)(progress, &rows);
  if (rows.out.pixels != stage.pixels) {
    BitBlt(stage, rect.left, rect.top, FResultImage->Width(), FResultImage->Height(),
           FResultImage->Surface(), 0, 0);
  }
  return finished;
}

TMervoWaterTransition::MomentRows TMervoWaterTransition::RowsOf(const TSurface& old_picture,
                                                                const TSurface& new_picture,
                                                                const TSurface& stage,
                                                                const TRect& rect) {
  const int32_t w = FResultImage->Width(), h = FResultImage->Height();
  auto holds_block = [&](const TSurface& s) {
    return !s.Empty() && rect.left >= 0 && rect.top >= 0 && int64_t(rect.left) + w <= s.width &&
           int64_t(rect.top) + h <= s.height;
  };
  // The bytes a surface spans, whichever way its rows run.
  auto span_of = [](const TSurface& s) {
    const uintptr_t first = uintptr_t(s.Row(0)), last = uintptr_t(s.Row(s.height - 1));
    return std::pair<uintptr_t, uintptr_t>{std::min(first, last),
                                           std::max(first, last) + uintptr_t(s.width) * 4};
  };
  auto apart = [&](const TSurface& a, const TSurface& b) {
    const auto sa = span_of(a), sb = span_of(b);
    return sa.second <= sb.first || sb.second <= sa.first;
  };
  if (holds_block(old_picture) && holds_block(new_picture) && holds_block(stage) &&
      apart(stage, old_picture) && apart(stage, new_picture)) {
    return {old_picture, new_picture, stage, rect.left, rect.top};
  }
  // Pictures or a stage that do not hold the whole block go through the frame images, clipped
  // as the driver clips them; so does a stage drawn in place of a picture, which a frame would
  // otherwise read after writing it.
  BitBlt(FOldImage->Surface(), 0, 0, w, h, old_picture, rect.left, rect.top);
  BitBlt(FNewImage->Surface(), 0, 0, w, h, new_picture, rect.left, rect.top);
  return {FOldImage->Surface(), FNewImage->Surface(), FResultImage->Surface(), 0, 0};
}

// ---- "Little Rain" ----

void TMervoWaterTransition::PrepareLittleRainMoments(int32_t width, int32_t height) {
  FCovered.assign(size_t(width) * size_t(height), 0);
}

void TMervoWaterTransition::StepLittleRain(uint8_t progress, const MomentRows* rows) {
  // A patch copies the new picture whole, so a pixel shows the new picture once any patch has
  // covered it and the old one until then.
  const int32_t width = FResultImage->Width(), height = FResultImage->Height();
  water::ForEachRainPatchRow(
      width, height, progress, [&](int32_t row, int32_t first_col, const bool* keep, int32_t cols) {
        uint8_t* covered = FCovered.data() + size_t(row) * size_t(width) + size_t(first_col);
        for (int32_t a = 0; a < cols; ++a) covered[a] |= uint8_t(keep[a]);
      });
  if (!rows) return;
  rtl::ParallelFor(height, water::kRowsPerBand, [&](int32_t begin, int32_t end) {
    for (int32_t y = begin; y < end; ++y) {
      water::SelectRow(FCovered.data() + size_t(y) * size_t(width), rows->Old(y), rows->New(y),
                       rows->Out(y), width);
    }
  });
}

// ---- "blur" ----

void TMervoWaterTransition::PrepareBlurMoments(int32_t, int32_t) {
  FBlurSteps.clear();
  // A run of up to 1024 steps records them without allocating.
  FBlurSteps.reserve(1024);
}

void TMervoWaterTransition::StepBlur(uint8_t progress, const MomentRows* rows) {
  // Each frame fades the previous one toward the new picture, and the rounding of every fade
  // stays in the pixel, so a frame is the whole chain of fades again from the moment's old
  // picture. Only the chain's offsets and weights are kept; each row runs through the whole
  // chain in registers. A step of progress 0 moves nothing.
  UpdateTextureOffsets(progress);
  RequireTexture("blur");
  if (progress > 0) FBlurSteps.push_back({FTexRow, FTexCol, progress});
  if (!rows) return;
  FDropBmp.SetPixelFormat(TPixelFormat::pf32bit);
  const int32_t width = FResultImage->Width(), height = FResultImage->Height();
  const int32_t tex_width = FDropBmp.Width(), tex_height = FDropBmp.Height();
  auto wrap = [](int64_t a, int32_t m) {
    const int64_t r = a % m;
    return int32_t(r < 0 ? r + m : r);
  };
  const int32_t step_count = int32_t(FBlurSteps.size());
  // The chain runs a share of the steps at a time; a later share goes on from the row the one
  // before left, which holds every bit of the fades so far. Each band of rows has its own
  // weights, sized at the first frame and whenever more threads share the rows.
  constexpr int32_t kShare = 128;
  const int32_t bands = std::max(1, std::min(rtl::ThreadCount(), height / water::kRowsPerBand));
  const size_t entries_per_band = size_t(kShare) * water::FadeWeights::Stride(tex_width, width);
  if (FBlurWeights.size() < size_t(bands) * entries_per_band) {
    FBlurWeights.resize(size_t(bands) * entries_per_band);
  }
  rtl::ParallelFor(bands, 1, [&](int32_t first_band, int32_t end_band) {
    for (int32_t band = first_band; band < end_band; ++band) {
      water::FadeWeights weights(FBlurWeights.data() + size_t(band) * entries_per_band, tex_width,
                                 width);
      const int32_t begin = int32_t(int64_t(height) * band / bands);
      const int32_t end = int32_t(int64_t(height) * (band + 1) / bands);
      for (int32_t y = begin; y < end; ++y) {
        const uint32_t* from = rows->Old(y);
        for (int32_t first = 0; first < step_count || first == 0; first += kShare) {
          const int32_t count = std::min(kShare, step_count - first);
          for (int32_t s = 0; s < count; ++s) {
            const BlurStep& step = FBlurSteps[size_t(first + s)];
            weights.Fill(s, FDropBmp.Row32(wrap(int64_t(step.tex_row) + y, tex_height)),
                         wrap(step.tex_col, tex_width), step.progress);
          }
          water::FadeChainRow(from, rows->New(y), rows->Out(y), width, weights, count);
          from = rows->Out(y);
        }
      }
    }
  });
}

// ---- "Circles" ----

void TMervoWaterTransition::PrepareCircleMoments(int32_t width, int32_t height) {
  FLastNew.assign(size_t(width) * size_t(height), 0);
  FStamps.clear();
  FStamps.reserve(size_t(1) << 16);
  FStampsGone.reserve(size_t(1) << 16);
  // The discs still hold the union that sized their storage: a copy sizes this one alike.
  FLastDiscs.CopySpans(FDiscs);
  FLastDiscs.Clear();
}

void TMervoWaterTransition::MarkPixelsLeavingDiscs(uint32_t last_step) {
  // Both span lists are sorted by row, then column, and apart within a row.
  const int32_t width = FResultImage->Width(), height = FResultImage->Height();
  const std::vector<TRegion::Span>& now = FDiscs.Spans();
  auto mark = [&](int32_t y, int32_t x0, int32_t x1) {
    x0 = std::max(x0, 0);
    x1 = std::min(x1, width);
    if (x1 > x0) std::fill_n(FLastNew.data() + size_t(y) * size_t(width) + x0, x1 - x0, last_step);
  };
  auto cur = now.begin();
  for (const TRegion::Span& before : FLastDiscs.Spans()) {
    if (before.y < 0 || before.y >= height) continue;
    while (cur != now.end() &&
           (cur->y < before.y || (cur->y == before.y && cur->x1 <= before.x0))) {
      ++cur;
    }
    int32_t x = before.x0;
    for (auto c = cur; c != now.end() && c->y == before.y && c->x0 < before.x1; ++c) {
      if (c->x0 > x) mark(before.y, x, c->x0);
      x = std::max(x, c->x1);
    }
    if (x < before.x1) mark(before.y, x, before.x1);
  }
}

void TMervoWaterTransition::StepCircles(uint8_t progress, const MomentRows* rows) {
  // A pixel shows the new picture from the last step whose discs covered it (the old picture if
  // none did), with every drop image laid on it after that step blended on in order. So the
  // discs' last step per pixel and the drop images not yet covered make any moment's frame.
  const int32_t width = FResultImage->Width(), height = FResultImage->Height();
  const uint32_t step = ++FMomentSteps;
  BuildDiscs();
  MarkPixelsLeavingDiscs(step - 1);
  FLastDiscs.CopySpans(FDiscs);
  const std::vector<TRegion::Span>& discs = FDiscs.Spans();
  auto block_of = [&](const CircleStamp& stamp) {
    return water::BlockOnStage(stamp.left, stamp.top, FDropBmp.Width(), FDropBmp.Height(), width,
                               height);
  };
  // A drop image the discs cover shows nowhere any more, in this frame or a later one.
  auto gone = [&](const CircleStamp& stamp) {
    const water::DropBlock block = block_of(stamp);
    return block.Empty() || water::Covers(discs, block);
  };
  water::LetGoOf(FStamps, FStampsGone, gone);
  // The drop images of this step, as RenderCircles lays them.
  for (int32_t i = 0; i < kCircleCount; ++i) {
    TWaterDrop& c = FDrops[size_t(i)];
    water::TraceQuarterCircle(c.R, [&](int32_t x, int32_t y) {
      water::PaintSymmetric(c.X, c.Y, x, y, [&](int32_t px, int32_t py) {
        const CircleStamp stamp{px - FHalfWidth, py - FHalfHeight, step};
        if (!gone(stamp)) FStamps.push_back(stamp);
      });
    });
    c.R = int32_t(int64_t(c.RMax) * progress / 255);
  }
  if (!rows) return;
  rtl::ParallelFor(height, water::kRowsPerBand,
                   [&](int32_t begin, int32_t end) { ComposeCircleRows(*rows, begin, end); });
}

void TMervoWaterTransition::ComposeCircleRows(const MomentRows& rows, int32_t begin,
                                              int32_t end) const {
  const int32_t width = FResultImage->Width(), height = FResultImage->Height();
  const std::vector<TRegion::Span>& discs = FDiscs.Spans();
  // Inside this step's discs the new picture; outside, the picture of the pixel's last fill.
  // Rows above `row`, and the columns of `row` before `col`, are done.
  int32_t row = begin, col = 0;
  auto copy_new = [&](int32_t y, int32_t from, int32_t to) {
    if (to > from) std::copy(rows.New(y) + from, rows.New(y) + to, rows.Out(y) + from);
  };
  auto finish_rows_before = [&](int32_t y) {
    for (; row < y; ++row, col = 0) copy_new(row, col, width);
  };
  water::ForEachRunOutside(discs, {0, width, begin, end}, [&](int32_t y, int32_t from, int32_t to) {
    finish_rows_before(y);
    copy_new(y, col, from);
    water::SelectFilledRow(FLastNew.data() + size_t(y) * size_t(width) + from, rows.Old(y) + from,
                           rows.New(y) + from, rows.Out(y) + from, to - from);
    col = to;
  });
  finish_rows_before(end);
  for (const CircleStamp& stamp : FStamps) {
    // Inside this step's discs every pixel was filled at this step, after any drop image.
    const water::DropBlock block =
        water::RowsOfBlock(water::BlockOnStage(stamp.left, stamp.top, FDropBmp.Width(),
                                               FDropBmp.Height(), width, height),
                           begin, end);
    if (block.Empty()) continue;
    water::ForEachRunOutside(discs, block, [&](int32_t y, int32_t from, int32_t to) {
      water::DrawAlphaRowAfter(
          FDropBmp.Row32(y - stamp.top) + (from - stamp.left), rows.Out(y) + from,
          FLastNew.data() + size_t(y) * size_t(width) + from, stamp.step, to - from);
    });
  }
}

// ---- "Rain" ----

void TMervoWaterTransition::PrepareRainMoments(int32_t width, int32_t height) {
  FLastNew.assign(size_t(width) * size_t(height), 0);
  FRainStamps.clear();
  FRainStamps.reserve(size_t(1) << 16);
  FStampsGone.reserve(size_t(1) << 16);
  FRainSeq = 0;
  FDropBmp.SetPixelFormat(TPixelFormat::pf32bit);
}

bool TMervoWaterTransition::RainStampGone(const RainStamp& stamp) const {
  // Gone once every pixel of its trail and drop image took the new picture after it. The rows
  // nearest the drop are the last a band reaches, so they are looked at first.
  const int32_t width = FResultImage->Width(), height = FResultImage->Height();
  const int32_t x = FRainDrops[size_t(stamp.drop)].X, top = stamp.y - FHalfHeight;
  const int32_t first_col = std::max(x, 0);
  const int32_t end_col = int32_t(std::min<int64_t>(int64_t(x) + FDropBmp.Width(), width));
  const int32_t first_row = std::max(std::min(stamp.y - 64, top), 0);
  const int32_t end_row = int32_t(std::min<int64_t>(
      std::max<int64_t>(int64_t(stamp.y) + 1, int64_t(top) + FDropBmp.Height()), height));
  for (int32_t row = end_row - 1; row >= first_row; --row) {
    const uint32_t* last = FLastNew.data() + size_t(row) * size_t(width);
    for (int32_t c = first_col; c < end_col; ++c) {
      if (last[c] <= stamp.seq) return false;
    }
  }
  return true;
}

void TMervoWaterTransition::StepRain(uint8_t progress, const MomentRows* rows) {
  // Each drop copies a band of the new picture, then blends its trail toward the new picture and
  // lays its image. A pixel shows the new picture from the last band that copied it (the old
  // picture if none did), with every trail and drop image laid on it after that band applied in
  // order. So the last band per pixel and the trails and images not yet covered make any
  // moment's frame.
  const int32_t width = FResultImage->Width(), height = FResultImage->Height();
  const int32_t bw = FDropBmp.Width();
  for (size_t i = 0; i < FRainDrops.size(); ++i) {
    const TRainDrop& drop = FRainDrops[i];
    const int32_t y = int32_t(drop.YStart + (int64_t(drop.YEnd) - drop.YStart) * progress / 255);
    const int32_t top = y - FHalfHeight;
    // Numbers stay below 2^31 for the comparisons of the row kernels.
    if (FRainSeq >= 0x7FFFFFF0u) throw std::runtime_error("Water \"Rain\": too many steps");
    const uint32_t seq = ++FRainSeq;
    const water::DropBlock band = water::BlockOnStage(drop.X, top - 192, bw, 64, width, height);
    for (int32_t row = band.first_row; !band.Empty() && row < band.end_row; ++row) {
      std::fill_n(FLastNew.data() + size_t(row) * size_t(width) + band.first_col,
                  band.end_col - band.first_col, seq);
    }
    FRainStamps.push_back({int32_t(i), y, seq});
  }
  water::LetGoOf(FRainStamps, FStampsGone,
                 [&](const RainStamp& stamp) { return RainStampGone(stamp); });
  if (!rows) return;
  rtl::ParallelFor(height, water::kRowsPerBand,
                   [&](int32_t begin, int32_t end) { ComposeRainRows(*rows, begin, end); });
}

void TMervoWaterTransition::ComposeRainRows(const MomentRows& rows, int32_t begin,
                                            int32_t end) const {
  const int32_t width = FResultImage->Width(), height = FResultImage->Height();
  const int32_t bw = FDropBmp.Width(), bh = FDropBmp.Height();
  for (int32_t y = begin; y < end; ++y) {
    water::SelectFilledRow(FLastNew.data() + size_t(y) * size_t(width), rows.Old(y), rows.New(y),
                           rows.Out(y), width);
  }
  const int32_t columns = std::min(bw, int32_t(FProfile.size()));
  for (const RainStamp& stamp : FRainStamps) {
    const int32_t x = FRainDrops[size_t(stamp.drop)].X, top = stamp.y - FHalfHeight;
    const uint32_t* last_rows = FLastNew.data();
    // The trail, as the stills frame blends it.
    const water::DropBlock trail = water::RowsOfBlock(
        water::BlockOnStage(x, stamp.y - 64, columns, 65, width, height), begin, end);
    for (int32_t row = trail.first_row; !trail.Empty() && row < trail.end_row; ++row) {
      const size_t at = size_t(row) * size_t(width) + size_t(trail.first_col);
      water::BlendTrailRowUpTo(rows.New(row) + trail.first_col, rows.Out(row) + trail.first_col,
                               FProfile.data() + (trail.first_col - x), last_rows + at, stamp.seq,
                               trail.end_col - trail.first_col);
    }
    // The drop image, as DrawAlpha lays it.
    const water::DropBlock image =
        water::RowsOfBlock(water::BlockOnStage(x, top, bw, bh, width, height), begin, end);
    for (int32_t row = image.first_row; !image.Empty() && row < image.end_row; ++row) {
      const size_t at = size_t(row) * size_t(width) + size_t(image.first_col);
      water::DrawAlphaRowAfter(FDropBmp.Row32(row - top) + (image.first_col - x),
                               rows.Out(row) + image.first_col, last_rows + at, stamp.seq + 1,
                               image.end_col - image.first_col);
    }
  }
}
