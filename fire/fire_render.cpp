// TMervoFireTransition: the kind table and the frames of the seven kinds, between stills and
// between moving pictures.
#include <algorithm>
#include <cmath>

#include "fire/fire_asset.h"
#include "fire/fire_colors.h"
#include "fire/fire_painters.h"
#include "fire/fire_transition.h"
#include "fire/frame_rows.h"
#include "imaging/geometry.h"
#include "platform/rtl/parallel.h"
#include "platform/rtl/random.h"

namespace {

int32_t Trunc(double v) {
  return int32_t(v);
}

}  // namespace

// ---- the kind table ----

const TMervoFireTransition::Kind* TMervoFireTransition::FindKind(int32_t mode) {
  using T = TMervoFireTransition;
  using B = TChainBlend;
  static const Kind kKinds[7] = {
      {&T::PrepareCircle, &T::RenderBurning<&T::BurnCircle>, &T::BurnCircle, B::Stamp, nullptr},
      {&T::PrepareBurningCenter, &T::RenderBurning<&T::BurnCenter>, &T::BurnCenter, B::Band,
       nullptr},
      {&T::PrepareBurningCenter2, &T::RenderBurning<&T::BurnCenter2>, &T::BurnCenter2, B::Flame,
       nullptr},
      {&T::PrepareBurningPage, &T::RenderBurningPage, nullptr, B::None, &T::MomentBurningPage},
      {&T::PrepareBurningPage2, &T::RenderBurning<&T::BurnPage2>, &T::BurnPage2, B::Flame, nullptr},
      {&T::PrepareRealFire, &T::RenderBurning<&T::BurnRealFire>, &T::BurnRealFire, B::Flame,
       nullptr},
      {&T::PrepareRotation, &T::RenderRotation, nullptr, B::None, nullptr},
  };
  // Any other Mode draws nothing: the result keeps the old picture.
  if (mode < 0 || mode >= 7) return nullptr;
  return &kKinds[mode];
}

TMervoCustomTransition::TMomentWay TMervoFireTransition::MomentWay() const {
  // Every kind steps on, the burning ones through their chains.
  return TMomentWay::StepOn;
}

void TMervoFireTransition::RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                       uint8_t progress, int32_t, int32_t) {
  if (const Kind* kind = FindKind(Settings().Mode)) {
    (this->*kind->Render)(old_image, new_image, result, progress);
  }
}

template <void (TMervoFireTransition::*Burn)(TMervoFireTransition::TFramePainter&, int32_t)>
void TMervoFireTransition::RenderBurning(TBitmap&, TBitmap& new_image, TBitmap& result,
                                         int32_t progress) {
  TFramePainter paint(*this, new_image, result);
  (this->*Burn)(paint, progress);
  paint.EndFrame();
}

void TMervoFireTransition::RenderMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                        uint8_t progress, bool draw) {
  const Kind* kind = FindKind(Settings().Mode);
  if (!kind) return;
  if (kind->Moment) {
    (this->*kind->Moment)(old_image, new_image, result, progress, draw);
    return;
  }
  if (!kind->Lay) {
    (this->*kind->Render)(old_image, new_image, result, progress);
    return;
  }
  StartChains(kind->Blend, result.Width(), result.Height());
  TChainPainter paint(*this);
  (this->*kind->Lay)(paint, progress);
  paint.EndFrame();
  if (draw) ComposeChains(kind->Blend, old_image, new_image, result);
}

void TMervoFireTransition::ForgetMoments() {
  FShadeChains.Stop();
  FHeatChains.Stop();
  FStampChains.Stop();
  FHeatPending = false;
  FPendingStamps.clear();
  FFrameStamps.clear();
  FBandPending = false;
  std::vector<uint32_t>().swap(FUnburnt);
}

void TMervoFireTransition::StartChains(TChainBlend blend, int32_t w, int32_t h) {
  // Made by the run's first frame, so that a run between stills has none; what the painter
  // keeps from frame to frame gets its room here too.
  switch (blend) {
    case TChainBlend::Stamp:
      if (FStampChains.Started()) return;
      FStampChains.Start(w, h);
      FPendingStamps.reserve(size_t(FPointCount));
      FFrameStamps.reserve(size_t(FPointCount));
      FRowSpans.reserve(size_t(h) + 1);
      return;
    case TChainBlend::Band:
      if (FShadeChains.Started()) return;
      FShadeChains.Start(w, h);
      FBandOutline.reserve(size_t(FPointCount));
      FRowSpans.reserve(size_t(h) + 1);
      return;
    case TChainBlend::Flame:
      // The copy of the flame gets its room from the painter's Flame().
      if (!FHeatChains.Started()) FHeatChains.Start(w, h);
      return;
    case TChainBlend::None:
      return;
  }
}

