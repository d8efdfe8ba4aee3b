// Every kind of every effect at 1920 x 1080 and 4096 x 2160: one run of 60 frames spread over the
// duration, through the frame driver, each step (RenderFrame and the copy to the stage) timed on
// its own in the thread's CPU time. Beside every run a memcpy of one frame is timed again, so
// that the ratio holds on a machine whose load changes.
//
// Counters: median_ms, the median step; memcpy_ms, the median of 20 copies of one frame just
// before the run; x_memcpy, their ratio; allocs/frame, the heap allocations of the steps after
// the first (which may warm up storage that later steps reuse).
//
// Run pinned to one core: taskset -c 3 bench_kinds (bench/run_bench.py does, and adds ffmpeg).
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/kind_cases.h"
#include "platform/kit/resources.h"
#include "platform/rtl/random.h"
#include "resources/resource_table.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_host.h"

namespace {

using bench::Case;
using bench::Median;
using bench::Stage;
using bench::ThreadMilliseconds;

constexpr int32_t kFrames = 60, kDuration = 2000;

void RunKind(benchmark::State& state, const Case& kind, int32_t width) {
  const Stage& s = bench::StageOf(width);
  testhost::FakeMovie movie;
  movie.AddBitmap(1, 1, "drop", bench::Drop());
  const std::unique_ptr<TDXAsset> asset = kind.asset();
  const TRect rect{0, 0, s.width, s.height};
  double median = 0, memcpy_ms = 0;
  int64_t allocations = 0;
  for (auto _ : state) {
    memcpy_ms = bench::MemcpyMilliseconds(s);
    rtl::SetRandSeed(12345);
    const std::unique_ptr<TDXTransition> transition = kind.transition(asset.get());
    transition->SetMovie(&movie);
    testhost::Picture stage = s.from, source = s.to;
    transition->BeginTransition(stage.Surface(), s.width, s.height, rect);
    transition->StepTransition(source.Surface(), stage.Surface(), rect, 0, kDuration);
    std::vector<double> ms;
    ms.reserve(kFrames);
    allocations = 0;
    for (int32_t k = 1; k <= kFrames; ++k) {
      const int32_t elapsed = k * kDuration / kFrames;
      const int64_t before = testhost::AllocationCount();
      const double start = ThreadMilliseconds();
      transition->StepTransition(source.Surface(), stage.Surface(), rect, elapsed, kDuration);
      ms.push_back(ThreadMilliseconds() - start);
      if (k > 1) allocations += testhost::AllocationCount() - before;
      benchmark::DoNotOptimize(stage.pixels.data());
    }
    transition->EndTransition();
    median = Median(ms);
    state.SetIterationTime(median / 1000);
  }
  state.counters["median_ms"] = median;
  state.counters["memcpy_ms"] = memcpy_ms;
  state.counters["x_memcpy"] = median / memcpy_ms;
  state.counters["allocs/frame"] = double(allocations) / (kFrames - 1);
}

void RegisterAll() {
  bench::RegisterEveryKind(RunKind);
}

}  // namespace

int main(int argc, char** argv) {
  size_t count = 0;
  const TResourceEntry* entries = MervoResourceTable(&count);
  SetResourceTable(entries, count);
  RegisterAll();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
