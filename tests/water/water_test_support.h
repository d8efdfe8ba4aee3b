// A Water transition with its asset and movie, stepped by hand so that a test can look at the
// run's tables between frames.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/rtl/random.h"
#include "tests/support/test_host.h"
#include "water/water_asset.h"
#include "water/water_transition.h"

namespace watertest {

using testhost::Picture;

constexpr uint32_t Grey(uint32_t v) {
  return v * 0x010101u;
}

struct WaterRig {
  testhost::FakeMovie movie;
  TMervoWater asset;
  std::unique_ptr<TMervoWaterTransition> transition;
  Picture from, to, stage;
  int32_t duration = 2000;

  WaterRig(int32_t mode, Picture old_picture, Picture new_picture)
      : from(std::move(old_picture)), to(std::move(new_picture)), stage(from) {
    asset.Mode = mode;
    transition = std::make_unique<TMervoWaterTransition>(&asset);
    transition->SetMovie(&movie);
  }

  // Makes `picture` the cast member the asset names.
  void Cast(const Picture& picture) {
    movie.AddBitmap(1, 1, "drop", picture);
    asset.CastMemberName = "drop";
  }

  // Starts a run with the generator at `seed`; the first step captures the new picture.
  void Begin(uint32_t seed) {
    rtl::SetRandSeed(seed);
    stage = from;
    Picture snapshot = from;
    transition->BeginTransition(snapshot.Surface(), from.width, from.height, Rect());
    Step(0);
  }
  // One step; answers the stage after it.
  const Picture& Step(int32_t elapsed) {
    transition->StepTransition(to.Surface(), stage.Surface(), Rect(), elapsed, duration);
    return stage;
  }
  void End() { transition->EndTransition(); }

  TRect Rect() const { return {0, 0, from.width, from.height}; }
  TMervoWaterTransition& T() { return *transition; }
};

}  // namespace watertest