void TMervoFireTransition::ComposeChains(TChainBlend blend, TBitmap& old_image, TBitmap& new_image,
                                         TBitmap& result) {
  const int32_t h = result.Height();
  result.SetPixelFormat(TPixelFormat::pf32bit);
  switch (blend) {
    case TChainBlend::Stamp: {
      // The frame's own stamps are not in the chains: they are drawn over the composed frame.
      FCastBmp->SetPixelFormat(TPixelFormat::pf32bit);  // as DrawAlpha sets it
      framerows::ForEachRowRun(h, [&](int32_t first, int32_t last) {
        FStampChains.Compose(old_image, new_image, result, first, last - first, TStampBlend{});
        framerows::StampRows(*FCastBmp, FPendingStamps, result, first, last);
      });
      break;
    }
    case TChainBlend::Band: {
      // As the stamps: the frame's own band is drawn over the composed frame.
      framerows::ForEachRowRun(h, [&](int32_t first, int32_t last) {
        FShadeChains.Compose(old_image, new_image, result, first, last - first, TBandBlend{});
      });
      DrawBand(result, FBandOutline);
      break;
    }
    case TChainBlend::Flame:
      // The frame's own flame is not in the chains: it is laid over each band of rows just
      // composed, as the run between stills does.
      framerows::ForEachRowRun(h, [&](int32_t first, int32_t last) {
        FHeatChains.Compose(old_image, new_image, result, first, last - first,
                            TFlameBlend{FFlame.get()});
        if (FHeatPending) FFlame->DrawOntoRows(result, first, last - first);
      });
      break;
    case TChainBlend::None:
      break;
  }
  result.Changed();
}

// ---- shared steps ----

void TMervoFireTransition::ScaleOutline(const TBitmap& result, int32_t scale) {
  const int32_t cx = result.Width() / 2, cy = result.Height() / 2;
  for (int32_t i = 0; i < FPointCount; ++i) {
    const TPoint& p = FPoints[size_t(i)];
    FOutline[size_t(i)] = {cx + int32_t((int64_t(p.x) * scale) / 255),
                           cy + int32_t((int64_t(p.y) * scale) / 255)};
  }
}

void TMervoFireTransition::ClipDraw(TBitmap& result, TBitmap& image, const TRegion& region) {
  framerows::ForEachRowRun(result.Height(), [&](int32_t first, int32_t last) {
    framerows::CopySpans(region, image, result, first, last);
  });
  result.Changed();
}

void TMervoFireTransition::ClipDrawUnderFlame(TBitmap& result, TBitmap& image,
                                              const TRegion& region) {
  // The flame is blended into rows just drawn, while they are in the cache, rather than in a
  // second pass over the frame.
  result.SetPixelFormat(TPixelFormat::pf32bit);
  framerows::ForEachRowRun(result.Height(), [&](int32_t first, int32_t last) {
    framerows::CopySpans(region, image, result, first, last);
    FFlame->DrawOntoRows(result, first, last - first);
  });
  result.Changed();
}

void TMervoFireTransition::SetPolygonClip(const TBitmap& result, const TPoint* points,
                                          size_t count) {
  SetPolygonRows(FClip, result, points, count);
}

void TMervoFireTransition::SetPolygonRows(TRegion& region, const TBitmap& result,
                                          const TPoint* points, size_t count) {
  // Rows outside the frame are not built, which keeps the outlines that reach far past the
  // frame cheap.
  const TRect rows{0, 0, result.Width(), result.Height()};
  region.SetPolygon(points, count, &rows);
}

// ---- 0 "Circle" ----

template <class Paint>
void TMervoFireTransition::BurnCircle(Paint& paint, int32_t progress) {
  ScaleOutline(paint.Result(), progress);
  SetPolygonClip(paint.Result(), FOutline.data(), size_t(FPointCount));
  paint.Cover(FClip);
  // One stamp per vertex; the first one moves on with the progress, which changes which stamp
  // lies on top where they overlap.
  for (int32_t i = 0; i < FPointCount; ++i) {
    const TPoint& q = FOutline[size_t((progress + i) % FPointCount)];
    paint.Stamp(q.x - FHalfWidth, q.y - FHalfHeight);
  }
}

