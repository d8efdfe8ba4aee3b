// Frames allocate nothing: the particle table and the row of landing places are sized when the
// run starts.
#include <gtest/gtest.h>

#include "tests/support/allocation_counter.h"
#include "tests/wind/wind_test_support.h"

namespace {

TEST(WindAllocation, NoFrameOfAnyKindAllocates) {
  const testhost::Picture from = testhost::Pattern(160, 90, 1), to = testhost::Pattern(160, 90, 2);
  for (int32_t mode = 0; mode <= 7; ++mode) {
    for (int32_t direction = 0; direction <= 7; ++direction) {
      if (direction != 0 && mode != 1 && mode != 2) continue;
      windtest::Wind wind({mode, direction});
      EXPECT_EQ(testhost::FrameAllocations(wind.transition, from, to), 0)
          << "mode " << mode << " direction " << direction;
    }
  }
}

}  // namespace
