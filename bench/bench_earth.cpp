// Earth: the time of one frame (RenderFrame and the copy to the stage) at 1920 x 1080, for every
// kind, with 10 x 10 pieces and with 50 x 50 pieces and outlines. Each benchmark iteration is one
// run of 60 frames spread over the duration; "median_ms" is the median frame, and "allocs/frame"
// counts the heap allocations made while the frames after the first of each run were drawn.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <memory>
#include <vector>

#include "earth/earth_asset.h"
#include "earth/earth_transition.h"
#include "platform/rtl/random.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_host.h"

namespace {

constexpr int32_t kWidth = 1920, kHeight = 1080;
constexpr int32_t kDuration = 2000, kFrames = 60;

struct Pictures {
  testhost::Picture from = testhost::Pattern(kWidth, kHeight, 1);
  testhost::Picture to = testhost::Pattern(kWidth, kHeight, 2);
};

const Pictures& Stage() {
  static const Pictures pictures;
  return pictures;
}

// args: kind, pieces across and down, outlines.
void BM_EarthFrame(benchmark::State& state) {
  TMervoEarth asset;
  asset.Mode = int32_t(state.range(0));
  asset.SizeX = asset.SizeY = int32_t(state.range(1));
  asset.DrawBorder = state.range(2) != 0;
  asset.Deformation = 50;
  asset.Direction = 0;
  asset.CastMemberName = "tex";
  testhost::FakeMovie movie;
  movie.AddBitmap(1, 1, "tex", testhost::Pattern(64, 64, 3));
  auto transition = std::make_unique<TMervoEarthTransition>(&asset);
  transition->SetMovie(&movie);

  testhost::Picture stage = Stage().from, source = Stage().to, snapshot = Stage().from;
  const TRect rect{0, 0, kWidth, kHeight};
  std::vector<double> frame_ms;
  frame_ms.reserve(size_t(kFrames) * 64);
  int64_t allocations = 0, frames = 0, allocating_frames = 0;
  rtl::SetRandSeed(42);
  for (auto _ : state) {
    transition->BeginTransition(snapshot.Surface(), kWidth, kHeight, rect);
    transition->StepTransition(source.Surface(), stage.Surface(), rect, 0, kDuration);
    double run_ms = 0;
    for (int32_t k = 1; k <= kFrames; ++k) {
      const int32_t elapsed = k * kDuration / kFrames;
      const int64_t before = testhost::AllocationCount();
      const auto start = std::chrono::steady_clock::now();
      transition->StepTransition(source.Surface(), stage.Surface(), rect, elapsed, kDuration);
      const auto stop = std::chrono::steady_clock::now();
      // The first frame of a run creates the frame images' canvases and warms up the reused
      // clip storage; the count covers the frames after it.
      if (k > 1) {
        const int64_t made = testhost::AllocationCount() - before;
        allocations += made;
        allocating_frames += made > 0;
        ++frames;
      }
      const double ms = std::chrono::duration<double, std::milli>(stop - start).count();
      frame_ms.push_back(ms);
      run_ms += ms;
    }
    transition->EndTransition();
    state.SetIterationTime(run_ms / 1000.0 / kFrames);
  }
  std::nth_element(frame_ms.begin(), frame_ms.begin() + frame_ms.size() / 2, frame_ms.end());
  state.counters["median_ms"] = frame_ms[frame_ms.size() / 2];
  state.counters["allocs/frame"] = double(allocations) / double(frames);
  state.counters["allocating_frames/run"] = double(allocating_frames) / double(state.iterations());
}

void Kinds(benchmark::internal::Benchmark* b) {
  for (int64_t kind = 0; kind <= 5; ++kind) {
    b->Args({kind, 10, 0});
    b->Args({kind, 50, 1});
  }
}

BENCHMARK(BM_EarthFrame)
    ->Apply(Kinds)
    ->ArgNames({"kind", "pieces", "border"})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
