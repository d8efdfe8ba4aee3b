// Frames allocate nothing: every table, region and the canvas's copy of a clip are sized when
// the run starts. The program's operator new counts what a frame asks for.
#include <gtest/gtest.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include "tests/fire/fire_test_support.h"

namespace {

std::atomic<long> g_allocations{0};

}  // namespace

// The replacements pair malloc with free; GCC cannot see that they belong together.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(size_t size) {
  ++g_allocations;
  if (void* p = std::malloc(size ? size : 1)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, size_t) noexcept {
  std::free(p);
}
#pragma GCC diagnostic pop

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
      const long before = g_allocations;
      for (int32_t p = 0; p <= 255; p += 5) s.Frame(p);
      s.Frame(255);
      EXPECT_EQ(g_allocations - before, 0) << "mode " << mode << " direction " << direction;
      s.End();
    }
  }
}

}  // namespace
