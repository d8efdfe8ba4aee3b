#include "wind/wind_dust.h"

#include <algorithm>
#include <cstring>

#include "imaging/bmp.h"
#include "platform/graphics/bitmap.h"
#include "platform/rtl/parallel.h"
#include "platform/rtl/random.h"

namespace {

// Rows and lanes a band takes at least.
constexpr int32_t kRowsPerBand = 8;
constexpr int32_t kLanesPerBand = 16;

// Further than any front can stand: where the new picture reaches before any front has come.
constexpr int64_t kNowhere = int64_t(1) << 40;

constexpr TDustDirection kDirections[8] = {
    // 0 "North": the new picture rises from the bottom, dust above the front.
    {false, false, true, -1, 1, false, 0, 0, 1},
    // 1 "North - East", 2 "East", 3 "South - East": the new picture enters from the left.
    {true, true, false, 1, -1, false, -1, 1, 2},
    {true, true, false, 1, -1, false, 0, 0, 1},
    {true, true, false, 1, -1, false, 0, -1, 2},
    // 4 "South": the new picture descends from the top, dust below the front.
    {false, true, false, 1, -1, true, 0, 0, 1},
    // 5 "South - West", 6 "West", 7 "Nord- West": the new picture enters from the right. The
    // dust is sampled left of the front and laid to its right, onto the new picture's side;
    // that is how this kind has always looked, so it stays.
    {true, false, true, 1, -1, false, -1, 1, 2},
    {true, false, true, 1, -1, false, 0, 0, 1},
    {true, false, true, 1, -1, false, 0, -1, 2},
};

// One grain k steps from the front: the old picture's pixel at (sx, sy) (black outside), its
// alpha byte raised by 4 per step, laid onto the result at (dx, dy). Next to the front the dust
// is almost the sample; 64 steps away it is almost invisible.
inline void LayDust(const TBitmap& old_image, TBitmap& result, int64_t sx, int64_t sy, int64_t dx,
                    int64_t dy, int32_t k) {
  const uint32_t sample = bmp::GetPixel(old_image, int32_t(sx), int32_t(sy));
  const uint32_t alpha = std::min<uint32_t>(255, (sample >> 24) + 4 * uint32_t(k));
  bmp::BlendPixel(result, int32_t(dx), int32_t(dy), (sample & 0xFFFFFFu) | (alpha << 24));
}

// Columns x0 .. x1 - 1 of one row from `from` to `to`, clipped to the row.
void CopySpan(const TBitmap& from, TBitmap& to, int32_t row, int64_t x0, int64_t x1) {
  x0 = std::max<int64_t>(x0, 0);
  x1 = std::min<int64_t>(x1, to.Width());
  if (x0 >= x1) return;
  std::memcpy(to.Row32(row) + x0, from.Row32(row) + x0, size_t(x1 - x0) * 4);
}

}  // namespace

// One grain's draws, in their order: the jitter is lane - Random(4) + Random(4), the two draws
// in that order, and the depth Random(64), before or after it.
inline TWindDust::Grain TWindDust::DrawGrain(bool depth_first) {
  Grain grain;
  if (depth_first) grain.depth = uint8_t(rtl::Random(64));
  const int32_t minus = rtl::Random(4);
  const int32_t plus = rtl::Random(4);
  grain.jitter = int8_t(plus - minus);
  if (!depth_first) grain.depth = uint8_t(rtl::Random(64));
  return grain;
}

const TDustDirection* FindDustDirection(int32_t direction) {
  if (direction < 0 || direction > 7) return nullptr;
  return &kDirections[direction];
}

void TWindDust::Begin(const TDustDirection* direction, int32_t width, int32_t height,
                      const std::vector<int32_t>* row_shift) {
  width_ = std::max(width, 0);
  height_ = std::max(height, 0);
  const bool usable = direction && row_shift && row_shift->size() == size_t(height_) && height_ > 0;
  direction_ = usable ? direction : nullptr;
  row_shift_ = row_shift;
  lanes_ = !direction_ ? 0 : direction_->lanes_are_rows ? height_ : width_;
  frames_.clear();
  live_.clear();
  free_.clear();
  // Room for the frames a usual run keeps seen; a longer trail grows them once.
  live_.reserve(16);
  free_.reserve(16);
  frames_.reserve(16);
  covered_ = Uncovered();
  drawn_.resize(size_t(lanes_) * kGrainsPerLane);
}

