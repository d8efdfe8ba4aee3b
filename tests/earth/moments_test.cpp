// "Step" between moving pictures: through the kit's moment runs, every frame is the frame a fresh
// run between that step's two pictures gives, for every course of the crack and stage shapes the
// plug-in-wide test does not reach, for steps asked in order, out of order, and for step times
// that go back or repeat (a later frame that paints fewer segments than an earlier one).
#include <gtest/gtest.h>

#include <mutex>
#include <string>
#include <vector>

#include "earth/earth_asset.h"
#include "earth/earth_module.h"
#include "earth/earth_transition.h"
#include "platform/kit/moment_runs.h"
#include "platform/rtl/random.h"
#include "tests/support/test_host.h"

namespace {

using testhost::Picture;

constexpr uint32_t kSeed = 4242;
constexpr int32_t kDuration = 1000;

// Moment k's picture: every byte varies with the place and the moment.
Picture MomentPicture(int32_t w, int32_t h, uint32_t salt, size_t k) {
  return testhost::MakePicture(w, h, [&](int32_t x, int32_t y) {
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ (salt + uint32_t(k)) * 97u;
    v ^= v >> 13;
    return v * 2246822519u;
  });
}

struct Case {
  std::string name;
  int32_t direction, width, height;
  std::vector<int32_t> elapsed;
};

class StepMoments {
 public:
  explicit StepMoments(const Case& c) : case_(c) {
    asset_.Mode = 5;
    asset_.Direction = c.direction;
    for (size_t k = 0; k < c.elapsed.size(); ++k) {
      olds_.push_back(MomentPicture(c.width, c.height, 1, k));
      news_.push_back(MomentPicture(c.width, c.height, 9000, k));
    }
  }

  size_t Steps() const { return case_.elapsed.size(); }

  Picture StillsFrame(size_t k) {
    rtl::SetRandSeed(kSeed);
    TMervoEarthTransition transition(&asset_);
    transition.SetMovie(&movie_);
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
    return kit::TMomentRuns(kMervoEarthTransitionClass, &asset_, &movie_, kSeed);
  }

 private:
  Case case_;
  TMervoEarth asset_;
  testhost::FakeMovie movie_;
  std::vector<Picture> olds_, news_;
};

TEST(EarthMoments, StepGivesTheStillsFrameOfEveryMoment) {
  const std::vector<int32_t> wandering = {0, 150, 420, 260, 260, 700, 480, 900, 300, 1000};
  const std::vector<int32_t> forward = testhost::StepTimes(kDuration, 30);
  std::vector<Case> cases = {{"direction outside the list", 6, 30, 20, forward}};
  for (int32_t d = 0; d <= 3; ++d) {
    const std::string dir = "direction " + std::to_string(d);
    cases.push_back({dir, d, 40, 28, forward});
    cases.push_back({dir + " wide", d, 160, 36, forward});
    cases.push_back({dir + " tall", d, 24, 130, wandering});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    StepMoments run(c);
    std::vector<Picture> expected;
    for (size_t k = 0; k < run.Steps(); ++k) expected.push_back(run.StillsFrame(k));

    kit::TMomentRuns in_order = run.NewRuns();
    for (size_t k = 0; k < run.Steps(); ++k) {
      EXPECT_TRUE(run.FrameAt(in_order, k) == expected[k]) << "forward step " << k;
    }
    // Seeks skip steps, whose frames nobody sees but whose painting still counts.
    kit::TMomentRuns seeking = run.NewRuns();
    const size_t last = run.Steps() - 1;
    for (const size_t k : {last / 2, size_t(3), size_t(3), last - 1, last, size_t(0)}) {
      EXPECT_TRUE(run.FrameAt(seeking, k) == expected[k]) << "sought step " << k;
    }
  }
}

}  // namespace
