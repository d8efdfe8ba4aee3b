// Frames allocate nothing: every table, region and the canvas's copy of a clip are sized when
// the run starts. The program's operator new counts what a frame asks for.
#include <gtest/gtest.h>

#include "tests/fire/fire_test_support.h"
#include "tests/support/allocation_counter.h"

namespace {

TEST(FireAllocation, NoFrameOfAnyKindAllocates) {
  for (int32_t mode = 0; mode <= 6; ++mode) {
    for (int32_t direction : {0, 1, 2, 3}) {
      if (direction != 0 && mode != 4) continue;
      firetest::Stage s(testhost::Pattern(480, 270, 1), testhost::Pattern(480, 270, 2));
      s.movie.AddBitmap(1, 1, "drop", testhost::Picture(24, 24, 0x80FF8000u));
      s.asset.Mode = mode;
      s.asset.Direction = direction;
      s.asset.CastMemberName = "drop";
      s.Begin();
      const long before = testhost::AllocationCount();
      for (int32_t p = 0; p <= 255; p += 5) s.Frame(p);
      s.Frame(255);
      EXPECT_EQ(testhost::AllocationCount() - before, 0)
          << "mode " << mode << " direction " << direction;
      s.End();
    }
  }
}

}  // namespace
