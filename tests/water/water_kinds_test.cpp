// "splash", "Rain 2", "Little Rain", "Reflect", "blur", modes outside the list, and every kind
// on small stages.
#include <gtest/gtest.h>

#include <array>
#include <string>
#include <vector>

#include "tests/water/water_test_support.h"

namespace {

using testhost::Pattern;
using watertest::Grey;
using watertest::Picture;
using watertest::WaterRig;

int R(int n) {
  return rtl::Random(n);
}

// Each channel (n * p + o * (255 - p)) >> 8: the ripples' mix of the new and old pixels.
uint32_t RippleMix(uint32_t n, uint32_t o, uint32_t p) {
  uint32_t mix = 0;
  for (int shift : {0, 8, 16}) {
    mix |= ((((n >> shift) & 0xFF) * p + ((o >> shift) & 0xFF) * (255 - p)) >> 8) << shift;
  }
  return mix;
}

// Each channel ((o * (256 - p)) >> 8) + ((n * p) >> 8): the cross-fade around the squares.
uint32_t CrossFadeMix(uint32_t o, uint32_t n, uint32_t p) {
  uint32_t mix = 0;
  for (int shift : {0, 8, 16}) {
    mix |= (((((o >> shift) & 0xFF) * (256 - p)) >> 8) + ((((n >> shift) & 0xFF) * p) >> 8))
           << shift;
  }
  return mix;
}

TEST(WaterRipples, SquaresAreDrawnInsideTheStage) {
  for (int32_t mode : {wkSplash, wkRain2}) {
    WaterRig rig(mode, Pattern(120, 110, 1), Pattern(120, 110, 2));
    rig.Begin(55);
    rtl::SetRandSeed(55);
    for (const TWaterDrop& square : rig.T().Drops()) {
      // X, then Y, then the size, for each square in turn.
      const int x = 11 + R(20), y = 11 + R(10), r = 32 + R(64);
      EXPECT_EQ(square.X, x);
      EXPECT_EQ(square.Y, y);
      EXPECT_EQ(square.R, r);
    }
  }
}

// Below progress 10 "Rain 2" has frequency 0: inside the squares the new and old pictures mix
// undisplaced with weights p and 255 - p; elsewhere the frame is the cross-fade with 256 - p and
// p. At p = 9 (elapsed 71).
TEST(WaterRipples, Rain2BelowTenIsAnUndisplacedMix) {
  const Picture from = Pattern(120, 110, 3), to = Pattern(120, 110, 4);
  WaterRig rig(wkRain2, from, to);
  rig.Begin(56);
  Picture want(120, 110);
  for (int y = 0; y < 110; ++y) {
    for (int x = 0; x < 120; ++x) {
      bool in_square = false;
      for (const TWaterDrop& s : rig.T().Drops()) {
        in_square |= x >= s.X && x <= s.X + s.R && y >= s.Y && y <= s.Y + s.R;
      }
      want.At(x, y) = in_square ? RippleMix(to.At(x, y), from.At(x, y), 9)
                                : CrossFadeMix(from.At(x, y), to.At(x, y), 9);
    }
  }
  EXPECT_EQ(rig.Step(71), want);
}

// "splash" ripples from the first frame; the centre of the square drawn last is never displaced.
TEST(WaterRipples, SplashDisplacesAllButTheCentre) {
  const Picture from = Pattern(120, 110, 5), to = Pattern(120, 110, 6);
  WaterRig rig(wkSplash, from, to);
  rig.Begin(57);
  const Picture frame = rig.Step(40);
  const TWaterDrop& last = rig.T().Drops().back();
  const int cx = last.X + (last.R + 1) / 2, cy = last.Y + (last.R + 1) / 2;
  EXPECT_EQ(frame.At(cx, cy), RippleMix(to.At(cx, cy), from.At(cx, cy), 5));
  int displaced = 0;
  for (int y = last.Y; y <= last.Y + last.R && y < 110; ++y) {
    for (int x = last.X; x <= last.X + last.R && x < 120; ++x) {
      displaced += frame.At(x, y) != RippleMix(to.At(x, y), from.At(x, y), 5);
    }
  }
  EXPECT_GT(displaced, 100);
}

// The patches of one frame as drawn: the mask row by row, its solid centre, then each patch's
// column and row; a patch is cut at the stage's edges.
Picture LittleRainFrame(Picture frame, const Picture& to, int n, int count) {
  std::array<std::array<bool, 33>, 33> mask{};
  for (int b = 0; b <= n; ++b) {
    for (int a = 0; a <= n; ++a) mask[size_t(b)][size_t(a)] = R(10) > 6;
  }
  const int q = (n + 1) / 4;
  for (int b = q; b <= n - q; ++b) {
    for (int a = q; a <= n - q; ++a) mask[size_t(b)][size_t(a)] = true;
  }
  for (int k = 0; k < count; ++k) {
    const int px = R(frame.width - n - 1), py = R(frame.height - n - 1);
    for (int b = 0; b <= n; ++b) {
      for (int a = 0; a <= n; ++a) {
        const int x = px + a, y = py + b;
        if (mask[size_t(b)][size_t(a)] && x < frame.width && y < frame.height) {
          frame.At(x, y) = to.At(x, y);
        }
      }
    }
  }
  return frame;
}

TEST(WaterLittleRain, StampsMaskedPatchesOfTheNewPicture) {
  // Patch size n + 1 = max(4, W div 50) + 1, at most 33; p div 2 + 16 patches.
  const struct {
    int w, h, n;
  } stages[] = {{20, 20, 4}, {350, 20, 7}, {640, 40, 12}, {1700, 40, 32}, {3, 2, 4}};
  for (const auto& s : stages) {
    const Picture from(s.w, s.h, 0), to = Pattern(s.w, s.h, 7);
    WaterRig rig(wkLittleRain, from, to);
    // Progress 0 (16 patches), then 255 (143) on top of it: the mask is drawn anew each frame.
    rtl::SetRandSeed(91);
    const Picture first = LittleRainFrame(from, to, s.n, 16);
    const Picture last = LittleRainFrame(first, to, s.n, 143);
    rig.Begin(91);  // draws nothing before the frames
    EXPECT_EQ(rig.Step(0), first) << s.w;
    EXPECT_EQ(rig.Step(2000), last) << s.w;
  }
}

TEST(WaterTexture, OffsetsTravelTheTextureWidthTowardTheDirection) {
  // A texture 10 wide at progress 127: d = 10 * 127 div 255 = 4, bw - d = 6.
  const struct {
    int32_t direction, row, col;
  } cases[] = {{0, 4, 0}, {1, 4, 6}, {2, 0, 6}, {3, 6, 6}, {4, 6, 0},
               {5, 6, 4}, {6, 0, 4}, {7, 4, 4}, {8, 0, 0}, {-1, 0, 0}};
  for (int32_t mode : {wkReflect, wkBlur}) {
    for (const auto& c : cases) {
      WaterRig rig(mode, Pattern(8, 8, 1), Pattern(8, 8, 2));
      rig.Cast(Picture(10, 3, 0x808080));
      rig.asset.Direction = c.direction;
      rig.Begin(1);
      rig.Step(1000);
      EXPECT_EQ(rig.T().TexRow(), c.row) << c.direction;
      EXPECT_EQ(rig.T().TexCol(), c.col) << c.direction;
    }
  }
}

TEST(WaterTexture, EastStartsAndEndsOnTheSameColumns) {
  WaterRig rig(wkReflect, Pattern(8, 8, 1), Pattern(8, 8, 2));
  rig.Cast(Picture(10, 3, 0x808080));
  rig.asset.Direction = 2;
  rig.Begin(1);
  rig.Step(0);
  EXPECT_EQ(rig.T().TexCol(), 10);
  rig.Step(2000);
  EXPECT_EQ(rig.T().TexCol(), 0);
}

// Old 0, new 200, texture 255 in every channel. The cross-fade f = (200 * p) >> 8 gets the texel
// with weight t = (127 - |127 - p|) div 2: (255 * t >> 8) + (f * (255 - t) >> 8).
TEST(WaterReflect, LaysTheTextureOverTheCrossFadeMostInTheMiddle) {
  const struct {
    int32_t elapsed;
    uint32_t grey;
  } cases[] = {
      {0, 0},       // p 0, t 0: f 0
      {1000, 136},  // p 127, t 63: f 99; 62 + 74
      {1004, 137},  // p 128, t 63: f 100; 62 + 75
      {2000, 198},  // p 255, t 0: f 199; 199 * 255 >> 8
  };
  for (const auto& c : cases) {
    WaterRig rig(wkReflect, Picture(5, 4, 0), Picture(5, 4, Grey(200)));
    rig.Cast(Picture(3, 2, 0xFFFFFF));
    rig.Begin(1);
    EXPECT_EQ(rig.Step(c.elapsed), Picture(5, 4, Grey(c.grey))) << c.elapsed;
  }
}

// On black pictures the frame is the texel's share alone: (255 * t) >> 8.
TEST(WaterReflect, TheTextureWeightPeaksInTheMiddleOfTheRun) {
  const struct {
    int32_t elapsed, progress, weight;
  } cases[] = {{8, 1, 0},       {981, 125, 62}, {989, 126, 63}, {1000, 127, 63},
               {1004, 128, 63}, {1985, 253, 0}, {1993, 254, 0}, {2000, 255, 0}};
  for (const auto& c : cases) {
    ASSERT_EQ(TMervoCustomTransition::Progress(c.elapsed, 2000), c.progress);
    WaterRig rig(wkReflect, Picture(4, 3, 0), Picture(4, 3, 0));
    rig.Cast(Picture(2, 2, 0xFFFFFF));
    rig.Begin(1);
    EXPECT_EQ(rig.Step(c.elapsed), Picture(4, 3, Grey(255 * uint32_t(c.weight) >> 8)))
        << c.progress;
  }
}

TEST(WaterBlur, FadesTheFrameIntoItselfByTheTexturesBlue) {
  const Picture from(5, 4, Grey(100)), to(5, 4, Grey(200));
  {
    // Blue 255: weight p. Progress 127: (100 * 129 >> 8) + (200 * 127 >> 8) = 50 + 99; then
    // progress 255: (149 * 1 >> 8) + (200 * 255 >> 8) = 199.
    WaterRig rig(wkBlur, from, to);
    rig.Cast(Picture(4, 4, 0x0000FF));
    rig.Begin(1);
    EXPECT_EQ(rig.Step(1000), Picture(5, 4, Grey(149)));
    EXPECT_EQ(rig.Step(2000), Picture(5, 4, Grey(199)));
  }
  {
    // Blue 0 (red and green do not count): the old picture stays to the end.
    WaterRig rig(wkBlur, from, to);
    rig.Cast(Picture(4, 4, 0xFFFF00));
    rig.Begin(1);
    EXPECT_EQ(rig.Step(1000), from);
    EXPECT_EQ(rig.Step(2000), from);
  }
}

TEST(WaterTexture, WithoutATextureTheFirstFrameEndsTheRun) {
  for (int32_t mode : {wkReflect, wkBlur}) {
    const Picture from = Pattern(6, 6, 1), to = Pattern(6, 6, 2);
    WaterRig rig(mode, from, to);
    rig.asset.CastMemberName = "missing";
    const testhost::RunResult run =
        testhost::RunTransition(rig.T(), from, to, {0, 500, 1000}, 2000);
    EXPECT_NE(run.error.find("needs a texture"), std::string::npos) << run.error;
    EXPECT_NE(run.error.find("'missing'"), std::string::npos) << run.error;
    ASSERT_EQ(run.frames.size(), 1u);  // only the capturing step finished
    EXPECT_EQ(run.frames[0], from);
    EXPECT_EQ(run.final_stage, to);
  }
}

TEST(WaterModes, AModeOutsideTheKindsKeepsTheOldPicture) {
  const Picture from = Pattern(16, 12, 1), to = Pattern(16, 12, 2);
  for (int32_t mode : {7, -1, 1000}) {
    WaterRig rig(mode, from, to);
    rig.Cast(Pattern(4, 4, 3));
    const testhost::RunResult run =
        testhost::RunTransition(rig.T(), from, to, {0, 700, 1400, 2000}, 2000);
    EXPECT_EQ(run.error, "");
    for (const Picture& frame : run.frames) EXPECT_EQ(frame, from) << mode;
  }
}

TEST(WaterTransition, TheConstructorReseedsFromTheClock) {
  rtl::SetTimeOfDayClock([](void*) -> uint32_t { return 4242; }, nullptr);
  TMervoWater asset;
  rtl::SetRandSeed(1);
  TMervoWaterTransition first(&asset);
  EXPECT_EQ(rtl::RandSeed(), 4242u);
  rtl::SetRandSeed(1);
  TMervoWaterTransition second(&asset);
  EXPECT_EQ(rtl::RandSeed(), 4242u);
  rtl::SetTimeOfDayClock(nullptr, nullptr);
}

// Every kind on tiny and small stages, with no drop bitmap and with drops of several sizes:
// no crash, no access outside an image (the sanitizer build checks), the run ends on the new
// picture. Only the texture kinds without a texture end early, with their error.
TEST(WaterTransition, EveryKindRunsOnSmallStages) {
  const struct { int w, h; } stages[] = {{0, 0}, {1, 1}, {16, 16}, {100, 60}, {300, 1}};
  const struct {
    int w, h;  // 0 x 0: no cast member
  } drops[] = {{0, 0}, {1, 1}, {1, 5}, {64, 64}, {100, 100}, {3, 200}};
  for (int32_t mode = 0; mode < kWaterKindCount; ++mode) {
    for (const auto& s : stages) {
      for (const auto& d : drops) {
        const Picture from = Pattern(s.w, s.h, 1), to = Pattern(s.w, s.h, 2);
        WaterRig rig(mode, from, to);
        if (d.w > 0) rig.Cast(Pattern(d.w, d.h, 3));
        const testhost::RunResult run =
            testhost::RunTransition(rig.T(), from, to, testhost::StepTimes(2000, 30), 2000);
        const bool needs_texture = mode == wkReflect || mode == wkBlur;
        const std::string where = "mode " + std::to_string(mode) + " stage " + std::to_string(s.w) +
                                  "x" + std::to_string(s.h) + " drop " + std::to_string(d.w) + "x" +
                                  std::to_string(d.h);
        EXPECT_EQ(run.error.empty(), !(needs_texture && d.w == 0)) << where << ": " << run.error;
        if (run.error.empty()) {
          EXPECT_EQ(run.frames.size(), 61u) << where;
        }
        EXPECT_EQ(run.final_stage, to) << where;
      }
    }
  }
}

}  // namespace
