// The flame at 1920 x 1080: one step with its drawing (bench_kinds times every Fire kind).
//
// Run pinned to one core: taskset -c 2 build/.../bench/bench_fire
// Counter: median_ms, the median step and draw.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "bench/bench_timing.h"
#include "fire/flame.h"
#include "platform/kit/resources.h"
#include "platform/rtl/random.h"
#include "resources/resource_table.h"
#include "tests/support/test_host.h"

namespace {

using bench::Median;

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;

void InstallResources() {
  size_t count = 0;
  const TResourceEntry* entries = MervoResourceTable(&count);
  SetResourceTable(entries, count);
}

// The streaks of "Burning Page", a frame's worth: the flame stays as busy as in that kind.
void SeedStreaks(TFlame& flame) {
  for (int32_t n = 0; n <= kWidth; ++n) {
    const int32_t x = rtl::Random(kWidth);
    const int32_t y = rtl::Random(kHeight);
    flame.Line(x, y, x, y + 5, 255);
    flame.Line(x + 2, y, x + 2, y + 5, 255);
  }
}

void BM_FlameStepAndDraw(benchmark::State& state) {
  InstallResources();
  rtl::SetRandSeed(12345);
  TFlame flame;
  flame.SetMode(0);
  flame.SetCooling(1);
  flame.SetWidth(kWidth);
  flame.SetHeight(kHeight);
  TBitmap dest;
  testhost::ToBitmap(testhost::Pattern(kWidth, kHeight, 3), dest);
  for (int i = 0; i < 30; ++i) {  // a fire that has taken hold
    SeedStreaks(flame);
    flame.Step();
  }
  std::vector<double> times;
  for (auto _ : state) {
    state.PauseTiming();
    SeedStreaks(flame);
    state.ResumeTiming();
    const auto start = std::chrono::steady_clock::now();
    flame.Step();
    flame.DrawOnto(dest);
    times.push_back(
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
            .count());
    benchmark::DoNotOptimize(dest.Row32(0));
  }
  state.counters["median_ms"] = Median(times);
}
BENCHMARK(BM_FlameStepAndDraw)->Unit(benchmark::kMillisecond)->Iterations(100);

}  // namespace

BENCHMARK_MAIN();
