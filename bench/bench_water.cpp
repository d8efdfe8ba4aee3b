// The Water kinds at 1920 x 1080 with a 64 x 64 drop bitmap: one run of 60 rendered frames per
// kind through the driver, each frame's RenderFrame and copy to the stage timed on its own.
// Frames are timed in the thread's CPU time. Reports the median and the slowest frame, and the heap
// allocations made by the frames after the first (which may warm up reused storage).
//
// Run pinned to one core: taskset -c 2 bench_water
#include <benchmark/benchmark.h>

#include <algorithm>
#include <cmath>
#include <ctime>
#include <vector>

#include "tests/support/allocation_counter.h"
#include "tests/support/test_host.h"
#include "water/water_asset.h"
#include "water/water_transition.h"

namespace {

// The time this thread has run, in milliseconds: frames are timed by it so that other work on
// the same core does not count.
double ThreadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

constexpr int32_t kWidth = 1920, kHeight = 1080, kFrames = 60, kDuration = 2000;

// A round drop: opaque in the middle, fading to transparent at the rim.
testhost::Picture Drop() {
  return testhost::MakePicture(64, 64, [](int32_t x, int32_t y) {
    const double d = std::hypot(x - 31.5, y - 31.5) / 32;
    const uint32_t alpha = d >= 1 ? 0 : uint32_t((1 - d) * 255);
    return alpha << 24 | 0x80A0FFu;
  });
}

void BM_WaterKind(benchmark::State& state) {
  const int32_t mode = int32_t(state.range(0));
  testhost::Picture from = testhost::Pattern(kWidth, kHeight, 1);
  testhost::Picture to = testhost::Pattern(kWidth, kHeight, 2);
  testhost::FakeMovie movie;
  movie.AddBitmap(1, 1, "drop", Drop());
  TMervoWater asset;
  asset.Mode = mode;
  asset.CastMemberName = "drop";
  asset.Direction = 3;
  const TRect rect{0, 0, kWidth, kHeight};
  std::vector<double> frame_ms;
  frame_ms.reserve(kFrames);
  long allocations = 0;
  for (auto _ : state) {
    TMervoWaterTransition transition(&asset);
    transition.SetMovie(&movie);
    testhost::Picture stage = from;
    transition.BeginTransition(stage.Surface(), kWidth, kHeight, rect);
    transition.StepTransition(to.Surface(), stage.Surface(), rect, 0, kDuration);  // capture
    frame_ms.clear();
    long after_first = 0;
    for (int32_t k = 1; k <= kFrames; ++k) {
      const int32_t elapsed = k * kDuration / kFrames;
      const long before = testhost::AllocationCount();
      const double start = ThreadMilliseconds();
      transition.StepTransition(to.Surface(), stage.Surface(), rect, elapsed, kDuration);
      const double stop = ThreadMilliseconds();
      if (k > 1) after_first += testhost::AllocationCount() - before;
      frame_ms.push_back(stop - start);
    }
    benchmark::DoNotOptimize(stage.pixels.data());
    transition.EndTransition();
    allocations = after_first;
    double total = 0;
    for (double ms : frame_ms) total += ms;
    state.SetIterationTime(total / 1000);
  }
  std::sort(frame_ms.begin(), frame_ms.end());
  state.counters["median_ms"] = (frame_ms[kFrames / 2 - 1] + frame_ms[kFrames / 2]) / 2;
  state.counters["max_ms"] = frame_ms.back();
  state.counters["allocs_after_first"] = double(allocations);
  state.SetLabel(kWaterKindCaptions[mode]);
}

BENCHMARK(BM_WaterKind)
    ->DenseRange(0, kWaterKindCount - 1)
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
