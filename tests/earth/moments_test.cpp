// "Step" between moving pictures: through the kit's moment runs, every frame is the frame a fresh
// run between that step's two pictures gives, for every course of the crack and stage shapes the
// plug-in-wide test does not reach, for steps asked in order, out of order, and for step times
// that go back or repeat (a later frame that paints fewer segments than an earlier one).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "earth/earth_asset.h"
#include "earth/earth_module.h"
#include "earth/earth_transition.h"
#include "tests/support/moment_case.h"

namespace {

constexpr uint32_t kSeed = 4242;
constexpr int32_t kDuration = 1000;

struct Case {
  std::string name;
  int32_t direction, width, height;
  std::vector<int32_t> elapsed;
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
    TMervoEarth asset;
    asset.Mode = 5;
    asset.Direction = c.direction;
    testhost::MomentCase<TMervoEarthTransition> run(kMervoEarthTransitionClass, asset, c.width,
                                                    c.height, c.elapsed, kDuration, kSeed);
    testhost::ExpectMomentFramesAreStillsFrames(run);
  }
}

}  // namespace
