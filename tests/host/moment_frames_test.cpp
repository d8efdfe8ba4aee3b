// Runs between moving pictures: every frame a transition gives through frame_at, for pictures
// that change at every step, is the frame that a fresh run between that step's two pictures
// gives at the same step, for every kind, in any order of asking.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "host/lib/asset_settings.h"
#include "host/lib/demo_pictures.h"
#include "host/lib/frame_times.h"
#include "host/lib/settings_options.h"
#include "host/lib/transition_run.h"
#include "tests/host/frame_list.h"

namespace host {
namespace {

constexpr uint32_t kSeed = 52000;
constexpr int32_t kWidth = 40, kHeight = 28;
constexpr int32_t kDuration = 1000, kFps = 12;

// The plug-in is loaded on the first call and then shared by the tests of this file, so its
// generator and thread count are state that one test can leave behind for the next.
const Plugin& LoadedPlugin() {
  static const std::unique_ptr<Plugin> plugin = Plugin::Load(MERVO_PLUGIN_DIR, kSeed);
  return *plugin;
}

// A picture of its own for every moment: the scene slid by `shift` columns and tinted.
Picture Moment(const Picture& scene, int32_t shift) {
  Picture p(scene.width, scene.height);
  for (int32_t y = 0; y < p.height; ++y) {
    for (int32_t x = 0; x < p.width; ++x) {
      // Columns wrap around at the right edge. The tint steps by 37 within a byte, so shift 1
      // gives 37 and shift 7 gives 259 & 0xFF = 3; neighbouring moments therefore differ even
      // where the scene is flat.
      p.At(x, y) = scene.At((x + shift) % p.width, y) ^ Rgb(uint32_t(shift * 37) & 0xFF, 0, 0);
    }
  }
  return p;
}

struct Kind {
  std::string effect;
  int32_t mode;
};

std::vector<Kind> EveryKind() {
  std::vector<Kind> kinds;
  for (const Effect& effect : LoadedPlugin().effects()) {
    // The range of the Mode field, both ends included, gives the kinds of an effect.
    const Field* mode = effect.FindField("Mode");
    for (int32_t m = mode->min; m <= mode->max; ++m) kinds.push_back({effect.ShortName(), m});
  }
  return kinds;
}

// Holds one effect set to one kind, with an old and a new picture for each step. StillsFrame and
// FrameAt draw from the same asset, cast, times and pictures, so a difference between their
// results comes from the way the frame was asked for.
class MomentRun {
 public:
  explicit MomentRun(const Kind& kind, int32_t width = kWidth, int32_t height = kHeight)
      : effect_(LoadedPlugin().FindEffect(kind.effect)), width_(width), height_(height) {
    cast_.AddLibrary("Internal");
    cast_.AddMember(1, 1, "drop").SetPicture(DropPicture(12));
    // Opened without stored settings; the kind and the cast member are applied on top afterwards.
    asset_ = OpenAsset(LoadedPlugin(), effect_.asset_class, &holder_, std::nullopt, "");
    SettingsOptions options;
    options.kind = std::to_string(kind.mode);
    options.member = "drop";
    ApplySettings(effect_, asset_.get(), options);
    elapsed_ = StepTimesAtFps(kDuration, kFps);
    const Picture dusk = DuskPicture(width, height), carnival = CarnivalPicture(width, height);
    // The two pictures move at different rates: step 3 has the old scene slid by 3 and the new one
    // by 7. A frame made from another step's picture, on either side, would not match.
    for (size_t k = 0; k < elapsed_.size(); ++k) {
      olds_.push_back(Moment(dusk, int32_t(k)));
      news_.push_back(Moment(carnival, int32_t(2 * k + 1)));
    }
  }

  size_t Steps() const { return elapsed_.size(); }

  // Frame k of a fresh classic run between moment k's two pictures.
  std::vector<uint32_t> StillsFrame(size_t k) {
    // A run may draw random numbers, so it has to start from the seed that NewTransition also
    // sets; otherwise the result would depend on what ran before.
    LoadedPlugin().ResetGenerator(kSeed);
    Picture stage = olds_[k];
    FrameList frames;
    RunTransition(LoadedPlugin(), RunRequest{asset_.get(), &cast_, &elapsed_, kDuration}, stage,
                  news_[k], frames, nullptr);
    // If the run gave no frame for step k, it was already over, and the new picture is what should
    // be showing.
    return k < frames.frames.size() ? frames.frames[k] : news_[k].pixels;
  }

  TransitionPtr NewTransition() {
    LoadedPlugin().ResetGenerator(kSeed);
    return TransitionPtr(LoadedPlugin().CreateTransition(asset_.get(), &cast_));
  }

  // Draws step k on a new stage, so nothing reaches the frame through the pixels of an earlier
  // call. The call gets the first k + 1 elapsed times, the last of which is the step wanted: k = 3
  // passes four.
  std::vector<uint32_t> FrameAt(MervoTransition* t, size_t k, int32_t* finished = nullptr) {
    Picture stage(width_, height_);
    const MervoSurface o = SourceSurfaceOf(olds_[k]), n = SourceSurfaceOf(news_[k]);
    const MervoSurface s = SurfaceOf(stage);
    const MervoRect rect = RectOf(stage);
    int32_t done = 0;
    const MervoResult r =
        t->vtbl->frame_at(t, &o, &n, &s, &rect, elapsed_.data(), uint32_t(k + 1), kDuration, &done);
    EXPECT_EQ(r, MERVO_S_OK) << TransitionError(t, r);
    if (finished) *finished = done;
    return stage.pixels;
  }

