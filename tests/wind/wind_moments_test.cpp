// "Sand" and "SideWind" between moving pictures: through the kit's moment runs, every frame is
// the frame a fresh run between that step's two pictures gives, in every direction, on stages
// the plug-in-wide test does not reach, for steps asked in order, out of order, and for step
// times that go back or repeat.
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/kit/moment_runs.h"
#include "platform/rtl/random.h"
#include "tests/wind/wind_test_support.h"
#include "wind/wind_dust.h"
#include "wind/wind_module.h"

namespace {

using testhost::Picture;

constexpr uint32_t kSeed = 777;
constexpr int32_t kDuration = 1000;

// Moment k's picture: every byte varies with the place and the moment, the fourth included,
// since a grain's weight starts from its sample's fourth byte.
Picture MomentPicture(int32_t w, int32_t h, uint32_t salt, size_t k) {
  return testhost::MakePicture(w, h, [&](int32_t x, int32_t y) {
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ (salt + uint32_t(k)) * 97u;
    v ^= v >> 13;
    return v * 2246822519u;
  });
}

struct Case {
  std::string name;
  int32_t mode, direction, width, height;
  std::vector<int32_t> elapsed;
};

class MomentCase {
 public:
  explicit MomentCase(const Case& c) : case_(c) {
    asset_.Mode = c.mode;
    asset_.Direction = c.direction;
    for (size_t k = 0; k < c.elapsed.size(); ++k) {
      olds_.push_back(MomentPicture(c.width, c.height, 1, k));
      news_.push_back(MomentPicture(c.width, c.height, 5000, k));
    }
  }

  size_t Steps() const { return case_.elapsed.size(); }

  // Frame k of a fresh run between stills, moment k's pictures.
  Picture StillsFrame(size_t k) {
    rtl::SetRandSeed(kSeed);
    TMervoWindTransition transition(&asset_);
    const testhost::RunResult run =
        testhost::RunTransition(transition, olds_[k], news_[k], case_.elapsed, kDuration);
    EXPECT_EQ(run.error, "");
    return k < run.frames.size() ? run.frames[k] : run.final_stage;
  }

  Picture FrameAt(kit::TMomentRuns& runs, size_t k) {
    std::lock_guard<std::mutex> lock(kit::EngineLock());
    Picture stage(case_.width, case_.height);
    const TRect rect{0, 0, case_.width, case_.height};
    runs.FrameAt(olds_[k].Surface(), news_[k].Surface(), stage.Surface(), rect,
                 case_.elapsed.data(), uint32_t(k + 1), kDuration);
    return stage;
  }

  kit::TMomentRuns NewRuns() {
    return kit::TMomentRuns(kMervoWindTransitionClass, &asset_, nullptr, kSeed);
  }

 private:
  Case case_;
  TMervoWind asset_;
  std::vector<Picture> olds_, news_;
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
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    MomentCase run(c);
    std::vector<Picture> expected;
    for (size_t k = 0; k < run.Steps(); ++k) expected.push_back(run.StillsFrame(k));

    kit::TMomentRuns forward = run.NewRuns();
    for (size_t k = 0; k < run.Steps(); ++k) {
      EXPECT_SAME_PICTURE(run.FrameAt(forward, k), expected[k]) << "forward step " << k;
    }
    // Seeks skip steps, whose frames nobody sees but whose sand and dust still count.
    kit::TMomentRuns seeking = run.NewRuns();
    const size_t last = run.Steps() - 1;
    for (const size_t k : {last / 2, size_t(2), size_t(2), last - 1, last, size_t(0)}) {
      EXPECT_SAME_PICTURE(run.FrameAt(seeking, k), expected[k]) << "sought step " << k;
    }
  }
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
