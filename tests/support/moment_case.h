// One transition between moving pictures, for the renderer tests: a picture pair of its own for
// every step, the frames the kit's moment runs give for them, and, to compare with, the frame a
// fresh run between one step's two pictures gives at that step.
#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <mutex>
#include <vector>

#include "platform/kit/moment_runs.h"
#include "platform/rtl/random.h"
#include "tests/support/test_host.h"

namespace testhost {

// Step k's picture: every byte varies with the place and the step, the fourth included.
inline Picture MomentPicture(int32_t w, int32_t h, uint32_t salt, size_t k) {
  return MakePicture(w, h, [&](int32_t x, int32_t y) {
    uint32_t v = uint32_t(x) * 2654435761u ^ uint32_t(y) * 40503u ^ (salt + uint32_t(k)) * 97u;
    v ^= v >> 13;
    return v * 2246822519u;
  });
}

// `Transition` made of `asset` as the kit's class `transition_class` makes it.
template <class Transition>
class MomentCase {
 public:
  MomentCase(const TDXClass& transition_class, TDXAsset& asset, int32_t width, int32_t height,
             std::vector<int32_t> elapsed, int32_t duration, uint32_t seed)
      : class_(transition_class),
        asset_(asset),
        width_(width),
        height_(height),
        elapsed_(std::move(elapsed)),
        duration_(duration),
        seed_(seed) {
    for (size_t k = 0; k < elapsed_.size(); ++k) {
      olds_.push_back(MomentPicture(width, height, 1, k));
      news_.push_back(MomentPicture(width, height, 9000, k));
    }
  }

  size_t Steps() const { return elapsed_.size(); }

  // Frame k of a fresh run between stills, step k's pictures.
  Picture StillsFrame(size_t k) {
    rtl::SetRandSeed(seed_);
    Transition transition(&asset_);
    transition.SetMovie(&movie_);
    const RunResult run = RunTransition(transition, olds_[k], news_[k], elapsed_, duration_);
    return k < run.frames.size() ? run.frames[k] : run.final_stage;
  }

  kit::TMomentRuns NewRuns() { return kit::TMomentRuns(class_, &asset_, &movie_, seed_); }

  // Frame k through the moment runs, with step k's pictures.
  Picture FrameAt(kit::TMomentRuns& runs, size_t k) {
    std::lock_guard<std::mutex> lock(kit::EngineLock());
    Picture stage(width_, height_);
    const TRect rect{0, 0, width_, height_};
    runs.FrameAt(olds_[k].Surface(), news_[k].Surface(), stage.Surface(), rect, elapsed_.data(),
                 uint32_t(k + 1), duration_);
    return stage;
  }

 private:
  const TDXClass& class_;
  TDXAsset& asset_;
  FakeMovie movie_;
  int32_t width_, height_;
  std::vector<int32_t> elapsed_;
  int32_t duration_;
  uint32_t seed_;
  std::vector<Picture> olds_, news_;
};

// Every step's frame through the moment runs equals the stills frame of its moment: played
// forward, then sought back and forth, as an editor asks; a seek skips steps, whose frames nobody
// sees but whose state still counts.
template <class Transition>
void ExpectMomentFramesAreStillsFrames(MomentCase<Transition>& run) {
  std::vector<Picture> expected;
  for (size_t k = 0; k < run.Steps(); ++k) expected.push_back(run.StillsFrame(k));
  kit::TMomentRuns forward = run.NewRuns();
  for (size_t k = 0; k < run.Steps(); ++k) {
    EXPECT_TRUE(run.FrameAt(forward, k) == expected[k]) << "forward step " << k;
  }
  kit::TMomentRuns seeking = run.NewRuns();
  const size_t last = run.Steps() - 1;
  for (const size_t k : {last / 2, size_t(2), size_t(2), last - 1, last, size_t(0)}) {
    EXPECT_TRUE(run.FrameAt(seeking, k) == expected[k]) << "sought step " << k;
  }
}

}  // namespace testhost
