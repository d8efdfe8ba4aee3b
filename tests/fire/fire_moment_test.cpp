// The Fire kinds between moving pictures, through the paths the host's small pictures do not
// reach: every direction of "Burning page 2", the author's flame colours, a cast bitmap whose
// faint rim piles up long lists of blends, pictures whose fourth byte varies, tiny and odd
// stages. Each frame must be the frame of a fresh run between stills of that step's two
// pictures: the expectation is the classic run itself.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/rtl/parallel.h"
#include "platform/rtl/random.h"
#include "tests/fire/fire_test_support.h"
#include "tests/support/allocation_counter.h"

namespace {

using firetest::kDuration;
using testhost::Picture;

constexpr uint32_t kSeed = 4711;

// A picture of its own for every step: a pattern of the step, with a fourth byte that changes
// from pixel to pixel.
Picture MomentPicture(int32_t w, int32_t h, uint32_t salt) {
  Picture p = testhost::Pattern(w, h, salt);
  for (size_t i = 0; i < p.pixels.size(); ++i)
    p.pixels[i] |= uint32_t((i * 53 + salt) & 0xFF) << 24;
  return p;
}

// A round stamp, nearly opaque in the middle and fading to a faint rim.
Picture RoundStamp(int32_t size) {
  const double r = size / 2.0;
  return testhost::MakePicture(size, size, [r](int32_t x, int32_t y) {
    const double d = std::hypot(x + 0.5 - r, y + 0.5 - r) / r;
    const uint32_t alpha = d >= 1 ? 0 : uint32_t((1 - d) * 250);
    return alpha << 24 | 0x3080F0u;
  });
}

struct Setting {
  const char* name;
  int32_t mode;
  int32_t direction = 0;
  TColor start = 0, end = 0;
  int32_t stamp = 24;  // 0: no cast bitmap
};

class MomentCase {
 public:
  MomentCase(const Setting& setting, int32_t w, int32_t h, std::vector<int32_t> elapsed)
      : w_(w), h_(h), rect_{0, 0, w, h}, elapsed_(std::move(elapsed)) {
    if (setting.stamp > 0) movie_.AddBitmap(1, 1, "drop", RoundStamp(setting.stamp));
    asset_.Mode = setting.mode;
    asset_.Direction = setting.direction;
    asset_.StartColor = setting.start;
    asset_.EndColor = setting.end;
    asset_.CastMemberName = "drop";
    for (size_t k = 0; k < elapsed_.size(); ++k) {
      olds_.push_back(MomentPicture(w, h, uint32_t(2 * k + 1)));
      news_.push_back(MomentPicture(w, h, uint32_t(2 * k + 2)));
    }
  }
  size_t Steps() const { return elapsed_.size(); }

  // Frame k of a fresh run between the stills of step k; with `runs_before`, of a transition
  // that has made that many whole runs before (some kinds carry a little over to the next run).
  Picture StillsFrame(size_t k, int runs_before = 0) {
    TMervoFireTransition t(&asset_);
    t.SetMovie(&movie_);
    Picture stage;
    for (int run = 0; run <= runs_before; ++run) {
      const size_t last = run < runs_before ? elapsed_.size() - 1 : k;
      rtl::SetRandSeed(kSeed);
      stage = olds_[k];
      Picture source = news_[k];
      t.BeginTransition(stage.Surface(), w_, h_, rect_);
      for (size_t i = 0; i <= last; ++i) {
        t.StepTransition(source.Surface(), stage.Surface(), rect_, elapsed_[i], kDuration);
      }
      t.EndTransition();
    }
    return stage;
  }

  // A run between moving pictures, stepped by hand.
  struct Run {
    explicit Run(TMervoFire* asset) : transition(asset) {}
    TMervoFireTransition transition;
    size_t next = 0;
  };
  std::unique_ptr<Run> StartRun() {
    auto run = std::make_unique<Run>(&asset_);
    run->transition.SetMovie(&movie_);
    Restart(*run);
    return run;
  }
  // The run's transition begins again, from the first step.
  void Restart(Run& run) {
    rtl::SetRandSeed(kSeed);
    run.transition.BeginTransition(olds_[0].Surface(), w_, h_, rect_);
    run.next = 0;
  }
  // Steps the run up to step k, drawing only that one into the stage.
  void StepTo(Run& run, size_t k, Picture& stage) {
    for (; run.next <= k; ++run.next) {
      const size_t i = run.next;
      run.transition.MomentStep(olds_[i].Surface(), news_[i].Surface(), stage.Surface(), rect_,
                                elapsed_[i], kDuration, i == k);
    }
  }
  // The same, on a stage of step k's old picture; the frame.
  Picture StepTo(Run& run, size_t k) {
    Picture stage = olds_[k];
    StepTo(run, k, stage);
    return stage;
  }