// ---- 1 "BurningCenter" ----

template <class Paint>
void TMervoFireTransition::BurnCenter(Paint& paint, int32_t progress) {
  const TBitmap& result = paint.Result();
  const int32_t cx = result.Width() / 2, cy = result.Height() / 2;
  for (int32_t i = 0; i < FPointCount; ++i) {
    const int32_t up = rtl::Random(4);  // the added draw comes first
    const int32_t down = rtl::Random(4);
    const int64_t scale = std::min(255, up + progress - down);
    const TPoint& p = FPoints[size_t(i)];
    FOutline[size_t(i)] = {cx + int32_t((p.x * scale) / 255), cy + int32_t((p.y * scale) / 255)};
  }
  SetPolygonClip(result, FOutline.data(), size_t(FPointCount));
  paint.Cover(FClip);
  paint.BurnOutline(FOutline);
}

template <class Paint>
int32_t TMervoFireTransition::BurnBand(Paint& paint, const std::vector<TPoint>& outline,
                                       int32_t first_row, int32_t last_row) const {
  // The band's profile restarts every frame, so its jagged shape stays put while the outline
  // jitters.
  int32_t ring = 0;
  // The closing edge, from the last vertex back to the first, gets no band.
  for (size_t i = 1; i < outline.size(); ++i) {
    BurnEdge(paint, outline[i - 1], outline[i], ring, first_row, last_row);
  }
  return ring;
}

template <class Paint>
void TMervoFireTransition::BurnEdge(Paint& paint, const TPoint& a, const TPoint& b, int32_t& ring,
                                    int32_t first_row, int32_t last_row) const {
  const TBitmap& result = paint.Result();
  if (FRingWidths.size() != size_t(kRingWidthCount)) return;  // the run prepared another kind
  const int64_t dx = int64_t(b.x) - a.x, dy = int64_t(b.y) - a.y;
  if (dx == 0) return;
  const TPoint& left = b.x > a.x ? a : b;
  const TPoint& right = b.x > a.x ? b : a;
  const int32_t width = result.Width();
  const int32_t row_from = std::max(first_row, 0), row_to = std::min(last_row, result.Height());
  // Columns left of the frame only move the profile on.
  int32_t x = left.x;
  if (x < 0) {
    const int64_t skipped = std::min<int64_t>(right.x, 0) - int64_t(x);
    ring = int32_t((ring + skipped) % kRingWidthCount);
    x = int32_t(x + skipped);
  }
  for (; x < right.x; ++x) {
    if (x >= width) {  // so do the columns right of it
      ring = int32_t((ring + (int64_t(right.x) - x)) % kRingWidthCount);
      break;
    }
    ring = (ring + 1) % kRingWidthCount;
    const int32_t t = FRingWidths[size_t(ring)];
    const int32_t y = left.y + int32_t((int64_t(x - left.x) * dy) / dx);
    // Upward from the outline: black and opaque there, brighter and more transparent above.
    const int32_t top = y - t;
    const int32_t from = std::min(y, row_to - 1), to = std::max(top, row_from);
    if (from >= to) paint.BandColumn(x, from, to, top, t);
  }
}

void TMervoFireTransition::DrawBand(TBitmap& result, const std::vector<TPoint>& outline) {
  if (result.PixelFormat() != TPixelFormat::pf32bit) return;  // as BlendPixel leaves it
  // Each thread walks the whole outline and draws the band's pixels in its own rows, so every
  // pixel still takes the band's blends in the outline's order.
  rtl::ParallelFor(result.Height(), framerows::kMinThreadRows, [&](int32_t begin, int32_t end) {
    TBandRows rows(result);
    BurnBand(rows, outline, begin, end);
  });
  TBandRows none(result);
  FRingIndex = BurnBand(none, outline, 0, 0);
}

// ---- 2 "Burning Center 2" ----

