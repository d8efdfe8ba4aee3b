// Between moving pictures, every Water frame is the frame a fresh run between that step's two
// pictures gives at the same step: on stages and drop images large enough for the shapes the
// small pictures of the host test never reach (whole circles, rain bands, many patches), for
// every texture direction, with few and many steps, and with frames nobody asked for between.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <string>
#include <vector>

#include "tests/water/water_test_support.h"

namespace {

using testhost::Picture;
using watertest::WaterRig;

constexpr uint32_t kSeed = 4321;
constexpr int32_t kDuration = 1000;

// A drop image whose alpha falls from opaque in the middle to 0 at the rim, over every value.
Picture Drop(int32_t size) {
  return testhost::MakePicture(size, size, [size](int32_t x, int32_t y) {
    const double c = (size - 1) / 2.0;
    const double d = std::hypot(x - c, y - c) / (size / 2.0);
    const uint32_t alpha = d >= 1 ? 0 : uint32_t((1 - d) * 255);
    return alpha << 24 | uint32_t(40 + 3 * x) << 16 | uint32_t(90 + 2 * y) << 8 | 0xE0u;
  });
}

// The pictures of moment k: patterns that change at every step, the fourth byte included.
Picture OldAt(int32_t w, int32_t h, int32_t k) {
  Picture p = testhost::Pattern(w, h, uint32_t(11 + k));
  for (uint32_t& px : p.pixels) px ^= uint32_t(k * 29) << 24;
  return p;
}
Picture NewAt(int32_t w, int32_t h, int32_t k) {
  return testhost::Pattern(w, h, uint32_t(907 + 3 * k));
}

struct Case {
  const char* name;
  int32_t mode, width, height, drop, steps, direction;
  bool back = false;  // the steps' times turn back halfway (a host that plays a run backward)
};

int32_t ElapsedAt(const Case& c, int32_t k) {
  const int32_t at = c.back && 2 * k > c.steps ? c.steps - k : k;
  return at * kDuration / c.steps;
}

// On the heap, so that the transition's asset and movie stay where it found them.
std::unique_ptr<WaterRig> RigFor(const Case& c, Picture from, Picture to) {
  auto rig = std::make_unique<WaterRig>(c.mode, std::move(from), std::move(to));
  rig->duration = kDuration;
  rig->asset.Direction = c.direction;
  rig->Cast(Drop(c.drop));
  return rig;
}

// The stage after step k of a classic run between moment k's two pictures.
std::vector<uint32_t> StillsFrame(const Case& c, int32_t k) {
  const std::unique_ptr<WaterRig> rig =
      RigFor(c, OldAt(c.width, c.height, k), NewAt(c.width, c.height, k));
  rig->Begin(kSeed);
  for (int32_t j = 1; j <= k; ++j) rig->Step(ElapsedAt(c, j));
  return rig->stage.pixels;
}

// A run begun for moving pictures on `block`, as the kit begins one: from the first moment's
// old picture, the generator at the seed.
std::unique_ptr<WaterRig> MomentRigFor(const Case& c, const TRect& block) {
  std::unique_ptr<WaterRig> rig =
      RigFor(c, OldAt(c.width, c.height, 0), NewAt(c.width, c.height, 0));
  rtl::SetRandSeed(kSeed);
  Picture first = rig->from;
  rig->T().BeginTransition(first.Surface(), c.width, c.height, block);
  return rig;
}

// `p` framed by `margin` pixels of `fill` on every side.
Picture Framed(const Picture& p, int32_t margin, uint32_t fill) {
  Picture framed(p.width + 2 * margin, p.height + 2 * margin, fill);
  for (int32_t y = 0; y < p.height; ++y) {
    std::copy_n(&p.pixels[size_t(y * p.width)], p.width,
                &framed.pixels[size_t((y + margin) * framed.width + margin)]);
  }
  return framed;
}

// Steps a run between moving pictures through every step, drawing the frames `drawn` says, and
// checks each drawn frame against the stills run of its moment. With a margin, the pictures and
// the stage are larger surfaces whose inner block the run works on; the margin stays untouched.
void CheckMomentRun(const Case& c, bool (*drawn)(int32_t k), int32_t margin = 0) {
  constexpr uint32_t kUntouched = 0x12345678u;
  const TRect block{margin, margin, margin + c.width, margin + c.height};
  const std::unique_ptr<WaterRig> rig = MomentRigFor(c, block);
  ASSERT_TRUE(rig->T().StepsWithMoments());
  for (int32_t k = 0; k <= c.steps; ++k) {
    Picture o = Framed(OldAt(c.width, c.height, k), margin, 0xFF00FF00u);
    Picture n = Framed(NewAt(c.width, c.height, k), margin, 0xFF0000FFu);
    Picture stage(c.width + 2 * margin, c.height + 2 * margin, kUntouched);
    const bool draw = k > 0 && drawn(k);
    rig->T().MomentStep(o.Surface(), n.Surface(), stage.Surface(), block, ElapsedAt(c, k),
                        kDuration, draw);
    if (draw) {
      Picture expected(c.width, c.height);
      expected.pixels = StillsFrame(c, k);
      ASSERT_TRUE(stage.pixels == Framed(expected, margin, kUntouched).pixels) << "step " << k;
    }
  }
}

const Case kCases[] = {
    {"Circles", 0, 320, 200, 64, 30, 0},
    {"Circles few steps", 0, 260, 180, 40, 6, 0},
    {"Circles odd drop", 0, 200, 160, 9, 40, 0},
    {"Circles turning back", 0, 240, 180, 32, 24, 0, true},
    {"Rain", 1, 320, 240, 32, 30, 0},
    {"Rain few steps", 1, 240, 200, 24, 5, 0},
    {"Rain wide drop", 1, 200, 150, 150, 16, 0},
    {"Rain turning back", 1, 200, 160, 24, 24, 0, true},
    {"Little Rain", 3, 300, 180, 16, 24, 0},
    {"Little Rain tiny stage", 3, 30, 20, 16, 10, 0},
    {"blur north", 5, 90, 60, 24, 20, 0},
    {"blur south-east", 5, 90, 60, 17, 20, 3},
    {"blur west", 5, 90, 60, 24, 12, 6},
    {"blur narrow texture", 5, 45, 30, 5, 10, 1},
    {"blur with more steps than a band keeps at once", 5, 33, 21, 7, 300, 2},
};

TEST(WaterMoments, EveryDrawnFrameIsTheStillsFrameOfItsMoment) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckMomentRun(c, [](int32_t) { return true; });
  }
}

