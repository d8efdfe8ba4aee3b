// Every Earth kind that draws on its own ("Break" is the textured cross-fade) gives the same bytes
// on any number of threads: between stills and between moving pictures, at sizes whose bands of
// rows cut through pieces, piece rows and the crack.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "earth/earth_asset.h"
#include "earth/earth_module.h"
#include "earth/earth_transition.h"
#include "platform/rtl/parallel.h"
#include "platform/rtl/random.h"
#include "tests/support/moment_case.h"
#include "tests/support/test_host.h"

namespace {

using testhost::Picture;

constexpr int32_t kDuration = 1000;
constexpr uint32_t kSeed = 4242;

struct Case {
  int32_t mode, pieces, direction;
  bool border;
  int32_t width, height;
};

std::string Name(const Case& c) {
  return "mode " + std::to_string(c.mode) + ", " + std::to_string(c.pieces) +
         " pieces, direction " + std::to_string(c.direction) + (c.border ? ", outlined, " : ", ") +
         std::to_string(c.width) + "x" + std::to_string(c.height);
}

// Frames of the stills run, then every frame through the moment runs.
std::vector<Picture> Frames(const Case& c, int32_t threads) {
  rtl::SetThreadCount(threads);
  TMervoEarth asset;
  asset.Mode = c.mode;
  asset.SizeX = asset.SizeY = c.pieces;
  asset.Deformation = 100;
  asset.DrawBorder = c.border;
  asset.Direction = c.direction;
  const std::vector<int32_t> elapsed = testhost::StepTimes(kDuration, 12);
  testhost::MomentCase<TMervoEarthTransition> run(kMervoEarthTransitionClass, asset, c.width,
                                                  c.height, elapsed, kDuration, kSeed);
  std::vector<Picture> frames;
  for (size_t k = 0; k < run.Steps(); k += 2) frames.push_back(run.StillsFrame(k));
  kit::TMomentRuns runs = run.NewRuns();
  for (size_t k = 0; k < run.Steps(); ++k) frames.push_back(run.FrameAt(runs, k));
  rtl::SetThreadCount(1);
  return frames;
}

TEST(EarthThreads, EveryKindGivesTheSameBytesOnOneTwoAndSevenThreads) {
  // Bands are 32 rows: 97 rows leave a last band of one row, 50 pieces down cut a piece row
  // every two rows, 2 pieces give pieces as tall as many bands; Step's crack crosses bands
  // along and across.
  std::vector<Case> cases;
  for (int32_t mode = 0; mode <= 3; ++mode) {
    cases.push_back({mode, 50, 0, true, 203, 97});
    cases.push_back({mode, 2, 0, true, 131, 259});
    cases.push_back({mode, 13, 0, false, 67, 65});
  }
  for (int32_t direction = 0; direction <= 3; ++direction) {
    cases.push_back({5, 2, direction, false, 203, 97});
    cases.push_back({5, 2, direction, false, 45, 301});
  }
  for (const Case& c : cases) {
    SCOPED_TRACE(Name(c));
    const std::vector<Picture> alone = Frames(c, 1);
    for (const int32_t threads : {2, 7}) {
      const std::vector<Picture> shared = Frames(c, threads);
      ASSERT_EQ(shared.size(), alone.size());
      for (size_t k = 0; k < alone.size(); ++k) {
        EXPECT_TRUE(shared[k] == alone[k]) << threads << " threads, frame " << k;
      }
    }
  }
}

}  // namespace
