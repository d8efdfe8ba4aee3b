// "Sand" and "SideWind" between moving pictures: through the kit's moment runs, every frame is
// the frame a fresh run between that step's two pictures gives, in every direction, on stages
// the plug-in-wide test does not reach, for steps asked in order, out of order, and for step
// times that go back or repeat.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/rtl/parallel.h"
#include "tests/support/moment_case.h"
#include "tests/wind/wind_test_support.h"
#include "wind/wind_dust.h"
#include "wind/wind_module.h"

namespace {

constexpr uint32_t kSeed = 777;
constexpr int32_t kDuration = 1000;

struct Case {
  std::string name;
  int32_t mode, direction, width, height;
  std::vector<int32_t> elapsed;
};

std::vector<int32_t> Forward(int32_t fps) {
  return testhost::StepTimes(kDuration, fps);
}

TEST(WindMoments, SandAndSideWindGiveTheStillsFrameOfEveryMoment) {
  // Back and forth, and the same time twice: every front and sand edge moves both ways.
  const std::vector<int32_t> wandering = {0, 100, 450, 300, 300, 620, 480, 800, 560, 1000};
  std::vector<Case> cases = {
      {"Sand", 0, 0, 40, 28, Forward(12)},
      {"Sand wandering", 0, 0, 70, 9, wandering},
      {"Mode outside the list", 42, 0, 20, 10, Forward(8)},
      {"SideWind direction outside the list", 1, 9, 20, 10, Forward(8)},
  };
  for (int32_t d = 0; d <= 7; ++d) {
    const std::string dir = "SideWind direction " + std::to_string(d);
    cases.push_back({dir, 1, d, 40, 28, Forward(12)});
    // Tall and narrow, wide and low: the front takes many frames to cross the dust's 64 steps.
    cases.push_back({dir + " tall", 1, d, 9, 150, Forward(30)});
    cases.push_back({dir + " wide", 1, d, 150, 7, Forward(30)});
    cases.push_back({dir + " wandering", 1, d, 90, 70, wandering});
  }
  // Also on 7 threads, where the composed rows and the dust's lanes are cut into bands.
  for (const int32_t threads : {1, 7}) {
    rtl::SetThreadCount(threads);
    for (const Case& c : cases) {
      SCOPED_TRACE(c.name + " on " + std::to_string(threads) + " threads");
      TMervoWind asset;
      asset.Mode = c.mode;
      asset.Direction = c.direction;
      testhost::MomentCase<TMervoWindTransition> run(kMervoWindTransitionClass, asset, c.width,
                                                     c.height, c.elapsed, kDuration, kSeed);
      testhost::ExpectMomentFramesAreStillsFrames(run);
    }
  }
  rtl::SetThreadCount(1);
}

TEST(WindMoments, DustOfFramesTheFrontHasPassedIsLetGo) {
  // "North" on a stage 200 rows high, 100 frames: the front moves 2 rows a frame, so only the
  // dust of the last 33 frames can still be seen; a longer run keeps no more.
  const int32_t w = 8, h = 200;
  TBitmap old_image, new_image, result;
  for (TBitmap* b : {&old_image, &new_image, &result}) {
    b->SetPixelFormat(TPixelFormat::pf32bit);
    b->SetWidth(w);
    b->SetHeight(h);
  }
  const std::vector<int32_t> row_shift(size_t(h), 0);
  TWindDust dust;
  dust.Begin(FindDustDirection(0), w, h, &row_shift);
  size_t most = 0;
  for (int32_t frame = 1; frame <= 100; ++frame) {
    dust.BlowMoment(old_image, new_image, result, frame * 255 / 100, false);
    most = std::max(most, dust.LiveFrames());
  }
  EXPECT_GE(most, 30u);
  EXPECT_LE(most, 34u);
}

}  // namespace
