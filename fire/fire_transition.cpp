// TMervoFireTransition: construction, the kind table and the preparation of a run. The frames
// of each kind are drawn in fire_render.cpp.
#include "fire/fire_transition.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "fire/fire_asset.h"
#include "framework/cast_bitmap.h"
#include "imaging/geometry.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/random.h"

TMervoFireTransition::TMervoFireTransition(TDXAsset* asset)
    : TMervoCustomTransition(asset),
      FCastBmp(std::make_unique<TBmp>(true)),
      FFlame(std::make_unique<TFlame>()) {
  FFlame->SetMode(0);  // the renderer writes every seed itself
}

// Frees the flame, then the cast bitmap (members go in reverse order of declaration).
TMervoFireTransition::~TMervoFireTransition() = default;

const TMervoFire& TMervoFireTransition::Settings() const {
  const auto* settings = dynamic_cast<const TMervoFire*>(Asset);
  if (!settings) throw std::logic_error("A Fire transition needs a Fire asset");
  return *settings;
}

void TMervoFireTransition::BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                                           const TRect& rect) {
  TMervoCustomTransition::BeginTransition(snapshot, width, height, rect);
  const TMervoFire& settings = Settings();
  // A member that is missing leaves the bitmap as the last run had it (empty at first).
  LoadCastBitmap(*this, settings.CastMemberName, "", *FCastBmp);
  FHalfWidth = FCastBmp->Width() / 2;
  FHalfHeight = FCastBmp->Height() / 2;
  // Most kinds keep drawing on what the previous frame left: they start from the old picture.
  FResultImage->Canvas().Draw(0, 0, *FOldImage);
  ForgetMoments();
  if (const Kind* kind = FindKind(settings.Mode)) {
    (this->*kind->Prepare)(FOldImage->Width(), FOldImage->Height());
  }
}

void TMervoFireTransition::PrepareCircle(int32_t width, int32_t) {
  // One vertex per third of the stamp's half width along the frame's width, so the stamps
  // overlap into a ring. A stamp under 6 pixels wide, or none, makes that spacing 0: the
  // polygon then takes the vertices of "Burning Center 2", one per 8 pixels of width, which
  // keeps it round at a bounded cost; a tiny stamp is dotted along it.
  const int32_t spacing = FHalfWidth / 3;
  FillPoints(spacing > 0 ? width / spacing + 1 : width / 8 + 1, double((2 * width) / 3));
  FStampCorners.reserve(size_t(FPointCount));
  WarmUpOutline(1);
}

void TMervoFireTransition::PrepareBurningCenter(int32_t width, int32_t height) {
  FRingIndex = 0;
  FillPoints(width / 4 + 1, double(int32_t(width / 1.44)));
  FillRingWidths(height);
  WarmUpOutline(8);
}

void TMervoFireTransition::PrepareBurningCenter2(int32_t width, int32_t height) {
  FillPoints(width / 8 + 1, double(width));
  SetUpFlame(3, width, height);
  WarmUpOutline(1);
}

void TMervoFireTransition::PrepareBurningPage(int32_t width, int32_t height) {
  SetUpFlame(1, width, height);
}

void TMervoFireTransition::PrepareRotation(int32_t width, int32_t height) {
  SetUpFlame(1, width, height);
  // Each of the two wedges holds at most one span per row, as the whole frame does.
  const TPoint frame[4] = {{0, 0}, {width, 0}, {width, height}, {0, height}};
  WarmUpClip(frame, 4);
  SetPolygonRows(FHole, *FResultImage, frame, 4);
  // And room for the five corners a wedge may have.
  FClip.Reserve(1, 5);
  FHole.Reserve(1, 5);
}

void TMervoFireTransition::PrepareBurningPage2(int32_t width, int32_t height) {
  SetUpFlame(2, width, height);
}

void TMervoFireTransition::PrepareRealFire(int32_t width, int32_t height) {
  SetUpFlame(4, width, height);
  PlaceFires(width, height);
  WarmUpHoles();
}

// ---- warm-up: the reused regions grow here to the largest size the run will ask of them, so
// that the frames allocate nothing ----

void TMervoFireTransition::WarmUpOutline(int32_t spans_per_row) {
  ScaleOutline(*FResultImage, 255);
  WarmUpClip(FOutline.data(), FOutline.size());
  // A jittering outline crosses a row more often than a round one: room for several spans in
  // every row. And early on, when the outline is small, a row near the centre may cross nearly
  // every edge: room for that many crossings, in one row.
  WarmUpZigzag(spans_per_row, FResultImage->Height());
  WarmUpZigzag(FPointCount / 2 + 1, 1);
}