 private:
  const Effect& effect_;
  const int32_t width_, height_;
  HostCast cast_;
  HostMember holder_;
  AssetPtr asset_;
  std::vector<int32_t> elapsed_;
  std::vector<Picture> olds_, news_;
};

TEST(MomentFrames, EveryKindGivesTheStillsFrameOfItsMomentInAnyOrder) {
  for (const Kind& kind : EveryKind()) {
    SCOPED_TRACE(kind.effect + " kind " + std::to_string(kind.mode));
    MomentRun run(kind);
    std::vector<std::vector<uint32_t>> expected;
    for (size_t k = 0; k < run.Steps(); ++k) expected.push_back(run.StillsFrame(k));

    // Forward, as a player asks; then backward, skipping and repeating, as an editor seeks.
    const TransitionPtr forward = run.NewTransition();
    for (size_t k = 0; k < run.Steps(); ++k) {
      EXPECT_TRUE(run.FrameAt(forward.get(), k) == expected[k]) << "forward step " << k;
    }
    const TransitionPtr seeking = run.NewTransition();
    // Jumps ahead, goes back, repeats a step, moves on by one, skips, and ends at the start, all
    // on one transition that must not depend on having drawn the steps between.
    for (size_t k : {size_t(7), size_t(3), size_t(3), size_t(4), size_t(9), size_t(0)}) {
      EXPECT_TRUE(run.FrameAt(seeking.get(), k) == expected[k]) << "sought step " << k;
    }
  }
}

TEST(MomentFrames, TheRunFinishesAtTheStepThatReachesTheDuration) {
  MomentRun run({"Earth", 1});
  const TransitionPtr t = run.NewTransition();
  int32_t finished = -1;
  // The earlier steps are not asked for, so the flag has to follow from the elapsed time and the
  // duration, not from the number of calls.
  run.FrameAt(t.get(), run.Steps() - 2, &finished);
  EXPECT_EQ(finished, 0);
  run.FrameAt(t.get(), run.Steps() - 1, &finished);
  EXPECT_EQ(finished, 1);
}

TEST(MomentFrames, TransitionsOnSeveralThreadsGiveTheirOwnFrames) {
  // Each thread's transition starts from its own seed, whatever the others draw meanwhile.
  MomentRun wind({"Wind", 3}), fire({"Fire", 4});
  // Both are made before the threads start, because NewTransition resets the generator of the
  // shared plug-in.
  const TransitionPtr a = wind.NewTransition(), b = fire.NewTransition();
  std::vector<std::vector<uint32_t>> got_a(wind.Steps()), got_b(fire.Steps());
  // Each thread writes to its own vector, sized beforehand, and uses its own run and transition,
  // so the test needs no lock.
  std::thread ta([&] {
    for (size_t k = 0; k < wind.Steps(); ++k) got_a[k] = wind.FrameAt(a.get(), k);
  });
  std::thread tb([&] {
    for (size_t k = 0; k < fire.Steps(); ++k) got_b[k] = fire.FrameAt(b.get(), k);
  });
  ta.join();
  tb.join();
  // The reference frames wait until both threads have ended, since StillsFrame resets the shared
  // generator too.
  for (size_t k = 0; k < wind.Steps(); ++k) EXPECT_TRUE(got_a[k] == wind.StillsFrame(k)) << k;
  for (size_t k = 0; k < fire.Steps(); ++k) EXPECT_TRUE(got_b[k] == fire.StillsFrame(k)) << k;
}

TEST(MomentFrames, FramesAreTheSameOnAnyNumberOfThreads) {
  // An odd size, so that the bands of rows come out uneven; stills runs and moving pictures.
  for (const Kind& kind : EveryKind()) {
    SCOPED_TRACE(kind.effect + " kind " + std::to_string(kind.mode));
    MomentRun run(kind, 203, 117);
    std::vector<std::vector<uint32_t>> one_thread;
    LoadedPlugin().SetThreadCount(1);
    const TransitionPtr alone = run.NewTransition();
    // Two results are stored per step, the stills frame and then the moving one; the second loop
    // must ask in the same order for its index to stay in line.
    for (size_t k = 0; k < run.Steps(); k += 3) {
      one_thread.push_back(run.StillsFrame(k));
      one_thread.push_back(run.FrameAt(alone.get(), k));
    }
    LoadedPlugin().SetThreadCount(7);
    const TransitionPtr shared = run.NewTransition();
    size_t i = 0;
    for (size_t k = 0; k < run.Steps(); k += 3) {
      EXPECT_TRUE(run.StillsFrame(k) == one_thread[i++]) << "stills step " << k;
      EXPECT_TRUE(run.FrameAt(shared.get(), k) == one_thread[i++]) << "moving step " << k;
    }
    // The count belongs to the shared plug-in, so it is put back to one before the next kind or
    // test.
    LoadedPlugin().SetThreadCount(1);
  }
}

}  // namespace
}  // namespace host