int64_t TWindDust::FrontAt(int32_t progress) const {
  const int64_t extent = direction_->lanes_are_rows ? width_ : height_;
  const int64_t way = direction_->forward ? progress : 255 - progress;
  return int64_t(direction_->travel) * extent * way / 255;
}

int64_t TWindDust::Uncovered() const {
  return direction_ && !direction_->new_from_front ? -kNowhere : kNowhere;
}

int64_t TWindDust::Cover(int64_t covered, int64_t front) const {
  return direction_->new_from_front ? std::min(covered, front) : std::max(covered, front);
}

// Grain k lands at front + s * k. It is still seen unless a later front put the new picture
// over it, and only when it lands on the stage.
TWindDust::Span TWindDust::LiveSpan(const Frame& frame) const {
  const int64_t s = direction_->land_sign, f = frame.front, e = frame.covered_from;
  int64_t first = 1, last = kGrainsPerLane;
  // Seen: f + s * k < e when the new picture covers from a front on, f + s * k >= e otherwise.
  if (direction_->new_from_front) {
    if (s > 0)
      last = std::min(last, e - f - 1);
    else
      first = std::max(first, f - e + 1);
  } else {
    if (s > 0)
      first = std::max(first, e - f);
    else
      last = std::min(last, f - e);
  }
  if (!direction_->lanes_are_rows) {  // on the stage: 0 <= f + s * k < height
    if (s > 0)
      first = std::max(first, -f), last = std::min(last, height_ - 1 - f);
    else
      first = std::max(first, f - height_ + 1), last = std::min(last, f);
  }
  if (first > last) return {1, 0};
  return {int32_t(first), int32_t(last)};
}

size_t TWindDust::GrainIndex(int32_t lane, int32_t k) {
  return size_t(lane) * kGrainsPerLane + size_t(k - 1);
}

void TWindDust::CopyNew(const TBitmap& new_image, TBitmap& result, int64_t covered) const {
  const bool from_front = direction_->new_from_front;
  if (!direction_->lanes_are_rows) {
    const int64_t edge = std::clamp<int64_t>(covered, 0, height_);
    const int32_t first = from_front ? int32_t(edge) : 0,
                  end = from_front ? height_ : int32_t(edge);
    rtl::ParallelFor(end - first, kRowsPerBand, [&](int32_t begin, int32_t stop) {
      for (int32_t r = first + begin; r < first + stop; ++r)
        CopySpan(new_image, result, r, 0, width_);
    });
    return;
  }
  rtl::ParallelFor(height_, kRowsPerBand, [&](int32_t begin, int32_t end) {
    for (int32_t r = begin; r < end; ++r) {
      const int64_t f = (*row_shift_)[size_t(r)] + covered;
      CopySpan(new_image, result, r, from_front ? f : 0, from_front ? width_ : f);
    }
  });
}

// Lays the grains k of span of the lanes first .. end - 1, from one frame's grains (every lane's
// kGrainsPerLane in the order they were drawn); off the stage a grain lands nowhere, its sample
// may lie off it. Each lane lands in its own column or row, so bands of lanes may be laid on
// different threads.
void TWindDust::LayGrains(const TBitmap& old_image, TBitmap& result, int64_t front, Span span,
                          const Grain* grains, int32_t first, int32_t end) const {
  const int32_t s = direction_->land_sign, depth_sign = direction_->sample_sign;
  if (!direction_->lanes_are_rows) {
    for (int32_t c = first; c < end; ++c) {
      for (int32_t k = span.first; k <= span.last; ++k) {
        const Grain grain = grains[GrainIndex(c, k)];
        LayDust(old_image, result, int64_t(c) + grain.jitter, front + depth_sign * grain.depth, c,
                front + s * k, k);
      }
    }
    return;
  }
  for (int32_t r = first; r < end; ++r) {
    const int64_t f = (*row_shift_)[size_t(r)] + front;
    // Only the grains that land on the row.
    const int64_t k0 = std::max<int64_t>(span.first, -f);
    const int64_t k1 = std::min<int64_t>(span.last, width_ - 1 - f);
    for (int64_t k = k0; k <= k1; ++k) {
      const Grain grain = grains[GrainIndex(r, int32_t(k))];
      LayDust(old_image, result, f + depth_sign * grain.depth, int64_t(r) + grain.jitter, f + k, r,
              int32_t(k));
    }
  }
}

