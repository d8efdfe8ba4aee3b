// Construction, the preparation of a run and the dispatch of frames by kind.
#include "water/water_transition.h"

#include <algorithm>
#include <cmath>
#include <stdexcept>

#include "framework/cast_bitmap.h"
#include "imaging/geometry.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/random.h"
#include "water/water_asset.h"

// Preparations and renderers by kind, indexed by Mode.
const TMervoWaterTransition::Kind TMervoWaterTransition::kKinds[kWaterKindCount] = {
    {&TMervoWaterTransition::PrepareCircles, &TMervoWaterTransition::RenderCircles,
     &TMervoWaterTransition::StepCircles, &TMervoWaterTransition::PrepareCircleMoments},
    {&TMervoWaterTransition::PrepareRain, &TMervoWaterTransition::RenderRain,
     &TMervoWaterTransition::StepRain, &TMervoWaterTransition::PrepareRainMoments},
    {&TMervoWaterTransition::PrepareRipples, &TMervoWaterTransition::RenderSplash, nullptr,
     nullptr},
    {nullptr, &TMervoWaterTransition::RenderLittleRain, &TMervoWaterTransition::StepLittleRain,
     &TMervoWaterTransition::PrepareLittleRainMoments},
    {nullptr, &TMervoWaterTransition::RenderReflect, nullptr, nullptr},
    {nullptr, &TMervoWaterTransition::RenderBlur, &TMervoWaterTransition::StepBlur,
     &TMervoWaterTransition::PrepareBlurMoments},
    {&TMervoWaterTransition::PrepareRipples, &TMervoWaterTransition::RenderRain2, nullptr, nullptr},
};

TMervoWaterTransition::TMervoWaterTransition(TDXAsset* asset) : TMervoCustomTransition(asset) {
  rtl::Randomize();
}

TMervoWaterTransition::~TMervoWaterTransition() = default;

const TMervoWaterTransition::Kind* TMervoWaterTransition::KindOf(int32_t mode) {
  // A Mode outside the kinds prepares and draws nothing: every frame shows the old image.
  return mode >= 0 && mode < kWaterKindCount ? &kKinds[mode] : nullptr;
}

TMervoCustomTransition::TMomentWay TMervoWaterTransition::MomentWay() const {
  // What every kind keeps between frames holds no pixel: the ones that draw on the previous
  // frame compose each frame between moving pictures themselves (water_moments.cpp).
  return TMomentWay::StepOn;
}

TMervoWater& TMervoWaterTransition::Settings() const {
  auto* settings = dynamic_cast<TMervoWater*>(Asset);
  if (!settings) throw std::logic_error("A Water transition needs a Water asset");
  return *settings;
}

void TMervoWaterTransition::BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                                            const TRect& rect) {
  TMervoCustomTransition::BeginTransition(snapshot, width, height, rect);
  const TMervoWater& settings = Settings();
  // A member that cannot be loaded leaves the bitmap as it was: empty in a new object, the
  // previous run's picture otherwise.
  LoadCastBitmap(*this, settings.CastMemberName, "", FDropBmp);
  FHalfWidth = FDropBmp.Width() / 2;
  FHalfHeight = FDropBmp.Height() / 2;
  // Several kinds keep drawing on the previous frame, so every run starts from the old image.
  FResultImage->Canvas().Draw(0, 0, *FOldImage);
  const Kind* kind = KindOf(settings.Mode);
  if (kind && kind->prepare) (this->*kind->prepare)(FOldImage->Width(), FOldImage->Height());
}

void TMervoWaterTransition::RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                        uint8_t progress, int32_t, int32_t) {
  if (const Kind* kind = KindOf(Settings().Mode)) {
    (this->*kind->render)(old_image, new_image, result, progress);
  }
}

// The positions below are meant for stages of a few hundred pixels. On smaller ones a range
// falls to 0 or below; such a draw still advances the generator (so the sequence of draws is the
// same on every stage) and gives 0, and the shapes it places may lie partly or wholly outside
// the stage, where all drawing is clipped.

