// Every Water kind gives the same bytes on any number of threads: between stills and between
// moving pictures, on odd stages whose bands of rows cut through drop images, trails, ripple
// squares and patches, and with an odd texture.
#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "platform/rtl/parallel.h"
#include "tests/water/water_test_support.h"

namespace {

using testhost::Picture;
using watertest::WaterRig;

constexpr uint32_t kSeed = 977;
constexpr int32_t kSteps = 24, kDuration = 1000;

// A drop image of odd size with every alpha from opaque in the middle to 0 at the rim.
Picture Drop() {
  return testhost::MakePicture(37, 33, [](int32_t x, int32_t y) {
    const double d = std::hypot(x - 18.0, y - 16.0) / 18.0;
    const uint32_t alpha = d >= 1 ? 0 : uint32_t((1 - d) * 255);
    return alpha << 24 | uint32_t(7 * x) << 16 | uint32_t(5 * y) << 8 | uint32_t(30 + x * y % 200);
  });
}

// Moment k's pictures differ from step to step, so that a frame shows which step it came from.
Picture OldAt(int32_t w, int32_t h, int32_t k) {
  return testhost::Pattern(w, h, uint32_t(3 + k));
}
Picture NewAt(int32_t w, int32_t h, int32_t k) {
  return testhost::Pattern(w, h, uint32_t(501 + 7 * k));
}

struct Stage {
  int32_t width, height;
};

std::unique_ptr<WaterRig> RigFor(int32_t mode, Picture from, Picture to) {
  auto rig = std::make_unique<WaterRig>(mode, std::move(from), std::move(to));
  rig->duration = kDuration;
  rig->asset.Direction = 3;
  rig->Cast(Drop());
  return rig;
}

// Every frame of a run between stills, then every frame of a run between moving pictures.
std::vector<std::vector<uint32_t>> Frames(int32_t mode, const Stage& s, int32_t threads) {
  rtl::SetThreadCount(threads);
  std::vector<std::vector<uint32_t>> frames;
  const auto stills = RigFor(mode, OldAt(s.width, s.height, 0), NewAt(s.width, s.height, 0));
  stills->Begin(kSeed);
  for (int32_t k = 1; k <= kSteps; ++k)
    frames.push_back(stills->Step(k * kDuration / kSteps).pixels);
  const auto moving = RigFor(mode, OldAt(s.width, s.height, 0), NewAt(s.width, s.height, 0));
  const TRect block{0, 0, s.width, s.height};
  rtl::SetRandSeed(kSeed);
  Picture first = moving->from;
  moving->T().BeginTransition(first.Surface(), s.width, s.height, block);
  for (int32_t k = 0; k <= kSteps; ++k) {
    Picture o = OldAt(s.width, s.height, k), n = NewAt(s.width, s.height, k);
    Picture stage(s.width, s.height, 0x5A5A5A5Au);
    moving->T().MomentStep(o.Surface(), n.Surface(), stage.Surface(), block, k * kDuration / kSteps,
                           kDuration, k > 0);
    if (k > 0) frames.push_back(stage.pixels);
  }
  rtl::SetThreadCount(1);
  return frames;
}

TEST(WaterThreads, EveryKindGivesTheSameFramesOnAnyNumberOfThreads) {
  // 331 x 229 cut for 7 threads gives bands of 32 and 33 rows, thinner than a drop image; 97 x 61
  // gives three bands of 20 and 21 rows. Each frame also differs from the one before, so that a
  // kind that drew nothing would not pass by accident.
  const Stage stages[] = {{331, 229}, {97, 61}};
  const char* const kinds[] = {"Circles", "Rain", "splash", "Little Rain",
                               "Reflect", "blur", "Rain 2"};
  for (int32_t mode = 0; mode < 7; ++mode) {
    for (const Stage& s : stages) {
      SCOPED_TRACE(std::string(kinds[mode]) + " on " + std::to_string(s.width) + " x " +
                   std::to_string(s.height));
      const std::vector<std::vector<uint32_t>> one = Frames(mode, s, 1);
      ASSERT_NE(one.front(), one.back());
      for (const int32_t threads : {2, 7}) {
        const std::vector<std::vector<uint32_t>> many = Frames(mode, s, threads);
        ASSERT_EQ(many.size(), one.size());
        for (size_t k = 0; k < one.size(); ++k) {
          ASSERT_TRUE(many[k] == one[k]) << threads << " threads, frame " << k;
        }
      }
    }
  }
}

}  // namespace