 private:
  int32_t w_, h_;
  TRect rect_;
  std::vector<int32_t> elapsed_;
  testhost::FakeMovie movie_;
  TMervoFire asset_;
  std::vector<Picture> olds_, news_;
};

// Progress values of a short run: the capturing step, then frames up to the end.
std::vector<int32_t> ShortRun() {
  return {0, 3, 9, 20, 38, 60, 90, 125, 160, 199, 201, 230, 255};
}

const Setting kSettings[] = {
    {"Circle", 0},
    {"Circle without a cast bitmap", 0, 0, 0, 0, 0},
    {"Circle with a large stamp", 0, 0, 0, 0, 60},
    {"BurningCenter", 1},
    {"Burning Center 2", 2},
    {"Burning Center 2 in the author's colours", 2, 0, 0x0020C0FF, 0x00000080},
    {"Burning page 2 North", 4, 0},
    {"Burning page 2 East", 4, 1},
    {"Burning page 2 South", 4, 2},
    {"Burning page 2 West", 4, 3},
    {"Burning page 2 without a direction", 4, 7},
    {"Real Fire", 5},
    {"Real Fire in the author's colours", 5, 0, 0x00FFFFFF, 0x000000FF},
    {"Burning Page", 3},
    {"Rotation", 6},
};

TEST(FireMoments, EveryFrameIsTheStillsFrameOfItsMoment) {
  struct Size {
    int32_t w, h;
  };
  for (const Setting& setting : kSettings) {
    for (const Size size : {Size{96, 60}, Size{37, 23}, Size{3, 2}}) {
      SCOPED_TRACE(std::string(setting.name) + " at " + std::to_string(size.w) + "x" +
                   std::to_string(size.h));
      MomentCase c(setting, size.w, size.h, ShortRun());
      std::vector<Picture> expected;
      for (size_t k = 0; k < c.Steps(); ++k) expected.push_back(c.StillsFrame(k));
      // Every frame in turn, as a player asks.
      const auto forward = c.StartRun();
      for (size_t k = 0; k < c.Steps(); ++k) {
        EXPECT_SAME_PICTURE(c.StepTo(*forward, k), expected[k]) << "forward step " << k;
      }
      // Steps nobody asked for move the state on without drawing.
      const auto skipping = c.StartRun();
      for (size_t k : {size_t(2), size_t(5), size_t(6), size_t(11)}) {
        EXPECT_SAME_PICTURE(c.StepTo(*skipping, k), expected[k]) << "skipping to step " << k;
      }
    }
  }
}

TEST(FireMoments, AProgressThatGoesBackShrinksTheCoversAndStaysExact) {
  // A shrinking outline or hole leaves pixels that were covered outside the cover again.
  for (const Setting& setting : kSettings) {
    SCOPED_TRACE(setting.name);
    MomentCase c(setting, 64, 40, {0, 60, 120, 90, 40, 41, 200, 150, 255, 10});
    std::vector<Picture> expected;
    for (size_t k = 0; k < c.Steps(); ++k) expected.push_back(c.StillsFrame(k));
    // The generator is the process's: the run takes its draws after the stills runs.
    const auto run = c.StartRun();
    for (size_t k = 0; k < c.Steps(); ++k) {
      EXPECT_SAME_PICTURE(c.StepTo(*run, k), expected[k]) << "step " << k;
    }
  }
}

TEST(FireMoments, ATransitionThatBeginsAgainKeepsNoPixelsOfItsLastRun) {
  // Its second run between moving pictures is the second run between stills, frame by frame.
  for (const Setting& setting : kSettings) {
    SCOPED_TRACE(setting.name);
    MomentCase c(setting, 48, 30, ShortRun());
    std::vector<Picture> expected;
    for (size_t k = 0; k < c.Steps(); ++k) expected.push_back(c.StillsFrame(k, 1));
    const auto run = c.StartRun();
    c.StepTo(*run, c.Steps() - 1);
    run->transition.EndTransition();
    c.Restart(*run);
    for (size_t k = 0; k < c.Steps(); ++k) {
      EXPECT_SAME_PICTURE(c.StepTo(*run, k), expected[k]) << "step " << k;
    }
  }
}

TEST(FireMoments, ALongRunOfFaintStampsMovesListsToThePoolAndStaysExact) {
  // Many frames at small scales pile the faint rims of every vertex's stamp onto the same
  // pixels, more than a pixel holds in place.
  std::vector<int32_t> elapsed = {0};
  for (int32_t p = 1; p <= 40; ++p) elapsed.push_back(p);
  MomentCase c({"Circle", 0, 0, 0, 0, 60}, 120, 80, elapsed);
  std::vector<Picture> expected;
  for (size_t k = 0; k < c.Steps(); ++k) expected.push_back(c.StillsFrame(k));
  const auto run = c.StartRun();
  for (size_t k = 0; k < c.Steps(); ++k) {
    EXPECT_SAME_PICTURE(c.StepTo(*run, k), expected[k]) << "step " << k;
  }
  EXPECT_GT(run->transition.StampChains().PoolChunks(), 0u);
  EXPECT_GT(run->transition.StampChains().LongestList(), 8u);
}

TEST(FireMoments, FramesAfterTheFirstAllocateNothingWhileThePoolHasRoom) {
  for (const Setting& setting : kSettings) {
    SCOPED_TRACE(setting.name);
    std::vector<int32_t> elapsed;
    for (int32_t p = 0; p <= 255; p += 5) elapsed.push_back(p);
    MomentCase c(setting, 160, 90, elapsed);
    const auto run = c.StartRun();
    Picture stage(160, 90);
    c.StepTo(*run, 1, stage);  // the first frame makes the chains
    const TMervoFireTransition& t = run->transition;
    auto capacity = [&t] {
      return t.StampChains().PoolCapacity() + t.ShadeChains().PoolCapacity() +
             t.HeatChains().PoolCapacity();
    };
    const size_t room = capacity();
    const long before = testhost::AllocationCount();
    c.StepTo(*run, c.Steps() - 1, stage);
    // Long lists of faint blends (the rims of stamps large for their frame, a flame whose cold
    // cells blend) may outgrow the pool's first room; it then grows, and only then does a frame
    // allocate.
    if (capacity() == room) {
      EXPECT_EQ(testhost::AllocationCount() - before, 0);
    } else {
      EXPECT_TRUE(setting.mode == 0 || setting.start != 0);
    }
  }
}

}  // namespace

