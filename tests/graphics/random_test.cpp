/*
 * Pins the generator to exact values: each draw, even from an empty range, steps the seed to seed
 * * 134775813 + 1 modulo 2^32, then scales the new seed to the range by its upper 32 bits.
 */
#include "platform/rtl/random.h"

#include <gtest/gtest.h>

namespace {

TEST(Random, FollowsTheLinearCongruentialRecurrence) {
  rtl::SetRandSeed(0);
  // seed 1 after one step: (1 * 10) >> 32 = 0; the seed itself is checked too.
  EXPECT_EQ(rtl::Random(10), 0);
  EXPECT_EQ(rtl::RandSeed(), 1u);
  // Next seed 134775814; upper 32 bits of 134775814 * 100 = 13477581400 >> 32 = 3.
  EXPECT_EQ(rtl::Random(100), 3);
  EXPECT_EQ(rtl::RandSeed(), 134775814u);
}

TEST(Random, EmptyRangesAnswerZeroButStillAdvance) {
  rtl::SetRandSeed(42);
  EXPECT_EQ(rtl::Random(0), 0);
  EXPECT_EQ(rtl::RandSeed(), 42u * 134775813u + 1u);
  EXPECT_EQ(rtl::Random(-5), 0);
}

TEST(Random, DrawsStayInRange) {
  rtl::SetRandSeed(7);
  for (int i = 0; i < 10000; ++i) {
    const int32_t r = rtl::Random(37);
    ASSERT_GE(r, 0);
    ASSERT_LT(r, 37);
  }
}

TEST(Random, RandomizeReadsTheInstalledClock) {
  static uint32_t fixed = ((13 * 60 + 5) * 60 + 9) * 1000 + 250;
  // The lambda captures nothing, so the time reaches it through the context pointer: 13:05:09.250
  // is 47109250 ms after midnight.
  rtl::SetTimeOfDayClock([](void* c) { return *static_cast<uint32_t*>(c); }, &fixed);
  rtl::Randomize();
  EXPECT_EQ(rtl::RandSeed(), 47109250u);
  // Drops the fixed clock; the seed must then stay below the milliseconds in a day.
  rtl::SetTimeOfDayClock(nullptr, nullptr);
  rtl::Randomize();
  EXPECT_LT(rtl::RandSeed(), 86400000u);
}

}  // namespace