void TWindDust::DrawGrains(std::vector<Grain>& grains) const {
  for (int32_t lane = 0; lane < lanes_; ++lane) {
    for (int32_t k = 1; k <= kGrainsPerLane; ++k)
      grains[GrainIndex(lane, k)] = DrawGrain(direction_->depth_drawn_first);
  }
}

void TWindDust::Blow(const TBitmap& old_image, const TBitmap& new_image, TBitmap& result,
                     int32_t progress) {
  if (!direction_ || result.Width() != width_ || result.Height() != height_) return;
  const int64_t front = FrontAt(progress);
  // The draws first, in their order on this thread; then the pixels on the pool's.
  DrawGrains(drawn_);
  CopyNew(new_image, result, front);
  const Span span = LiveSpan(Frame{front, Uncovered(), {}});
  rtl::ParallelFor(lanes_, kLanesPerBand, [&](int32_t begin, int32_t end) {
    LayGrains(old_image, result, front, span, drawn_.data(), begin, end);
  });
}

void TWindDust::BlowMoment(const TBitmap& old_image, const TBitmap& new_image, TBitmap& result,
                           int32_t progress, bool draw) {
  if (!direction_ || result.Width() != width_ || result.Height() != height_) {
    // Nothing is blown: the frame is the old picture.
    if (draw) {
      for (int32_t r = 0; r < result.Height(); ++r) CopySpan(old_image, result, r, 0, width_);
    }
    return;
  }
  const int64_t front = FrontAt(progress);
  // The new front covers some of the kept dust; frames with none left are let go.
  size_t kept = 0;
  for (const size_t index : live_) {
    Frame& frame = frames_[index];
    frame.covered_from = Cover(frame.covered_from, front);
    const Span span = LiveSpan(frame);
    if (span.first <= span.last) {
      live_[kept++] = index;
    } else {
      free_.push_back(index);
    }
  }
  live_.resize(kept);
  // A frame's storage is made once and reused: only a run whose seen dust spans more frames
  // than before allocates.
  size_t index = 0;
  if (!free_.empty()) {
    index = free_.back();
    free_.pop_back();
  } else {
    index = frames_.size();
    frames_.emplace_back().grains.resize(size_t(lanes_) * kGrainsPerLane);
  }
  Frame& frame = frames_[index];
  frame.front = front;
  frame.covered_from = Uncovered();
  DrawGrains(frame.grains);
  live_.push_back(index);
  covered_ = Cover(covered_, front);
  if (draw) Compose(old_image, new_image, result);
}

// The new picture wherever any front has passed, the old picture elsewhere, then the dust of
// every frame still seen, oldest first, as it was laid between stills.
void TWindDust::Compose(const TBitmap& old_image, const TBitmap& new_image, TBitmap& result) const {
  const bool from_front = direction_->new_from_front;
  rtl::ParallelFor(height_, kRowsPerBand, [&](int32_t begin, int32_t end) {
    for (int32_t r = begin; r < end; ++r) ComposeRow(old_image, new_image, result, r, from_front);
  });
  rtl::ParallelFor(lanes_, kLanesPerBand, [&](int32_t begin, int32_t end) {
    for (const size_t index : live_) {
      const Frame& frame = frames_[index];
      LayGrains(old_image, result, frame.front, LiveSpan(frame), frame.grains.data(), begin, end);
    }
  });
}

void TWindDust::ComposeRow(const TBitmap& old_image, const TBitmap& new_image, TBitmap& result,
                           int32_t r, bool from_front) const {
  int64_t a = 0, b = 0;  // the new picture's columns a .. b - 1 of this row
  if (direction_->lanes_are_rows) {
    const int64_t f = (*row_shift_)[size_t(r)] + covered_;
    a = from_front ? f : 0;
    b = from_front ? width_ : f;
  } else if (from_front ? r >= covered_ : r < covered_) {
    b = width_;
  }
  a = std::clamp<int64_t>(a, 0, width_);
  b = std::clamp<int64_t>(b, a, width_);
  CopySpan(old_image, result, r, 0, a);
  CopySpan(new_image, result, r, a, b);
  CopySpan(old_image, result, r, b, width_);
}