void TMervoFireTransition::WarmUpZigzag(int32_t teeth, int32_t height) {
  // Each tooth is a triangle standing on the bottom edge: one span and two crossings per row.
  std::vector<TPoint> zigzag;
  zigzag.reserve(size_t(2 * teeth + 1));
  zigzag.push_back({0, 0});
  for (int32_t i = 0; i < teeth; ++i) {
    zigzag.push_back({4 * i + 2, height});
    zigzag.push_back({4 * i + 4, 0});
  }
  WarmUpClip(zigzag.data(), zigzag.size());
}

void TMervoFireTransition::WarmUpClip(const TPoint* points, size_t count) {
  const TRect rows{0, 0, FResultImage->Width(), FResultImage->Height()};
  FClip.Reserve(1, count);  // room for every edge, whichever of them a frame's rows cross
  FClip.SetPolygon(points, count, &rows);
}

void TMervoFireTransition::WarmUpHoles() {
  // Small holes apart hold more spans than large ones that overlap: every hole at its full
  // size, set apart so that the union keeps all their spans (twice, for both of its buffers).
  int32_t largest = 0;
  for (const TFireSpot& spot : FFires) largest = std::max(largest, spot.RMax);
  FClip.Clear();
  for (int32_t i = 0; i < kFireSpotCount; ++i) {
    const TFireSpot& spot = FFires[size_t(i)];
    const int32_t x = spot.X + i * (2 * largest + 2);
    FHole.SetEllipse(x - spot.RMax, spot.Y - spot.RMax, x + spot.RMax, spot.Y + spot.RMax);
    FClip.Unite(FHole);
    FClip.Unite(FHole);
  }
}

void TMervoFireTransition::FillPoints(int32_t count, double radius) {
  FPointCount = count;
  FPoints.resize(size_t(count));
  FOutline.resize(size_t(count));
  for (int32_t i = 0; i < count; ++i) {
    const double a = double((int64_t(i) * 360) / count) * geometry::kDegToRad;
    FPoints[size_t(i)] = {int32_t(std::cos(a) * radius), int32_t(std::sin(a) * radius)};
  }
}

void TMervoFireTransition::SetUpFlame(int32_t cooling, int32_t width, int32_t height) {
  const TMervoFire& settings = Settings();
  FFlame->SetCooling(cooling);
  FFlame->SetWidth(width);
  FFlame->SetHeight(height);
  FFlame->SetStartColor(settings.StartColor);
  FFlame->SetEndColor(settings.EndColor);
}

void TMervoFireTransition::FillRingWidths(int32_t height) {
  const int32_t lo = std::max(16, height / 40);
  const int32_t hi = std::max(16, height / 10) + lo;
  FRingWidths.resize(kRingWidthCount);
  FRingWidths[0] = lo;
  for (int32_t i = 1; i < kRingWidthCount; ++i) {
    const int32_t up = rtl::Random(8);  // the added draw comes first
    const int32_t down = rtl::Random(8);
    FRingWidths[size_t(i)] = std::clamp(up + FRingWidths[size_t(i) - 1] - down, lo, hi);
  }
}

namespace {

// Which stretch of a side a hole's centre is drawn from.
enum class Stretch { kFirstHalf, kSecondHalf, kWhole };

// How far a hole's centre stays inside the edges of its stretch: 64 pixels, or on a side under
// 256 pixels, where 64 would leave the random range empty or negative, an eighth of the side.
int32_t HoleMargin(int32_t side) {
  return side >= 256 ? 64 : side / 8;
}

int32_t HoleCentre(Stretch stretch, int32_t side) {
  const int32_t m = HoleMargin(side);
  switch (stretch) {
    case Stretch::kFirstHalf:
      return m + rtl::Random(side / 2 - 2 * m);
    case Stretch::kSecondHalf:
      return side / 2 + m + rtl::Random(side / 2 - 2 * m);
    case Stretch::kWhole:
      break;
  }
  return m + rtl::Random(side - 2 * m);
}

}  // namespace

void TMervoFireTransition::PlaceFires(int32_t width, int32_t height) {
  // Two holes in each quarter of the frame, then two anywhere; of each pair the second has a
  // random full radius.
  struct Placement {
    Stretch x, y;
  };
  static const Placement kPlacements[kFireSpotCount / 2] = {
      {Stretch::kFirstHalf, Stretch::kFirstHalf},
      {Stretch::kSecondHalf, Stretch::kFirstHalf},
      {Stretch::kSecondHalf, Stretch::kSecondHalf},
      {Stretch::kFirstHalf, Stretch::kSecondHalf},
      {Stretch::kWhole, Stretch::kWhole}};
  for (int32_t i = 0; i < kFireSpotCount; ++i) {
    const Placement& place = kPlacements[i / 2];
    TFireSpot& spot = FFires[size_t(i)];
    spot.X = HoleCentre(place.x, width);  // drawn in this order: X, Y, then the radius
    spot.Y = HoleCentre(place.y, height);
    const bool random_radius = i % 2 == 1 || i >= 8;
    spot.RMax = random_radius ? height / 3 + rtl::Random(height / 2) : height / 2;
  }
}