void TMervoWaterTransition::PrepareCircles(int32_t width, int32_t height) {
  // Only the top-left 64 x 64 pixels of a large drop image are painted; the half sizes taken
  // from the whole image still place it, so a cut image sits up and to the left of its point.
  if (FDropBmp.Width() > 64) FDropBmp.SetWidth(64);
  if (FDropBmp.Height() > 64) FDropBmp.SetHeight(64);
  const int32_t a = width / 2, b = height / 2;
  // Two circles in each quarter of the stage, at least 64 pixels inside it, then two anywhere.
  struct Area {
    int32_t left, x_range, top, y_range;
  };
  const Area areas[kCircleCount / 2] = {{0, a - 128, 0, b - 128},
                                        {a, a - 128, 0, b - 128},
                                        {a, a - 128, b, b - 128},
                                        {0, a - 128, b, b - 128},
                                        {0, width - 128, 0, height - 128}};
  for (int32_t i = 0; i < kCircleCount; ++i) {
    const Area& area = areas[i / 2];
    TWaterDrop& drop = FDrops[size_t(i)];
    // R keeps the radius of the last drawn frame, even from an earlier run.
    drop.X = area.left + 64 + rtl::Random(area.x_range);
    drop.Y = area.top + 64 + rtl::Random(area.y_range);
    const bool full_size = i % 2 == 0 && i < 8;
    drop.RMax = full_size ? height / 2 : height / 4 + rtl::Random(height / 4);
  }
  ReserveDiscStorage();
  // A quarter circle of radius r walks at most 2r steps and plots its start and every sixteenth
  // step: four drop images each. R may still hold a larger radius from an earlier run.
  size_t rim_drops = 0;
  for (int32_t i = 0; i < kCircleCount; ++i) {
    const TWaterDrop& drop = FDrops[size_t(i)];
    rim_drops += 4 * (size_t(std::max({drop.R, drop.RMax, 0})) / 8 + 2);
  }
  FRimDrops.reserve(rim_drops);
}

void TMervoWaterTransition::ReserveDiscStorage() {
  // A union of ten discs holds at most ten spans on each row. Building such a union once - ten
  // thin ellipses side by side, taller than the stage - sizes the regions' storage for any union
  // of the run, so that the frames allocate nothing.
  TBitmap& result = *FResultImage;
  const int32_t height = result.Height();
  const TRect rows{0, 0, result.Width(), height};
  FDiscs.Clear();
  for (int32_t i = 0; i < kCircleCount; ++i) {
    FDisc.SetEllipse(4 * i, -height, 4 * i + 2, 2 * height, &rows);
    FDiscs.Unite(FDisc);
  }
}

void TMervoWaterTransition::PrepareRain(int32_t width, int32_t height) {
  const int32_t bw = FDropBmp.Width(), bh = FDropBmp.Height();
  FRainDrops.clear();
  FProfile.clear();
  // Without a drop image there is no rain: the frames keep the old image.
  if (bw <= 0) return;
  FRainDrops.resize(size_t(width / bw) * 2);
  FRainRows.resize(FRainDrops.size());
  for (TRainDrop& drop : FRainDrops) {
    drop.X = 16 + rtl::Random(width - 32);
    drop.YStart = -rtl::Random(height);
    drop.YEnd = height + bh + rtl::Random(200);
  }
  // The first drops stand side by side from the left edge, so that the rain covers the stage.
  const size_t side_by_side = std::min(FRainDrops.size(), size_t(width / bw) + 1);
  for (size_t j = 0; j < side_by_side; ++j) FRainDrops[j].X = int32_t(j) * bw;
  // The trail's weight rises from 0 at the drop's left column to 200 in its middle and falls to
  // 0 at its right column, in whole degrees of a half sine. A drop one pixel wide has only its
  // left column, weight 0.
  FProfile.resize(size_t(bw));
  for (int32_t k = 0; k < bw; ++k) {
    const int64_t degrees = bw > 1 ? int64_t(k) * 180 / (bw - 1) : 0;
    const double weight = std::sin(double(degrees) * geometry::kDegToRad) * 200;
    FProfile[size_t(k)] = uint8_t(std::clamp(int32_t(weight), 0, 200));
  }
}

void TMervoWaterTransition::PrepareRipples(int32_t width, int32_t height) {
  for (TWaterDrop& square : FDrops) {
    square.X = 11 + rtl::Random(width - 100);
    square.Y = 11 + rtl::Random(height - 100);
    square.R = 32 + rtl::Random(64);
  }
}
