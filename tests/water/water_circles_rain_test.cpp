// "Circles" and "Rain": the random preparation and the frames that build on each other.
#include <gtest/gtest.h>

#include <vector>

#include "tests/water/water_test_support.h"
#include "water/water_circle_trace.h"

namespace {

using testhost::Pattern;
using watertest::Grey;
using watertest::Picture;
using watertest::WaterRig;

int R(int n) {
  return rtl::Random(n);
}

// The old picture where no disc lies, the new one inside the discs (a pixel belongs to a disc
// when its centre lies strictly inside the circle).
Picture Discs(const Picture& from, const Picture& to, const std::vector<TWaterDrop>& discs) {
  Picture p = from;
  for (int y = 0; y < p.height; ++y) {
    for (int x = 0; x < p.width; ++x) {
      for (const TWaterDrop& d : discs) {
        const double dx = x + 0.5 - d.X, dy = y + 0.5 - d.Y;
        if (dx * dx + dy * dy < double(d.R) * d.R) p.At(x, y) = to.At(x, y);
      }
    }
  }
  return p;
}

std::vector<TWaterDrop> Circles(const TMervoWaterTransition& t) {
  return {t.Drops().begin(), t.Drops().begin() + TMervoWaterTransition::kCircleCount};
}

TEST(WaterCircles, PlacesTwoCirclesInEachQuarterThenTwoAnywhere) {
  WaterRig rig(wkCircles, Pattern(640, 480, 1), Pattern(640, 480, 2));
  rig.Begin(1234);
  // a = 320, b = 240: ranges a - 128 = 192, b - 128 = 112, W - 128 = 512, H - 128 = 352; for
  // each circle X, then Y, then the radius where it is random (H div 4 + Random(H div 4)).
  rtl::SetRandSeed(1234);
  struct Want {
    int x, y, rmax;
  };
  std::vector<Want> want;
  want.push_back({64 + R(192), 64 + R(112), 240});
  want.push_back({64 + R(192), 64 + R(112), 120 + R(120)});
  want.push_back({384 + R(192), 64 + R(112), 240});
  want.push_back({384 + R(192), 64 + R(112), 120 + R(120)});
  want.push_back({384 + R(192), 304 + R(112), 240});
  want.push_back({384 + R(192), 304 + R(112), 120 + R(120)});
  want.push_back({64 + R(192), 304 + R(112), 240});
  want.push_back({64 + R(192), 304 + R(112), 120 + R(120)});
  want.push_back({64 + R(512), 64 + R(352), 120 + R(120)});
  want.push_back({64 + R(512), 64 + R(352), 120 + R(120)});
  for (int i = 0; i < 10; ++i) {
    const TWaterDrop& d = rig.T().Drops()[size_t(i)];
    EXPECT_EQ(d.X, want[size_t(i)].x) << i;
    EXPECT_EQ(d.Y, want[size_t(i)].y) << i;
    EXPECT_EQ(d.RMax, want[size_t(i)].rmax) << i;
    EXPECT_EQ(d.R, 0) << i;
  }
}

TEST(WaterCircles, DiscsOpenWithTheRadiiOfTheFrameBefore) {
  const Picture from = Pattern(640, 480, 3), to = Pattern(640, 480, 4);
  WaterRig rig(wkCircles, from, to);  // no drop bitmap: only the discs show
  rig.Begin(77);
  std::vector<TWaterDrop> discs = Circles(rig.T());
  EXPECT_EQ(rig.Step(500), from);  // progress 63, drawn with the radii 0 of a new object
  for (TWaterDrop& d : discs) d.R = d.RMax * 63 / 255;
  EXPECT_EQ(rig.Step(1000), Discs(from, to, discs));  // progress 127, radii of 63
  for (TWaterDrop& d : discs) d.R = d.RMax * 127 / 255;
  EXPECT_EQ(rig.Step(2000), Discs(from, to, discs));  // progress 255, radii of 127
  rig.End();

  // The radii carry over into the next run of the same object: its first frame opens discs of
  // the full radii of the last run around the new centres.
  rig.Begin(78);
  std::vector<TWaterDrop> next = Circles(rig.T());
  for (size_t i = 0; i < next.size(); ++i) EXPECT_EQ(next[i].R, discs[i].RMax);
  EXPECT_EQ(rig.Step(66), Discs(from, to, next));
}

TEST(WaterCircles, FirstFrameLaysEachDropOnItsCentre) {
  const Picture from = Pattern(640, 480, 5);
  WaterRig rig(wkCircles, from, Pattern(640, 480, 6));
  rig.Cast(Picture(1, 1, 0xFF123456));  // opaque: drawn exactly, fourth byte 0
  rig.Begin(9);
  Picture want = from;
  for (const TWaterDrop& d : Circles(rig.T())) want.At(d.X, d.Y) = 0x123456;
  EXPECT_EQ(rig.Step(1000), want);
}

TEST(WaterCircles, ALargeDropIsCutButPlacedByItsFullHalfSize) {
  const Picture from(640, 480, Grey(0x80));
  // Opaque; each pixel tells its column and row.
  const Picture drop = testhost::MakePicture(
      100, 100, [](int32_t x, int32_t y) { return 0xFF000000u | uint32_t(x) << 8 | uint32_t(y); });
  WaterRig rig(wkCircles, from, Pattern(640, 480, 7));
  rig.Cast(drop);
  rig.Begin(10);
  EXPECT_EQ(rig.T().DropBitmap().Width(), 64);
  EXPECT_EQ(rig.T().DropBitmap().Height(), 64);
  // The top-left 64 x 64 pixels land 50 up and 50 left of each centre, later circles on top.
  Picture want = from;
  for (const TWaterDrop& d : Circles(rig.T())) {
    for (int j = 0; j < 64; ++j) {
      for (int i = 0; i < 64; ++i) want.At(d.X - 50 + i, d.Y - 50 + j) = uint32_t(i) << 8 | j;
    }
  }
  EXPECT_EQ(rig.Step(1000), want);
}

// The drops go on the rims, traced with the radii of the frame before, and the new picture then
// covers the discs. Worked with the trace and the alpha drawing on their own.
TEST(WaterCircles, DropsOnTheRimsUnderTheDiscs) {
  const Picture from = Pattern(640, 480, 12), to = Pattern(640, 480, 13);
  const Picture drop = testhost::MakePicture(
      24, 20, [](int32_t x, int32_t) { return uint32_t(40 + 8 * x) << 24 | 0x3060F0u; });
  WaterRig rig(wkCircles, from, to);
  rig.Cast(drop);
  rig.Begin(21);
  std::vector<TWaterDrop> circles = Circles(rig.T());
  const Picture first = rig.Step(1000);  // radii 0
  for (TWaterDrop& c : circles) c.R = c.RMax * 127 / 255;

  TBmp drop_bitmap, frame;
  testhost::ToBitmap(drop, drop_bitmap);
  testhost::ToBitmap(first, frame);
  for (const TWaterDrop& c : circles) {
    water::TraceQuarterCircle(c.R, [&](int32_t x, int32_t y) {
      water::PaintSymmetric(c.X, c.Y, x, y, [&](int32_t px, int32_t py) {
        bmp::DrawAlpha(drop_bitmap, px - 12, py - 10, frame);
      });
    });
  }
  EXPECT_EQ(rig.Step(2000), Discs(testhost::FromBitmap(frame), to, circles));
}

TEST(WaterRain, TwoDropsPerDropWidthTheFirstSideBySide) {
  WaterRig rig(wkRain, Pattern(640, 480, 1), Pattern(640, 480, 2));
  rig.Cast(Picture(64, 8, 0));
  rig.Begin(321);
  // W div bw = 10: 20 drops; X, YStart, YEnd drawn for each in turn.
  rtl::SetRandSeed(321);
  std::vector<TRainDrop> want(20);
  for (TRainDrop& d : want) {
    d.X = 16 + R(608);
    d.YStart = -R(480);
    d.YEnd = 488 + R(200);
  }
  for (int j = 0; j <= 10; ++j) want[size_t(j)].X = j * 64;  // 0 .. 640, the last off the stage
  const std::vector<TRainDrop>& drops = rig.T().RainDrops();
  ASSERT_EQ(drops.size(), want.size());
  for (size_t i = 0; i < want.size(); ++i) {
    EXPECT_EQ(drops[i].X, want[i].X) << i;
    EXPECT_EQ(drops[i].YStart, want[i].YStart) << i;
    EXPECT_EQ(drops[i].YEnd, want[i].YEnd) << i;
  }
  for (size_t i = 11; i < 20; ++i) {
    EXPECT_GE(drops[i].X, 16);
    EXPECT_LE(drops[i].X, 623);
  }
  // Half a sine in whole degrees: column k at (k * 180) div 63 degrees, 200 at most.
  const std::vector<uint8_t>& profile = rig.T().Profile();
  ASSERT_EQ(profile.size(), 64u);
  EXPECT_EQ(profile[0], 0);     // 0 degrees
  EXPECT_EQ(profile[1], 6);     // 2 degrees: 6.98
  EXPECT_EQ(profile[31], 199);  // 88 degrees: 199.88
  EXPECT_EQ(profile[32], 199);  // 91 degrees: 199.97
  EXPECT_EQ(profile[63], 0);    // 180 degrees
}

// A 6 x 4 stage and a transparent 3 x 3 drop: three drops side by side at columns 0, 3 and 6
// (off the stage) and one at column 16; the trail weights are 0, 200, 0 across a drop. Seed 4
// ends the two visible drops' fall within the 64 rows of their trail, so at progress 255 the
// trails cover the whole stage and the band and the drop images lie below it.
TEST(WaterRain, TrailsMixTheNewPictureInAndAddUp) {
  WaterRig rig(wkRain, Picture(6, 4, Grey(100)), Picture(6, 4, Grey(200)));
  rig.Cast(Picture(3, 3, 0x00FFFFFF));
  rig.Begin(4);
  const std::vector<TRainDrop>& drops = rig.T().RainDrops();
  ASSERT_EQ(drops.size(), 4u);
  EXPECT_EQ(drops[2].X, 6);
  EXPECT_EQ(drops[3].X, 16);
  for (int i = 0; i < 2; ++i) ASSERT_LE(drops[size_t(i)].YEnd, 64) << "seed no longer fits";

  // Side columns take the new picture; the middle keeps 200/256 of the frame:
  // (100 * 200 + 200 * 56) >> 8 = 121, and on the next frame (121 * 200 + 200 * 56) >> 8 = 138.
  const Picture first =
      testhost::MakePicture(6, 4, [](int32_t x, int32_t) { return Grey(x % 3 == 1 ? 121 : 200); });
  const Picture second =
      testhost::MakePicture(6, 4, [](int32_t x, int32_t) { return Grey(x % 3 == 1 ? 138 : 200); });
  EXPECT_EQ(rig.Step(2000), first);
  EXPECT_EQ(rig.Step(2000), second);
}

// The trail covers the 65 rows from 64 above the drop's centre down to it. A 3 x 100 stage has
// one drop on it; seed 2 puts its centre at row 70 at progress 127 (from -69 toward 211).
TEST(WaterRain, TheTrailEndsAtTheDropsCentreTheBandLiesAbove) {
  WaterRig rig(wkRain, Picture(3, 100, Grey(100)), Picture(3, 100, Grey(200)));
  rig.Cast(Picture(3, 3, 0x00FFFFFF));
  rig.Begin(2);
  const TRainDrop& drop = rig.T().RainDrops().at(0);
  const int y = drop.YStart + (drop.YEnd - drop.YStart) * 127 / 255;
  ASSERT_EQ(y, 70) << "seed no longer fits";
  const Picture want = testhost::MakePicture(3, 100, [](int32_t x, int32_t row) {
    if (row < 6 || row > 70) return Grey(100);
    return Grey(x == 1 ? 121 : 200);
  });
  EXPECT_EQ(rig.Step(1000), want);

  // At progress 255 the centre is at row 211: the trail lies below the stage, and the band of
  // the new picture 192 to 129 rows above the drop's top (row 210) covers rows 18 to 81.
  const Picture next = testhost::MakePicture(3, 100, [&](int32_t x, int32_t row) {
    return row >= 18 && row <= 81 ? Grey(200) : want.At(x, row);
  });
  EXPECT_EQ(rig.Step(2000), next);
}

TEST(WaterRain, NoDropImageOrOneWiderThanTheStageKeepsTheOldPicture) {
  const Picture from = Pattern(16, 16, 8), to = Pattern(16, 16, 9);
  for (bool with_drop : {false, true}) {
    WaterRig rig(wkRain, from, to);
    if (with_drop) rig.Cast(Picture(20, 4, 0xFF00FF00));
    rig.Begin(5);
    EXPECT_TRUE(rig.T().RainDrops().empty());
    for (int32_t e : {500, 1000, 2000}) EXPECT_EQ(rig.Step(e), from) << with_drop;
  }
}

// A drop one pixel wide has only its left column, weight 0: each trail shows the new picture
// outright, and the drops standing at every column sweep the whole stage over the run.
TEST(WaterRain, AOnePixelDropWipesTheStage) {
  const Picture from = Pattern(16, 16, 10), to = Pattern(16, 16, 11);
  WaterRig rig(wkRain, from, to);
  rig.Cast(Picture(1, 1, 0x00000000));
  testhost::RunResult run =
      testhost::RunTransition(rig.T(), from, to, testhost::StepTimes(2000, 30), 2000);
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(rig.T().Profile(), std::vector<uint8_t>{0});
  EXPECT_EQ(rig.T().RainDrops().size(), 32u);
  EXPECT_EQ(run.frames.back(), to);
}

}  // namespace