TEST(WaterMoments, FramesNobodyAskedForStillMoveTheRunOn) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckMomentRun(c, [](int32_t k) { return k % 3 == 2; });
  }
}

TEST(WaterMoments, ABlockInsideLargerPicturesIsComposedInPlace) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    CheckMomentRun(
        c, [](int32_t k) { return k % 4 == 1; }, 5);
  }
}

TEST(WaterMoments, AStageDrawnInPlaceOfThePicturesGetsTheStillsFrame) {
  // The host hands the new picture as the stage too: the frame is still composed from the
  // pictures as they were before it.
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TRect block{0, 0, c.width, c.height};
    const std::unique_ptr<WaterRig> rig = MomentRigFor(c, block);
    for (int32_t k = 0; k <= c.steps; ++k) {
      Picture o = OldAt(c.width, c.height, k), n = NewAt(c.width, c.height, k);
      rig->T().MomentStep(o.Surface(), n.Surface(), n.Surface(), block, ElapsedAt(c, k), kDuration,
                          k > 0);
      if (k > 0) {
        ASSERT_TRUE(n.pixels == StillsFrame(c, k)) << "step " << k;
      }
    }
  }
}

TEST(WaterMoments, AStageSmallerThanTheBlockGetsItsPartOfTheFrame) {
  for (const Case& c : kCases) {
    SCOPED_TRACE(c.name);
    const TRect block{0, 0, c.width, c.height};
    const std::unique_ptr<WaterRig> rig = MomentRigFor(c, block);
    const int32_t cut = c.width / 3;
    for (int32_t k = 0; k <= c.steps; ++k) {
      Picture o = OldAt(c.width, c.height, k), n = NewAt(c.width, c.height, k);
      Picture stage(c.width - cut, c.height, 0);
      rig->T().MomentStep(o.Surface(), n.Surface(), stage.Surface(), block, ElapsedAt(c, k),
                          kDuration, k > 0);
      if (k == 0) continue;
      const std::vector<uint32_t> expected = StillsFrame(c, k);
      for (int32_t y = 0; y < c.height; ++y) {
        ASSERT_TRUE(std::equal(stage.pixels.begin() + y * stage.width,
                               stage.pixels.begin() + (y + 1) * stage.width,
                               expected.begin() + y * c.width))
            << "step " << k << " row " << y;
      }
    }
  }
}

}  // namespace
