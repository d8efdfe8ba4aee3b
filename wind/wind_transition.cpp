#include "wind/wind_transition.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <stdexcept>
#include <string>

#include "imaging/bmp.h"
#include "imaging/geometry.h"
#include "platform/rtl/parallel.h"
#include "platform/rtl/random.h"
#include "wind/wind_asset.h"
#include "wind/wind_draws.h"
#include "wind/wind_dust.h"
#include "wind/wind_rows.h"

namespace {

using geometry::kDegToRad;

// ---- small row helpers -------------------------------------------------------------------

// Rows a band of sand paints at least.
constexpr int32_t kSandRowsPerBand = 8;

// a * b div c in 64 bits, so that large stages cannot overflow.
int32_t MulDiv(int64_t a, int64_t b, int64_t c) {
  return int32_t(a * b / c);
}

// ---- "Push" -------------------------------------------------------------------------------

// Where "Push" sends one coordinate: kept, past the far edge (extent + Random(extent)) or
// before the near one (-Random(extent)).
enum class PushAxis { Keep, Beyond, Before };

int32_t PushCoordinate(PushAxis axis, int32_t own, int32_t extent, uint32_t& seed) {
  switch (axis) {
    case PushAxis::Beyond:
      return extent + winddraws::Draw(seed, extent);
    case PushAxis::Before:
      return -winddraws::Draw(seed, extent);
    case PushAxis::Keep:
      break;
  }
  return own;
}

struct PushDirection {
  PushAxis x, y;
};

constexpr PushDirection kPushDirections[8] = {
    {PushAxis::Keep, PushAxis::Before},    // 0 "North"
    {PushAxis::Beyond, PushAxis::Before},  // 1 "North - East"
    {PushAxis::Beyond, PushAxis::Keep},    // 2 "East"
    {PushAxis::Beyond, PushAxis::Beyond},  // 3 "South - East"
    {PushAxis::Keep, PushAxis::Beyond},    // 4 "South"
    {PushAxis::Before, PushAxis::Beyond},  // 5 "South - West"
    {PushAxis::Before, PushAxis::Keep},    // 6 "West"
    {PushAxis::Before, PushAxis::Before},  // 7 "Nord- West"
};

// A Direction outside the list pushes nowhere: every particle keeps its place, so the old
// picture stays until the end, as "SideWind" does for such a Direction. No numbers are drawn.
constexpr PushDirection kPushInPlace = {PushAxis::Keep, PushAxis::Keep};

// The circle radii stay within this many pixels whatever Size was stored, so that the
// fixed-point products and every particle's way (X - c) * 255 keep inside 32 bits. A radius
// that large already sends the particles of any real stage far off it at the first moving frame.
constexpr double kMaxRadius = double(TMervoWindTransition::kMaxParticleStageSide);

}  // namespace

// ---- the object ---------------------------------------------------------------------------

TMervoWindTransition::TMervoWindTransition(TDXAsset* asset)
    : TMervoCustomTransition(asset), FDust(std::make_unique<TWindDust>()) {
  for (int32_t i = 0; i <= 1440; ++i) {
    FCosTable[size_t(i)] = int32_t(std::trunc(std::cos(i * kDegToRad / 4) * 65536));
    FSinTable[size_t(i)] = int32_t(std::trunc(std::sin(i * kDegToRad / 4) * 65536));
  }
}

TMervoWindTransition::~TMervoWindTransition() = default;

const TMervoWind& TMervoWindTransition::Settings() const {
  const auto* wind = dynamic_cast<const TMervoWind*>(Asset);
  if (!wind) throw std::runtime_error("The Wind transition needs a Wind asset");
  return *wind;
}

