/*
 * Pins the angle, distance and integer helpers, then a few string helpers, against inputs with
 * known results. Angles are in degrees and y grows downwards, so 0 points down and 90 points
 * right. The tests share nothing but the tolerance.
 */
#include "imaging/geometry.h"

#include <gtest/gtest.h>

#include <cmath>

#include "imaging/text_helpers.h"

namespace {

using namespace geometry;

// The degree factor is not exactly pi/180, so axis angles come out a hair off.
constexpr double kTol = 1e-6;

TEST(Geometry, AngleOfGrowsFromDownThroughRightUpAndLeft) {
  struct Case {
    double x, y, angle;
  } cases[] = {{0, 10, 0},   {10, 0, 90},    {0, -10, 180},   {-10, 0, 270},
               {10, 10, 45}, {10, -10, 135}, {-10, -10, 225}, {-10, 10, 315}};
  for (const Case& c : cases) {
    // The tolerance grows with the angle, as an error in the degree factor does; the constant part
    // covers the expected 0.
    EXPECT_NEAR(AngleOf(0, 0, c.x, c.y), c.angle, kTol * c.angle + kTol) << c.x << "," << c.y;
  }
  EXPECT_EQ(AngleOf(3, 4, 3, 4), 0);
  // Points this close count as equal; otherwise the tiny step to the right would give 90.
  EXPECT_EQ(AngleOf(3, 4, 3 + 1e-9, 4), 0);
}

TEST(Geometry, AngleBetweenIsTheTurnSeenFromTheCentre) {
  EXPECT_EQ(AngleBetween(5, 0, 0, 0, 5, 0), 0);
  // The middle pair is the centre: right is 90 and down is 0, so the turn is 0 - 90 = -90, wrapped
  // to 270.
  EXPECT_NEAR(AngleBetween(10, 0, 0, 0, 0, 10), 270, 1e-6);  // right to down
  EXPECT_NEAR(AngleBetween(0, 10, 0, 0, 10, 0), 90, 1e-6);   // down to right
}

TEST(Geometry, ArcSinIsGuardedAtTheEnds) {
  EXPECT_EQ(ArcSin(1), kPi / 2);
  EXPECT_EQ(ArcSin(-1), -kPi / 2);
  EXPECT_LT(std::fabs(ArcCos(1)), kEpsilon);
  EXPECT_NEAR(ArcSin(0.5), kPi / 6, 1e-12);
}

TEST(Geometry, NormalizeAngleAndIntegerHelpers) {
  for (auto [in, out] : {std::pair{-30.0, 330.0}, {720.0, 0.0}, {360.0, 0.0}, {359.5, 359.5}}) {
    double a = in;
    NormalizeAngle(a);
    EXPECT_EQ(a, out) << in;
  }
  EXPECT_EQ(Min(3, -2), -2);
  EXPECT_EQ(Max(3, -2), 3);
  int32_t a = 1, b = 2;
  Swap(a, b);
  EXPECT_EQ(a, 2);
  EXPECT_EQ(b, 1);
  EXPECT_DOUBLE_EQ(Distance(0, 0, 3, 4), 5);
}

TEST(TextHelpers, StrFromIsNumericAndStrToIntOrZero) {
  EXPECT_EQ(text::StrFrom("TMervoWater", 2), "MervoWater");
  EXPECT_EQ(text::StrFrom("ab", 3), "");
  EXPECT_EQ(text::StrFrom("ab", -4), "ab");
  for (const char* yes : {"12", "1.5", "", "1,5"}) EXPECT_TRUE(text::IsNumeric(yes)) << yes;
  for (const char* no : {"1.5.2", "1,5.", "-3", " 7", "x"}) EXPECT_FALSE(text::IsNumeric(no)) << no;
  EXPECT_EQ(text::StrToIntOrZero(""), 0);
  EXPECT_EQ(text::StrToIntOrZero("42"), 42);
  EXPECT_EQ(text::StrToIntOrZero(" \t12\n"), 12);
  EXPECT_EQ(text::StrToIntOrZero("-2147483648"), INT32_MIN);
  // Having no value marks a failure, distinct from the 0 of an empty string; 2147483648 is one
  // above INT32_MAX.
  for (const char* bad : {"1.5", "1,5", "2147483648", "12a", "-"}) {
    EXPECT_FALSE(text::StrToIntOrZero(bad).has_value()) << bad;
  }
}

}  // namespace
