// Fire at 1920 x 1080: one flame step with its drawing, and a 60-frame run of every kind.
//
// Run pinned to one core: taskset -c 2 build/.../bench/bench_fire
// Counters: median_ms is the median time of one frame (RenderFrame and the copy to the stage);
// allocs_per_frame counts what the frames asked of operator new.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "fire/fire_asset.h"
#include "fire/fire_transition.h"
#include "fire/flame.h"
#include "platform/kit/resources.h"
#include "platform/rtl/random.h"
#include "resources/resource_table.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_host.h"

namespace {

constexpr int32_t kWidth = 1920;
constexpr int32_t kHeight = 1080;
constexpr int32_t kFrames = 60;
constexpr int32_t kDuration = 2000;

void InstallResources() {
  size_t count = 0;
  const TResourceEntry* entries = MervoResourceTable(&count);
  SetResourceTable(entries, count);
}

double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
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

void BM_FireKind(benchmark::State& state) {
  InstallResources();
  rtl::SetRandSeed(4321);
  testhost::Picture from = testhost::Pattern(kWidth, kHeight, 1);
  testhost::Picture to = testhost::Pattern(kWidth, kHeight, 2);
  testhost::FakeMovie movie;
  testhost::Picture stamp(48, 48, 0x00FF8020u);
  for (int32_t y = 0; y < 48; ++y) {
    for (int32_t x = 0; x < 48; ++x) stamp.At(x, y) |= uint32_t((x + y) * 2) << 24;
  }
  movie.AddBitmap(1, 1, "drop", stamp);
  TMervoFire asset;
  asset.Mode = int32_t(state.range(0));
  asset.CastMemberName = "drop";
  asset.Direction = 0;
  const TRect rect{0, 0, kWidth, kHeight};

  std::vector<double> times;
  long frame_allocations = 0, frames = 0;
  for (auto _ : state) {
    TMervoFireTransition transition(&asset);
    transition.SetMovie(&movie);
    testhost::Picture stage = from, source = to, snapshot = from;
    transition.BeginTransition(snapshot.Surface(), kWidth, kHeight, rect);
    transition.StepTransition(source.Surface(), stage.Surface(), rect, 0, kDuration);
    double total = 0;
    for (int32_t k = 1; k <= kFrames; ++k) {
      const int32_t elapsed = k * kDuration / kFrames;
      const long before = testhost::AllocationCount();
      const auto start = std::chrono::steady_clock::now();
      transition.StepTransition(source.Surface(), stage.Surface(), rect, elapsed, kDuration);
      const double ms =
          std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
              .count();
      frame_allocations += testhost::AllocationCount() - before;
      ++frames;
      times.push_back(ms);
      total += ms;
    }
    transition.EndTransition();
    state.SetIterationTime(total / 1000.0);
  }
  state.counters["median_ms"] = Median(times);
  state.counters["allocs_per_frame"] = double(frame_allocations) / double(std::max(1L, frames));
  state.SetLabel(kFireKindCaptions[state.range(0)]);
}
BENCHMARK(BM_FireKind)
    ->DenseRange(0, 6)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
