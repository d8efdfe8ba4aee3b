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

namespace {

using bench::Case;
using bench::Median;
using bench::Stage;
using bench::ThreadMilliseconds;

void RunKind(benchmark::State& state, const Case& kind, int32_t width) {
  const Stage& s = bench::StageOf(width);
  const std::unique_ptr<TDXAsset> asset = kind.asset();
  double median = 0, memcpy_ms = 0;
  int64_t allocations = 0;
  for (auto _ : state) {
    memcpy_ms = bench::MemcpyMilliseconds(s);
    const bench::TimedRun run = bench::TimeSteps(kind, asset.get(), s, ThreadMilliseconds);
    allocations = run.allocations;
    median = Median(run.step_ms);
    state.SetIterationTime(median / 1000);
  }
  state.counters["median_ms"] = median;
  state.counters["memcpy_ms"] = memcpy_ms;
  state.counters["x_memcpy"] = median / memcpy_ms;
  state.counters["allocs/frame"] = double(allocations) / (bench::kRunFrames - 1);
}

void RegisterAll() {
  bench::RegisterEveryKind(RunKind);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunKindBenchmarks(argc, argv, RegisterAll);
}
