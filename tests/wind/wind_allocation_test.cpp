// Frames allocate nothing: the particle table, the filing of a frame's particles, the sand's rows
// and the dust's grains are sized when the run starts.
#include <gtest/gtest.h>

#include "platform/rtl/parallel.h"
#include "tests/support/allocation_counter.h"
#include "tests/wind/wind_test_support.h"

namespace {

TEST(WindAllocation, NoFrameOfAnyKindAllocates) {
  // 400 x 250 pixels make two bands of the result: on 3 threads the particles are filed.
  const testhost::Picture from = testhost::Pattern(400, 250, 1),
                          to = testhost::Pattern(400, 250, 2);
  for (const int32_t threads : {1, 3}) {
    rtl::SetThreadCount(threads);
    for (int32_t mode = 0; mode <= 7; ++mode) {
      for (int32_t direction = 0; direction <= 7; ++direction) {
        if (direction != 0 && mode != 1 && mode != 2) continue;
        windtest::Wind wind({mode, direction});
        EXPECT_EQ(testhost::FrameAllocations(wind.transition, from, to), 0)
            << "mode " << mode << " direction " << direction << " on " << threads << " threads";
      }
    }
  }
  rtl::SetThreadCount(1);
}

}  // namespace