const TMervoWindTransition::Kind* TMervoWindTransition::FindKind(int32_t mode) {
  using T = TMervoWindTransition;
  static const Kind kKinds[8] = {
      {&T::PrepareSand, &T::RenderSand, &T::RenderSandMoment},              // 0 "Sand"
      {&T::PrepareSideWind, &T::RenderSideWind, &T::RenderSideWindMoment},  // 1 "SideWind"
      {&T::PreparePush, &T::RenderParticles, nullptr},                      // 2 "Push"
      {&T::PrepareBlackHole, &T::RenderParticles, nullptr},                 // 3 "Black Hole"
      {&T::PrepareExpand, &T::RenderParticles, nullptr},                    // 4 "Expand"
      {&T::PrepareLoop, &T::RenderParticles, nullptr},                      // 5 "Loop"
      {&T::PrepareCenter, &T::RenderParticles, nullptr},                    // 6 "Center"
      {&T::PrepareExplosion, &T::RenderParticles, nullptr},                 // 7 "Explosion"
  };
  // Any other Mode prepares and draws nothing: the old picture stays until the end.
  if (mode < 0 || mode > 7) return nullptr;
  return &kKinds[mode];
}

// Every kind keeps only what does not depend on pixels between frames: the particle kinds
// draw each frame afresh from the two pictures, "Sand" and "SideWind" compose theirs.
TMervoCustomTransition::TMomentWay TMervoWindTransition::MomentWay() const {
  return TMomentWay::StepOn;
}

void TMervoWindTransition::BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                                           const TRect& rect) {
  TMervoCustomTransition::BeginTransition(snapshot, width, height, rect);
  windrows::CopyPicture(*FOldImage, *FResultImage);
  if (const Kind* kind = FindKind(Settings().Mode)) (this->*kind->Prepare)(*FOldImage);
}

void TMervoWindTransition::RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                       uint8_t progress, int32_t, int32_t) {
  if (const Kind* kind = FindKind(Settings().Mode)) {
    (this->*kind->Render)(old_image, new_image, result, progress);
  }
}

void TMervoWindTransition::RenderMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                        uint8_t progress, bool draw) {
  const Kind* kind = FindKind(Settings().Mode);
  if (kind && kind->RenderMoment) {
    (this->*kind->RenderMoment)(old_image, new_image, result, progress, draw);
  } else if (draw) {
    // The particle kinds draw every frame afresh; a Mode that draws nothing shows the moment's
    // old picture.
    if (kind)
      (this->*kind->Render)(old_image, new_image, result, progress);
    else
      windrows::CopyPicture(old_image, result);
  }
}

// ---- "Sand" -------------------------------------------------------------------------------

void TMervoWindTransition::PrepareSand(const TBitmap& old_image) {
  for (uint32_t& color : FSandColors) {
    const uint32_t q = uint32_t(rtl::Random(90));
    color = RGB(140 + q, 120 + q, 80 + q);
  }
  FSandEnd.assign(size_t(old_image.Height()), 0);
  FSandFrom.assign(size_t(old_image.Height()), old_image.Width());
  FSandOverNew = false;
  FSandRows.resize(size_t(old_image.Height()));
}

void TMervoWindTransition::RenderSand(TBitmap&, TBitmap& new_image, TBitmap& result,
                                      int32_t progress) {
  if (progress < 128) {
    BlowSandIn(result, progress);
  } else {
    BlowSandOut(result, progress, &new_image);
  }
}

// The sand is painted as between stills; what is not sand is the moment's picture: the old one
// until the sand starts leaving, then the new one.
void TMervoWindTransition::RenderSandMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                            int32_t progress, bool draw) {
  if (progress < 128) {
    BlowSandIn(result, progress);
  } else {
    BlowSandOut(result, progress, nullptr);
  }
  if (!draw || FSandEnd.size() != size_t(result.Height())) return;
  const TBitmap& between = FSandOverNew ? new_image : old_image;
  rtl::ParallelFor(result.Height(), kSandRowsPerBand, [&](int32_t begin, int32_t end) {
    for (int32_t r = begin; r < end; ++r) {
      const int32_t x0 = FSandEnd[size_t(r)], x1 = FSandFrom[size_t(r)];
      if (x0 < x1) std::memcpy(result.Row32(r) + x0, between.Row32(r) + x0, size_t(x1 - x0) * 4);
    }
  });
}