namespace {

TEST(FireMoments, ColdCellsThatBlendEveryFrameKeepTheListsShort) {
  // Where the coldest flame colour is not black, every pixel nothing covers takes a cold cell
  // every frame; those fold into one blend per run, so a list grows with the flames that pass,
  // not with the run.
  std::vector<int32_t> elapsed;
  for (int32_t p = 0; p <= 255; p += 4) elapsed.push_back(p);
  for (const Setting& setting : {Setting{"Real Fire", 5, 0, 0x00FFFFFF, 0x000000FF},
                                 Setting{"Burning page 2", 4, 0, 0x00FFFFFF, 0x000000FF}}) {
    MomentCase c(setting, 64, 40, elapsed);
    std::vector<Picture> expected;
    for (size_t k = 0; k < c.Steps(); ++k) expected.push_back(c.StillsFrame(k));
    const auto run = c.StartRun();
    EXPECT_TRUE(run->transition.StepsWithMoments()) << setting.name;
    size_t longest = 0;
    for (size_t k = 0; k < c.Steps(); ++k) {
      EXPECT_SAME_PICTURE(c.StepTo(*run, k), expected[k]) << setting.name << " step " << k;
      longest = std::max(longest, run->transition.HeatChains().LongestList());
    }
    EXPECT_LT(longest, c.Steps() * 3 / 4) << setting.name;  // one blend a frame without the runs
  }
}

}  // namespace

namespace {

// Every frame of one run between two stills, and of one run between moving pictures, with the
// engine on the given number of threads.
struct RunFrames {
  std::vector<Picture> stills, moments;
};

RunFrames FramesOnThreads(const Setting& setting, int32_t w, int32_t h, int32_t threads) {
  rtl::SetThreadCount(threads);
  MomentCase c(setting, w, h, ShortRun());
  RunFrames frames;
  rtl::SetRandSeed(kSeed);
  firetest::Stage stage(MomentPicture(w, h, 1), MomentPicture(w, h, 2));
  stage.movie.AddBitmap(1, 1, "drop", RoundStamp(setting.stamp > 0 ? setting.stamp : 24));
  stage.asset.Mode = setting.mode;
  stage.asset.Direction = setting.direction;
  stage.asset.StartColor = setting.start;
  stage.asset.EndColor = setting.end;
  stage.asset.CastMemberName = setting.stamp > 0 ? "drop" : "";
  stage.Begin();
  for (int32_t progress : ShortRun()) frames.stills.push_back(stage.Frame(progress));
  stage.End();
  const auto run = c.StartRun();
  for (size_t k = 0; k < c.Steps(); ++k) frames.moments.push_back(c.StepTo(*run, k));
  rtl::SetThreadCount(1);
  return frames;
}

TEST(FireOnThreads, EveryKindGivesTheSameFramesOnAnyNumberOfThreads) {
  // Wide enough for the flame's smoothing to run in several strips, tall enough for the rows to
  // be shared out among all seven threads; odd sizes leave short last bands. The outlines, the
  // band of "BurningCenter" and the stamps cross the bands' borders.
  struct Size {
    int32_t w, h;
  };
  for (const Setting& setting : kSettings) {
    for (const Size size : {Size{1283, 151}, Size{331, 45}}) {
      SCOPED_TRACE(std::string(setting.name) + " at " + std::to_string(size.w) + "x" +
                   std::to_string(size.h));
      const RunFrames one = FramesOnThreads(setting, size.w, size.h, 1);
      for (int32_t threads : {2, 7}) {
        const RunFrames many = FramesOnThreads(setting, size.w, size.h, threads);
        for (size_t k = 0; k < one.stills.size(); ++k) {
          EXPECT_SAME_PICTURE(many.stills[k], one.stills[k]) << threads << " threads, step " << k;
          EXPECT_SAME_PICTURE(many.moments[k], one.moments[k])
              << threads << " threads, moment step " << k;
        }
      }
    }
  }
}

}  // namespace