template <class Paint>
void TMervoFireTransition::BurnCenter2(Paint& paint, int32_t progress) {
  ScaleOutline(paint.Result(), std::min(255, progress));
  // Five parallel lines along each edge but the closing one, each a pixel further right and
  // down.
  for (int32_t i = 1; i < FPointCount; ++i) {
    const TPoint& a = FOutline[size_t(i) - 1];
    const TPoint& b = FOutline[size_t(i)];
    for (int32_t k = 0; k < 5; ++k) FFlame->Line(a.x + k, a.y + k, b.x + k, b.y + k, 255);
  }
  // The flame never reads the frame: its step may come before the new picture is drawn.
  FFlame->Step();
  SetPolygonClip(paint.Result(), FOutline.data(), size_t(FPointCount));
  paint.CoverUnderFlame(FClip);
}

// ---- 3 "Burning Page" ----

void TMervoFireTransition::StepBurningPageFlame(int32_t w, int32_t h, int32_t progress) {
  if (progress < 200) {
    for (int32_t n = 0; n <= w; ++n) {
      const int32_t x = rtl::Random(w);
      const int32_t y = rtl::Random(h);
      FFlame->Line(x, y, x, y + 5, 255);
      FFlame->Line(x + 2, y, x + 2, y + 5, 255);
    }
  }
  FFlame->Step();
}

void TMervoFireTransition::RenderBurningPage(TBitmap& old_image, TBitmap& new_image,
                                             TBitmap& result, int32_t progress) {
  StepBurningPageFlame(old_image.Width(), old_image.Height(), progress);
  // The cross-fade and the flame over it, a band of rows at a time: the flame is laid over each
  // band while the band is still in the cache, rather than in a second pass over the frame. The
  // flame does not read the frame, so its step may come first.
  framerows::ForEachRowRun(result.Height(), [&](int32_t first, int32_t last) {
    bmp::CrossFadeRows(old_image, 0, 0, progress, new_image, result, first, last - first);
    FFlame->DrawOntoRows(result, first, last - first);
  });
  result.Changed();
}

void TMervoFireTransition::MomentBurningPage(TBitmap& old_image, TBitmap& new_image,
                                             TBitmap& result, int32_t progress, bool draw) {
  // The cross-fade keeps the fourth byte the result had: the old picture's, or 0 where the
  // flame has ever burnt (any cell that is not black clears it). Which pixels have burnt is
  // kept, as a mask of the fourth byte, so that the byte comes from the moment's old picture.
  const int32_t w = result.Width(), h = result.Height();
  FUnburnt.resize(size_t(w) * size_t(h), 0xFF000000u);  // sized by the run's first frame
  StepBurningPageFlame(w, h, progress);
  TFlame& flame = *FFlame;
  const int32_t rows = flame.Buffer() ? std::min(flame.Height(), h) : 0;
  const int32_t cols = std::min(flame.Width(), w);
  // With the built-in colours only cold cells are black.
  bool only_cold_is_black = flame.LeavesPixel(0);
  for (int32_t heat = 1; heat < 256; ++heat)
    only_cold_is_black &= !flame.LeavesPixel(uint8_t(heat));
  framerows::ForEachRowRun(h, [&](int32_t first, int32_t last) {
    if (draw) {
      bmp::CrossFadeRows(old_image, 0, 0, progress, new_image, result, first, last - first);
      for (int32_t y = first; y < last; ++y) {
        const uint32_t* old_row = old_image.Row32(y);
        const uint32_t* unburnt = &FUnburnt[size_t(y) * size_t(w)];
        uint32_t* out = result.Row32(y);
        for (int32_t x = 0; x < w; ++x) out[x] = (out[x] & 0x00FFFFFFu) | (old_row[x] & unburnt[x]);
      }
      FFlame->DrawOntoRows(result, first, last - first);
    }
    for (int32_t y = first; y < std::min(last, rows); ++y) {
      const uint8_t* heat = flame.Buffer()->ScanLine(y);
      uint32_t* unburnt = &FUnburnt[size_t(y) * size_t(w)];
      if (only_cold_is_black) {
        for (int32_t x = 0; x < cols; ++x) unburnt[x] = heat[x] != 0 ? 0 : unburnt[x];
      } else {
        for (int32_t x = 0; x < cols; ++x) {
          unburnt[x] = flame.LeavesPixel(heat[x]) ? unburnt[x] : 0;
        }
      }
    }
  });
  if (draw) result.Changed();
}

// ---- 4 "Burning page 2" ----