// Every position painted takes a fresh colour, positions past the right edge included, so that
// the sequence of draws does not depend on the stage's width. The draws are noted row by row on
// this thread (a row's Random(64), then where its grains' draws begin); the rows are then
// painted in bands on the pool's threads, each from its own noted seed.
void TMervoWindTransition::PaintSand(TBitmap& result, const TBitmap* under) {
  std::array<uint32_t, 256> grains;
  for (size_t i = 0; i < grains.size(); ++i) grains[i] = ColorToPixel(FSandColors[i]);
  rtl::ParallelFor(result.Height(), kSandRowsPerBand, [&](int32_t begin, int32_t end) {
    for (int32_t r = begin; r < end; ++r) {
      const TSandRow& sand = FSandRows[size_t(r)];
      uint32_t* row = result.Row32(r);
      if (under && sand.from > 0) std::memcpy(row, under->Row32(r), size_t(sand.from) * 4);
      uint32_t seed = sand.seed;
      for (int32_t x = sand.from; x < sand.to; ++x)
        row[x] = grains[size_t(winddraws::Draw(seed, 256))];
    }
  });
}

void TMervoWindTransition::BlowSandIn(TBitmap& result, int32_t progress) {
  const int32_t w = result.Width(), h = result.Height();
  const bool kept = FSandEnd.size() == size_t(h);
  FSandRows.resize(size_t(h));  // sized when the run began; a frame allocates nothing
  // Sand blows in from the left over what earlier frames left.
  const int32_t reach = MulDiv(w, progress, 127);
  for (int32_t r = 0; r < h; ++r) {
    const int64_t last = int64_t(rtl::Random(64)) + reach;
    const int32_t inside = int32_t(std::min<int64_t>(last + 1, w));
    const uint32_t seed = rtl::RandSeed();
    rtl::SetRandSeed(winddraws::Skip(seed, uint64_t(last + 1)));
    FSandRows[size_t(r)] = {seed, 0, inside};
    if (kept) FSandEnd[size_t(r)] = std::max(FSandEnd[size_t(r)], inside);
  }
  PaintSand(result, nullptr);
}

void TMervoWindTransition::BlowSandOut(TBitmap& result, int32_t progress, TBitmap* under) {
  const int32_t w = result.Width(), h = result.Height();
  const bool kept = FSandEnd.size() == size_t(h);
  FSandRows.resize(size_t(h));
  if (under && !windrows::SameSize(*under, result)) {
    windrows::CopyPicture(*under, result);
    under = nullptr;
  }
  // Sand leaves to the right, uncovering the new picture.
  const int32_t reach = MulDiv(w, progress - 127, 127);
  for (int32_t r = 0; r < h; ++r) {
    const int64_t start = int64_t(rtl::Random(64)) + reach;
    const int32_t from = int32_t(std::min<int64_t>(start, w));
    const uint32_t seed = rtl::RandSeed();
    rtl::SetRandSeed(winddraws::Skip(seed, uint64_t(w - from)));
    FSandRows[size_t(r)] = {seed, from, w};
    if (kept) {
      FSandEnd[size_t(r)] = 0;
      FSandFrom[size_t(r)] = from;
    }
  }
  PaintSand(result, under);
  FSandOverNew = true;
}

// ---- "SideWind" ---------------------------------------------------------------------------

void TMervoWindTransition::PrepareSideWind(const TBitmap& old_image) {
  const int32_t h = old_image.Height();
  FRowShift.assign(size_t(h), 0);
  const TDustDirection* direction = FindDustDirection(Settings().Direction);
  if (direction && h > 0) {
    FRowShift[0] = direction->first_shift * old_image.Width();
    for (int32_t r = 1; r < h; ++r) {
      FRowShift[size_t(r)] = FRowShift[size_t(r) - 1] + direction->shift_step;
    }
  }
  FDust->Begin(direction, old_image.Width(), h, &FRowShift);
}

