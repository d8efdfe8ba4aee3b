/*
 * Checks how the 20 points of the crack are built and how far its halves slide. Points are worked
 * out again here from the same random seed, so both the values and the number and order of random
 * draws have to agree with BuildCrack. Further tests cover pinned end points, stages too narrow
 * for jitter and directions that do not exist.
 */
#include <gtest/gtest.h>

#include <algorithm>

#include "earth/earth_crack.h"
#include "platform/rtl/random.h"

namespace {

// The limit itself is allowed, so a point may lie at H, one past the last row.
int32_t Clamp(int32_t v, int32_t limit) {
  return std::max(0, std::min(limit, v));
}
// Random(j) - Random(j), the plus drawn first.
int32_t Jitter(int32_t j) {
  // Drawn in a statement of its own because C++ does not fix which operand of a minus is evaluated
  // first. The result lies between -(j - 1) and j - 1 for a positive j.
  const int32_t plus = rtl::Random(j);
  return plus - rtl::Random(j);
}

TEST(EarthCrack, EachDirectionFollowsItsCourseAndPinning) {
  constexpr int32_t W = 200, H = 100, J = W / 10;
  const struct {
    int32_t direction;
    TCrackCorners corners;  // A, B, C, D
  } cases[] = {
      {0, {TPoint{0, H}, TPoint{0, H}, TPoint{W, 0}, TPoint{W, 0}}},
      {1, {TPoint{W, H}, TPoint{0, H}, TPoint{W, 0}, TPoint{0, 0}}},
      {2, {TPoint{0, 0}, TPoint{0, 0}, TPoint{W, H}, TPoint{W, H}}},
      {3, {TPoint{0, H}, TPoint{0, 0}, TPoint{W, H}, TPoint{W, 0}}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << "direction " << c.direction);
    rtl::SetRandSeed(4321);
    TCrack want;
    for (int32_t k = 0; k < 20; ++k) {
      switch (c.direction) {
        case 0:
          // For k = 5 the course is at x = 1000 / 19 = 52 and y = 500 / 19 = 26, before the
          // jitter.
          want[k] = {W * k / 19, Clamp(H * k / 19 + Jitter(J), H)};
          break;
        case 1:
          want[k] = {W * k / 19, Clamp(H / 2 + Jitter(J), H)};
          break;
        case 2:
          // The drop is truncated before it is taken from H: for k = 5, 26.3 becomes 26 and y is
          // 74.
          want[k] = {W * k / 19, Clamp(H - int32_t(H / 19.0 * k) + Jitter(J), H)};
          break;
        case 3:
          want[k] = {Clamp(W / 2 + Jitter(J), W), H * k / 19};
          break;
      }
    }
    // Pinned after the loop, so the end points still use up their two draws and the seed stays in
    // step.
    if (c.direction == 0) want[0].y = 0, want[19].y = H;
    if (c.direction == 2) want[19].y = 0;
    const uint32_t seed_after = rtl::RandSeed();

    rtl::SetRandSeed(4321);
    TCrack crack{};
    TCrackCorners corners{};
    ASSERT_TRUE(BuildCrack(c.direction, W, H, crack, corners));
    EXPECT_EQ(rtl::RandSeed(), seed_after);
    EXPECT_EQ(crack, want);
    EXPECT_EQ(corners, c.corners);
  }
}

TEST(EarthCrack, RightUpKeepsItsFirstPointNearTheBottom) {
  // Only the last point is pinned: the first keeps its jittered, clamped y near H.
  bool unpinned = false;
  for (uint32_t seed = 1; seed < 50; ++seed) {
    rtl::SetRandSeed(seed);
    TCrack crack{};
    TCrackCorners corners{};
    BuildCrack(2, 200, 100, crack, corners);
    EXPECT_EQ(crack[19], (TPoint{200, 0}));
    // The jitter is at least -19 with J = 20, so the first y cannot fall below 81.
    EXPECT_GE(crack[0].y, 80);
    unpinned = unpinned || crack[0].y != 100;
  }
  EXPECT_TRUE(unpinned);
}

TEST(EarthCrack, StagesNarrowerThanTenPixelsGetAStraightCrack) {
  rtl::SetRandSeed(5);
  TCrack crack{};
  TCrackCorners corners{};
  // 9 / 10 is 0, so there is no jitter and the points stay at 40 / 2 = 20.
  ASSERT_TRUE(BuildCrack(1, 9, 40, crack, corners));
  for (const TPoint& p : crack) EXPECT_EQ(p.y, 20);
  // Random(0) still draws: two draws per point.
  uint32_t seed = 5;
  // One step of the random generator, repeated for 20 points with two draws each.
  for (int i = 0; i < 40; ++i) seed = seed * 134775813u + 1u;
  EXPECT_EQ(rtl::RandSeed(), seed);
}

TEST(EarthCrack, OtherDirectionsBuildNothing) {
  for (int32_t direction : {-1, 4, 7}) {
    rtl::SetRandSeed(11);
    TCrack crack{};
    TCrackCorners corners{};
    EXPECT_FALSE(BuildCrack(direction, 100, 100, crack, corners));
    EXPECT_EQ(rtl::RandSeed(), 11u);
    EXPECT_EQ(crack, TCrack{});
    TPoint d{1, 1};
    EXPECT_FALSE(CrackDisplacement(direction, 100, 100, 64, d));
  }
}

TEST(EarthCrack, HalvesSlideByHalfTheImagePer127Steps) {
  // 200 x 100: (100 * 128) div 127 = 100, (50 * 128) div 127 = 50, (100 * 64) div 127 = 50,
  // (50 * 64) div 127 = 25.
  const struct {
    int32_t direction, t;
    TPoint d;
  } cases[] = {{0, 0, {0, 0}},      {0, 64, {-50, 25}},    {0, 128, {-100, 50}}, {1, 128, {0, 50}},
               {2, 64, {-50, -25}}, {2, 128, {-100, -50}}, {3, 128, {-100, 0}}};
  for (const auto& c : cases) {
    TPoint d{};
    // Quotients are cut toward zero before or after the sign alike: 6400 / 127 is 50.4 and gives
    // -50, not -51.
    ASSERT_TRUE(CrackDisplacement(c.direction, 200, 100, c.t, d));
    EXPECT_EQ(d, c.d) << "direction " << c.direction << ", t " << c.t;
  }
}

}  // namespace
