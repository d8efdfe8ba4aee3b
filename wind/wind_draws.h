// Draws of the process-wide generator made away from it. The generator's arithmetic is fixed
// (platform/rtl/random.h: every draw advances the seed as seed * 134775813 + 1 mod 2^32, and
// Random(n) is the upper half of seed * n), so a band of rows on any thread can make the draws
// of its rows from the seed the calling thread noted for them, while the calling thread skips
// them: every number comes out as if drawn in order on one thread.
#pragma once

#include <cstdint>

namespace winddraws {

constexpr uint32_t kMultiplier = 134775813u;

// The next Random(n) from `seed`, for n >= 1, advancing the seed.
inline int32_t Draw(uint32_t& seed, int32_t n) {
  seed = seed * kMultiplier + 1u;
  return int32_t((uint64_t(seed) * uint32_t(n)) >> 32);
}

// The seed after `count` draws from `seed`, in log2(count) steps.
inline uint32_t Skip(uint32_t seed, uint64_t count) {
  uint32_t step_a = kMultiplier, step_c = 1u;  // 2^i draws: seed * step_a + step_c
  for (; count > 0; count >>= 1) {
    if (count & 1) seed = seed * step_a + step_c;
    step_c = step_c * step_a + step_c;
    step_a *= step_a;
  }
  return seed;
}

}  // namespace winddraws