void TMervoWindTransition::RenderSideWind(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                          int32_t progress) {
  FDust->Blow(old_image, new_image, result, progress);
}

void TMervoWindTransition::RenderSideWindMoment(TBitmap& old_image, TBitmap& new_image,
                                                TBitmap& result, int32_t progress, bool draw) {
  FDust->BlowMoment(old_image, new_image, result, progress, draw);
}

// ---- the particle kinds -------------------------------------------------------------------

void TMervoWindTransition::CheckParticleTableSize(int32_t width, int32_t height) {
  const uint64_t bytes =
      uint64_t(std::max(width, 0)) * uint64_t(std::max(height, 0)) * sizeof(TWindParticle);
  if (width > kMaxParticleStageSide || height > kMaxParticleStageSide) {
    throw std::runtime_error("The Wind transition cannot animate a stage of " +
                             std::to_string(width) + " x " + std::to_string(height) +
                             " pixels: no side may exceed " +
                             std::to_string(kMaxParticleStageSide) + " pixels");
  }
  if (bytes > kMaxParticleTableBytes) {
    throw std::runtime_error(
        "The Wind transition cannot animate a stage of " + std::to_string(width) + " x " +
        std::to_string(height) + " pixels: its particle table would need " + std::to_string(bytes) +
        " bytes, more than the " + std::to_string(kMaxParticleTableBytes) + " it may take");
  }
}

template <class Destination>
void TMervoWindTransition::FillParticles(const TBitmap& old_image, int32_t draws,
                                         Destination destination) {
  const int32_t w = old_image.Width(), h = old_image.Height();
  CheckParticleTableSize(w, h);
  const uint32_t seed = rtl::RandSeed();
  const uint64_t row_draws = uint64_t(std::max(w, 0)) * uint64_t(draws);
  FParticles.Fill(w, h, [&](int32_t r, TPoint* to) {
    uint32_t row_seed = winddraws::Skip(seed, uint64_t(r) * row_draws);
    for (int32_t c = 0; c < w; ++c) to[c] = destination(c, r, row_seed);
  });
  rtl::SetRandSeed(winddraws::Skip(seed, uint64_t(std::max(h, 0)) * row_draws));
  FScatter.Prepare(w, h);
}

void TMervoWindTransition::PreparePush(const TBitmap& old_image) {
  const int32_t d = Settings().Direction;
  const PushDirection push = d >= 0 && d <= 7 ? kPushDirections[d] : kPushInPlace;
  const int32_t w = old_image.Width(), h = old_image.Height();
  const int32_t draws = int32_t(push.x != PushAxis::Keep) + int32_t(push.y != PushAxis::Keep);
  FillParticles(old_image, draws, [&](int32_t c, int32_t r, uint32_t& seed) {
    const int32_t x = PushCoordinate(push.x, c, w, seed);
    const int32_t y = PushCoordinate(push.y, r, h, seed);
    return TPoint{x, y};
  });
}

void TMervoWindTransition::PrepareBlackHole(const TBitmap& old_image) {
  const int32_t cx = old_image.Width() / 2, cy = old_image.Height() / 2;
  const double radius = std::trunc(old_image.Width() / 1.44);
  FillParticles(old_image, 0, [&](int32_t c, int32_t r, uint32_t&) {
    // The turn of one step to the right as seen from the centre, points given as (row,
    // column). Its degrees go to cos and sin as radians and no centre is added: the
    // destinations lie on a circle around the top-left corner, scattered by the pixel's place.
    const double a = geometry::AngleBetween(r, c, cy, cx, r, c + 1.0);
    return TPoint{int32_t(std::trunc(std::cos(a) * radius)),
                  int32_t(std::trunc(std::sin(a) * radius))};
  });
}

