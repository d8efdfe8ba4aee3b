// Every kind at 4096 x 2160 on 1, 2, 4 and 8 of the engine's threads: one run of 60 frames
// spread over the duration, through the frame driver, each step (RenderFrame and the copy to the
// stage) timed on the wall clock, since the work is spread over several threads. Beside every
// run a memcpy of one frame on this one thread is timed again.
//
// Counters: median_ms, the median step; memcpy_ms, the median of 20 one-core copies of a frame
// just before the run; x_memcpy, their ratio; threads, the pool's thread count.
// bench/run_bench.py turns them into the speed-up against one thread.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/kind_cases.h"
#include "platform/rtl/parallel.h"

namespace {

using bench::Case;
using bench::Stage;

constexpr int32_t kWidth = 4096;
constexpr int32_t kThreadCounts[] = {1, 2, 4, 8};

double WallMilliseconds() {
  return std::chrono::duration<double, std::milli>(
             std::chrono::steady_clock::now().time_since_epoch())
      .count();
}

void RunKind(benchmark::State& state, const Case& kind, int32_t threads) {
  const Stage& s = bench::StageOf(kWidth);
  const std::unique_ptr<TDXAsset> asset = kind.asset();
  double median = 0, memcpy_ms = 0;
  for (auto _ : state) {
    memcpy_ms = bench::MemcpyMilliseconds(s);
    rtl::SetThreadCount(threads);
    const bench::TimedRun run = bench::TimeSteps(kind, asset.get(), s, WallMilliseconds);
    rtl::SetThreadCount(1);
    median = bench::Median(run.step_ms);
    state.SetIterationTime(median / 1000);
  }
  state.counters["median_ms"] = median;
  state.counters["memcpy_ms"] = memcpy_ms;
  state.counters["x_memcpy"] = median / memcpy_ms;
  state.counters["threads"] = threads;
}

void RegisterAll() {
  bench::ForEveryKind([](const std::string& name, const Case& kind) {
    for (const int32_t threads : kThreadCounts) {
      benchmark::RegisterBenchmark(
          ("4096x2160/" + name + "/threads:" + std::to_string(threads)).c_str(),
          [kind, threads](benchmark::State& state) { RunKind(state, kind, threads); })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  });
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunKindBenchmarks(argc, argv, RegisterAll);
}