namespace {

// How the front of one direction moves. The new picture enters from the side opposite to the
// direction's name and the front travels toward that side, overshooting the frame by
// side / overshoot so that the fire leaves it before the end.
struct WipeDirection {
  bool front_is_row;  // North and South move a row, East and West a column
  int32_t overshoot;
  bool rising;  // the front's position grows with the progress
};

constexpr WipeDirection kWipeDirections[4] = {
    {true, 4, false},   // 0 "North": up from the bottom
    {false, 4, true},   // 1 "East": right from the left
    {true, 4, true},    // 2 "South": down from the top
    {false, 2, false},  // 3 "West": left from the right, half a width beyond
};

}  // namespace

template <class Paint>
void TMervoFireTransition::BurnPage2(Paint& paint, int32_t progress) {
  const int32_t direction = Settings().Direction;
  if (direction >= 0 && direction < 4) {  // any other direction only draws the flame
    const WipeDirection& wipe = kWipeDirections[direction];
    const int32_t w = paint.Result().Width(), h = paint.Result().Height();
    const int32_t side = wipe.front_is_row ? h : w;
    const int32_t q = side / wipe.overshoot;
    const int32_t e = wipe.rising ? int32_t((int64_t(side + q) * progress) >> 8)
                                  : int32_t((int64_t(side + q) * (255 - progress)) >> 8) - q;
    // The part the front has passed, copied from the new picture.
    const int32_t from = wipe.rising ? 0 : e, to = wipe.rising ? e : side;
    const TRect area = wipe.front_is_row ? TRect{0, from, w, to} : TRect{from, 0, to, h};
    paint.Cover(area);
    // A fire line on every row or column the front crossed since the last frame.
    const int32_t first = wipe.rising ? FLastEdge : e, last = wipe.rising ? e : FLastEdge;
    for (int32_t v = first; v <= last; ++v) {
      if (wipe.front_is_row) {
        FFlame->Line(0, v, w, v, 255);
      } else {
        FFlame->Line(v, 0, v, h, 255);
      }
    }
    FLastEdge = e;
  }
  FFlame->Step();
  paint.Flame();
}

// ---- 5 "Real Fire" ----

template <class Paint>
void TMervoFireTransition::BurnRealFire(Paint& paint, int32_t progress) {
  // The holes of this frame, with the radii the previous frame computed. Kept exact (not
  // limited to the frame): the rings ask it about points beyond the edges too.
  FClip.Clear();
  for (const TFireSpot& spot : FFires) {
    FHole.SetEllipse(spot.X - spot.R, spot.Y - spot.R, spot.X + spot.R, spot.Y + spot.R);
    FClip.Unite(FHole);
  }
  for (TFireSpot& spot : FFires) {
    TraceFireRing(spot, FClip);
    spot.R = int32_t((int64_t(spot.RMax) * progress) / 255);
  }
  // The flame never reads the frame: its step may come before the new picture is drawn.
  FFlame->Step();
  paint.CoverUnderFlame(FClip);
  if (progress > 200) FFlame->SetCooling(2);  // shorter flames for the rest of the run
}

void TMervoFireTransition::TraceFireRing(const TFireSpot& spot, const TRegion& holes) {
  // A quarter-circle walk from the top of the circle to its right end, seeding the four mirrored
  // copies of every second position.
  const int32_t r = spot.R;
  int32_t x = 0, y = r;
  PlotRingPoints(spot, holes, 0, r);
  int32_t n = 0;
  do {
    const float d =
        std::sqrt(float(int64_t(x + 1) * (x + 1) + int64_t(y - 1) * (y - 1))) - float(r);
    ++n;
    if (std::fabs(d) < 0.5f) {
      ++x, --y;
      if (n % 2 == 0) PlotRingPoints(spot, holes, x, y + 1);
    } else if (d > 0) {
      --y;
      if (n % 2 == 0) PlotRingPoints(spot, holes, x, y);
    } else {
      ++x;
      if (n % 2 == 0) PlotRingPoints(spot, holes, x, y);
    }
  } while ((x != r || y > 0) && y >= -r);  // the walk ends at (r, 0) or (r, -1); a guard
}