void TMervoWindTransition::PrepareExpand(const TBitmap& old_image) {
  const int32_t w = old_image.Width(), h = old_image.Height();
  // Each quarter flies out past its own corner, up to 199 pixels beyond the edges.
  FillParticles(old_image, 2, [&](int32_t c, int32_t r, uint32_t& seed) {
    const int32_t x = c < w / 2 ? -winddraws::Draw(seed, 200) : w + winddraws::Draw(seed, 200);
    const int32_t y = r < h / 2 ? -winddraws::Draw(seed, 200) : h + winddraws::Draw(seed, 200);
    return TPoint{x, y};
  });
}

int32_t TMervoWindTransition::CircleRadius(int32_t width) const {
  const double radius = (width / 1.44) * Settings().Size / 100;
  return int32_t(std::trunc(std::clamp(radius, -kMaxRadius, kMaxRadius)));
}

void TMervoWindTransition::PrepareLoop(const TBitmap& old_image) {
  const int32_t cx = old_image.Width() / 2, cy = old_image.Height() / 2;
  const int64_t radius = CircleRadius(old_image.Width());
  // Out along the pixel's own direction (0 right, 90 down), mirrored across the centre row.
  FillParticles(old_image, 0, [&](int32_t c, int32_t r, uint32_t&) {
    const size_t k = size_t(std::trunc(geometry::AngleOf(cy, cx, r, c) * 4));
    return TPoint{cx + int32_t(FCosTable[k] * radius / 65536),
                  cy - int32_t(FSinTable[k] * radius / 65536)};
  });
}

void TMervoWindTransition::PrepareCenter(const TBitmap& old_image) {
  const int32_t cx = old_image.Width() / 2, cy = old_image.Height() / 2;
  const int64_t radius = CircleRadius(old_image.Width());
  // Straight out along the pixel's own direction onto the circle.
  FillParticles(old_image, 0, [&](int32_t c, int32_t r, uint32_t&) {
    const size_t k = size_t(std::trunc(geometry::AngleOf(cy, cx, r, c) * 4));
    return TPoint{cx + int32_t(FCosTable[k] * radius / 65536),
                  cy + int32_t(FSinTable[k] * radius / 65536)};
  });
}

void TMervoWindTransition::PrepareExplosion(const TBitmap& old_image) {
  const int32_t cx = old_image.Width() / 2, cy = old_image.Height() / 2;
  const double radius = CircleRadius(old_image.Width());
  // Each pixel to a random whole degree of the circle: the 360 places are worked out once.
  std::array<TPoint, 360> on_circle;
  for (int32_t degree = 0; degree < 360; ++degree) {
    const double e = degree * kDegToRad;
    on_circle[size_t(degree)] = {int32_t(std::trunc(std::cos(e) * radius)) + cx,
                                 cy - int32_t(std::trunc(std::sin(e) * radius))};
  }
  FillParticles(old_image, 1, [&](int32_t, int32_t, uint32_t& seed) {
    return on_circle[size_t(winddraws::Draw(seed, 360))];
  });
}

void TMervoWindTransition::RenderParticles(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                           int32_t progress) {
  const int32_t w = result.Width(), h = result.Height();
  // Until the particles start moving the frame is the old picture.
  if (progress <= 1) {
    windrows::CopyPicture(old_image, result);
    return;
  }
  // The destinations belong to this run's stage; without them only the new picture shows.
  const bool same_stage = FScatter.PreparedFor(w, h) && FParticles.Width() == w &&
                          FParticles.Height() == h && windrows::SameSize(old_image, result) &&
                          windrows::SameSize(new_image, result);
  if (!same_stage) {
    windrows::CopyPicture(new_image, result);
    return;
  }
  FScatter.Render(FParticles, old_image, new_image, result, progress);
}
