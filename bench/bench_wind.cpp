// Wind at 1920 x 1080: one run of 60 frames per kind through the frame driver, timing each
// step (RenderFrame and the copy to the stage). The reported time is the median frame.
//
// Run pinned to one core: taskset -c 2 bench_wind
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <vector>

#include "platform/rtl/random.h"
#include "tests/support/test_host.h"
#include "wind/wind_asset.h"
#include "wind/wind_transition.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080, kFrames = 60, kDuration = 2000;

testhost::Picture& OldPicture() {
  static testhost::Picture p = testhost::Pattern(kWidth, kHeight, 1);
  return p;
}
testhost::Picture& NewPicture() {
  static testhost::Picture p = testhost::Pattern(kWidth, kHeight, 2);
  return p;
}

// Runs one transition and answers the median time of its rendered frames, in seconds.
double MedianFrameSeconds(TMervoWind& asset) {
  testhost::Picture stage = OldPicture(), snapshot = OldPicture();
  const TRect rect{0, 0, kWidth, kHeight};
  TMervoWindTransition transition(&asset);
  rtl::SetRandSeed(12345);
  transition.BeginTransition(snapshot.Surface(), kWidth, kHeight, rect);
  transition.StepTransition(NewPicture().Surface(), stage.Surface(), rect, 0, kDuration);
  std::vector<double> seconds;
  for (int32_t frame = 1; frame <= kFrames; ++frame) {
    const int32_t elapsed = frame * kDuration / kFrames;
    const auto start = std::chrono::steady_clock::now();
    transition.StepTransition(NewPicture().Surface(), stage.Surface(), rect, elapsed, kDuration);
    const auto stop = std::chrono::steady_clock::now();
    seconds.push_back(std::chrono::duration<double>(stop - start).count());
    benchmark::DoNotOptimize(stage.pixels.data());
  }
  transition.EndTransition();
  std::sort(seconds.begin(), seconds.end());
  return seconds[seconds.size() / 2];
}

// Arguments: Mode, Direction.
void BM_WindFrame(benchmark::State& state) {
  TMervoWind asset;
  asset.InitAsset();
  asset.Mode = int32_t(state.range(0));
  asset.Direction = int32_t(state.range(1));
  double median = 0;
  for (auto _ : state) {
    median = MedianFrameSeconds(asset);
    state.SetIterationTime(median);
  }
  state.counters["median_ms"] = median * 1000;
  state.SetLabel(TMervoWind::ModeCaptions()[size_t(asset.Mode)] +
                 (asset.Mode == 1 || asset.Mode == 2
                      ? " " + TMervoWind::DirectionCaptions()[size_t(asset.Direction)]
                      : std::string()));
}

BENCHMARK(BM_WindFrame)
    ->ArgNames({"mode", "direction"})
    ->Args({0, 0})
    ->Args({1, 0})
    ->Args({1, 1})
    ->Args({1, 2})
    ->Args({1, 4})
    ->Args({1, 6})
    ->Args({1, 7})
    ->Args({2, 2})
    ->Args({2, 7})
    ->Args({3, 0})
    ->Args({4, 0})
    ->Args({5, 0})
    ->Args({6, 0})
    ->Args({7, 0})
    ->UseManualTime()
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