void TMervoFireTransition::PlotRingPoints(const TFireSpot& spot, const TRegion& holes, int32_t x,
                                          int32_t y) {
  const float off = std::sqrt(float(int64_t(x) * x + int64_t(y) * y)) - float(spot.R);
  if (std::fabs(off) >= 1.0f) return;
  SeedRingPoint(holes, spot.X + x, spot.Y - y);
  SeedRingPoint(holes, spot.X - x, spot.Y - y);
  SeedRingPoint(holes, spot.X - x, spot.Y + y);
  SeedRingPoint(holes, spot.X + x, spot.Y + y);
}

void TMervoFireTransition::SeedRingPoint(const TRegion& holes, int32_t px, int32_t py) {
  // A point inside a hole, its own or another's, burns no more.
  if (holes.Contains(px - 2, py - 2) && holes.Contains(px + 2, py + 2)) return;
  FFlame->Plot(px, py, 255);
  FFlame->Plot(px + 2, py + 2, 255);
  FFlame->Plot(px + 2, py + 4, 255);
  FFlame->Plot(px + 4, py + 2, 255);
  FFlame->Plot(px + 4, py + 4, 255);
}

// ---- 6 "Rotation" ----

void TMervoFireTransition::RenderRotation(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                          int32_t progress) {
  // A keyed new picture leaves the pixels of its key colour: drawn on its own, first.
  const bool keyed = new_image.Transparent();
  if (keyed) bmp::DrawTo(new_image, 0, 0, result);
  const bool wedges = progress < 200;
  if (wedges) {
    const int32_t w = old_image.Width(), h = old_image.Height();
    const int32_t cx = w / 2, cy = h / 2;
    const int32_t a = (progress * 230) >> 8;  // degrees, 0 .. 178
    const int32_t rx = (3 * cx) >> 1, ry = (3 * cy) >> 1;
    auto end_point = [&](int32_t degrees) {
      const double radians = degrees * geometry::kDegToRad;
      return TPoint{Trunc(std::cos(radians) * rx) + cx, Trunc(std::sin(radians) * ry) + cy};
    };
    // The bar passes through the centre and reaches beyond the frame.
    const TPoint p1 = end_point(a), p2 = end_point(a + 180);
    static constexpr TPoint kBarOffsets[9] = {{-4, -4}, {-4, 0}, {0, -4}, {-2, -2}, {0, 0},
                                              {2, 2},   {4, 0},  {0, 4},  {4, 4}};
    for (const TPoint& o : kBarOffsets) {
      FFlame->Line(p1.x + o.x, p1.y + o.y, p2.x + o.x, p2.y + o.y, 255);
    }
    // The old picture stays in the part of the upper half right of the bar (FClip) and the part
    // of the lower half left of it (FHole); both shrink as the bar turns clockwise.
    const TPoint centre{cx, cy};
    if (a < 46) {
      const TPoint upper[5] = {p2, {0, 0}, {w, 0}, {w, cy}, centre};
      SetPolygonRows(FClip, result, upper, 5);
    } else if (a < 136) {
      const TPoint upper[4] = {p2, {w, 0}, {w, cy}, centre};
      SetPolygonRows(FClip, result, upper, 4);
    } else {
      const TPoint upper[3] = {p2, {w, cy}, centre};
      SetPolygonRows(FClip, result, upper, 3);
    }
    if (a < 46) {
      const TPoint lower[5] = {p1, {w, h}, {0, h}, {0, cy}, centre};
      SetPolygonRows(FHole, result, lower, 5);
    } else if (a < 136) {
      const TPoint lower[4] = {centre, p1, {0, h}, {0, cy}};
      SetPolygonRows(FHole, result, lower, 4);
    } else {
      const TPoint lower[3] = {p1, {0, cy}, centre};
      SetPolygonRows(FHole, result, lower, 3);
    }
  }
  // The flame never reads the frame: its step may come before the pictures are drawn. Then the
  // new picture, the old one in the two wedges and the flame, a band of rows at a time.
  FFlame->Step();
  for (TBitmap* image : {&old_image, &new_image, &result}) {
    image->SetPixelFormat(TPixelFormat::pf32bit);
  }
  framerows::ForEachRowRun(result.Height(), [&](int32_t first, int32_t last) {
    if (!keyed) framerows::CopyRows(new_image, result, first, last);
    if (wedges) {
      framerows::CopySpans(FClip, old_image, result, first, last);
      framerows::CopySpans(FHole, old_image, result, first, last);
    }
    FFlame->DrawOntoRows(result, first, last - first);
  });
  result.Changed();
}
