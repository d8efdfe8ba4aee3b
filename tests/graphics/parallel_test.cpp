// The engine's thread pool: every index of a range is worked exactly once, whatever the thread
// count, also when the count changes between jobs and jobs follow each other closely.
#include "platform/rtl/parallel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <stdexcept>
#include <vector>

namespace {

TEST(Parallel, EveryIndexOnceForAnyCountAndResize) {
  for (const int32_t threads : {1, 7, 2, 7, 1, 3, 16, 1}) {
    rtl::SetThreadCount(threads);
    EXPECT_EQ(rtl::ThreadCount(), threads);
    for (const int32_t count : {0, 1, 15, 16, 17, 1000, 4097}) {
      for (int repeat = 0; repeat < 20; ++repeat) {
        std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
        rtl::ParallelFor(count, 16, [&](int32_t begin, int32_t end) {
          for (int32_t i = begin; i < end; ++i) seen[size_t(i)].fetch_add(1);
        });
        for (int32_t i = 0; i < count; ++i) ASSERT_EQ(seen[size_t(i)].load(), 1) << i;
      }
    }
  }
}

TEST(Parallel, SharedBandsCoverTheRangeOnceAndEachThreadKnowsItsIndex) {
  for (const int32_t threads : {1, 3, 8}) {
    rtl::SetThreadCount(threads);
    for (const int32_t count : {0, 1, 7, 100, 1001}) {
      std::vector<std::atomic<int>> seen(static_cast<size_t>(count));
      // One slot per thread: a thread's index is its own while it runs bands, so two bands of
      // one thread never overlap in its slot and no other thread writes there.
      std::vector<std::atomic<int>> busy(static_cast<size_t>(threads));
      std::atomic<int> bands{0}, clashes{0}, bad_index{0};
      rtl::ParallelForShared(count, 1, 8, [&](int32_t begin, int32_t end) {
        const int32_t index = rtl::ThisThreadIndex();
        if (index < 0 || index >= threads) {
          ++bad_index;
          return;
        }
        if (busy[size_t(index)].fetch_add(1) != 0) ++clashes;
        ++bands;
        for (int32_t i = begin; i < end; ++i) seen[size_t(i)].fetch_add(1);
        busy[size_t(index)].fetch_sub(1);
      });
      EXPECT_EQ(bad_index.load(), 0);
      EXPECT_EQ(clashes.load(), 0);
      EXPECT_LE(bands.load(), std::max(1, std::min(count, 8 * threads)));
      for (int32_t i = 0; i < count; ++i) ASSERT_EQ(seen[size_t(i)].load(), 1) << i;
    }
  }
  rtl::SetThreadCount(1);
}

TEST(Parallel, AJobRightAfterNewThreadsStartIsDoneOnce) {
  // Threads that start while a job is handed out must not take it for an earlier one.
  for (int i = 0; i < 300; ++i) {
    rtl::SetThreadCount(2 + i % 7);
    std::atomic<int> worked{0};
    rtl::ParallelFor(256, 16, [&](int32_t begin, int32_t end) { worked += end - begin; });
    ASSERT_EQ(worked.load(), 256) << i;
  }
  rtl::SetThreadCount(1);
}

TEST(Parallel, ABandInsideABandRunsOnItsThreadAndAnErrorReachesTheCaller) {
  rtl::SetThreadCount(4);
  std::atomic<int> inner{0};
  rtl::ParallelFor(64, 16, [&](int32_t, int32_t) {
    rtl::ParallelFor(64, 16, [&](int32_t begin, int32_t end) { inner += end - begin; });
  });
  EXPECT_EQ(inner.load(), 4 * 64);
  EXPECT_THROW(rtl::ParallelFor(64, 16,
                                [](int32_t begin, int32_t) {
                                  if (begin == 32) throw std::runtime_error("band");
                                }),
               std::runtime_error);
  rtl::SetThreadCount(1);
}

}  // namespace
