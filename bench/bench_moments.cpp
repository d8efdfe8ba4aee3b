// Every kind between moving pictures against between stills, at 1920 x 1080 and 4096 x 2160: a
// 2 s run of 60 frames played forward, once as a classic run between two stills and once
// through the plug-in's moment runs (frame_at) with a pair of pictures of its own for every
// frame, as two clips playing give them. Each is the mean over the run's frames of the thread's CPU
// time, so that a kind replayed from step 0 shows its whole cost.
//
// Counters: stills_ms and clips_ms, the mean frame; x_stills, their ratio. The label says how
// the kind runs between moving pictures: "steps on" or "replays".
//
// Run pinned to one core: taskset -c 3 bench_moments.
#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "bench/kind_cases.h"
#include "platform/kit/moment_runs.h"
#include "platform/rtl/random.h"
#include "tests/support/test_host.h"

namespace {

using bench::Case;
using bench::Stage;
using bench::ThreadMilliseconds;

constexpr int32_t kFrames = 60, kDuration = 2000;
constexpr uint32_t kSeed = 12345;

std::vector<int32_t> StepTimes() {
  std::vector<int32_t> elapsed;
  for (int32_t k = 0; k <= kFrames; ++k) elapsed.push_back(k * kDuration / kFrames);
  return elapsed;
}

// The mean frame of a classic run between the stills.
double StillsMilliseconds(const Case& kind, TDXAsset* asset, TDXMovie* movie, const Stage& s) {
  rtl::SetRandSeed(kSeed);
  const std::unique_ptr<TDXTransition> transition = kind.transition(asset);
  transition->SetMovie(movie);
  testhost::Picture stage = s.from, source = s.to;
  const TRect rect{0, 0, s.width, s.height};
  const double start = ThreadMilliseconds();
  transition->BeginTransition(stage.Surface(), s.width, s.height, rect);
  for (const int32_t elapsed : StepTimes()) {
    transition->StepTransition(source.Surface(), stage.Surface(), rect, elapsed, kDuration);
    benchmark::DoNotOptimize(stage.pixels.data());
  }
  transition->EndTransition();
  return (ThreadMilliseconds() - start) / (kFrames + 1);
}

// The mean frame of a forward play between moving pictures; `steps_on` tells the way.
double ClipsMilliseconds(const Case& kind, TDXAsset* asset, TDXMovie* movie, const Stage& s,
                         bool& steps_on) {
  kit::TMomentRuns runs(*kind.transition_class, asset, movie, kSeed);
  testhost::Picture stage(s.width, s.height);
  const TRect rect{0, 0, s.width, s.height};
  const std::vector<int32_t> elapsed = StepTimes();
  // Every frame's pair differs from every other's (one pixel is enough to tell them apart).
  testhost::Picture old_picture = s.from, new_picture = s.to;
  double total = 0;
  for (uint32_t k = 0; k < elapsed.size(); ++k) {
    old_picture.pixels[0] = new_picture.pixels[0] = k;
    const double start = ThreadMilliseconds();
    runs.FrameAt(old_picture.Surface(), new_picture.Surface(), stage.Surface(), rect,
                 elapsed.data(), k + 1, kDuration);
    total += ThreadMilliseconds() - start;
    benchmark::DoNotOptimize(stage.pixels.data());
  }
  const double ms = total / double(elapsed.size());
  const std::unique_ptr<TDXTransition> probe = kind.transition(asset);
  probe->SetMovie(movie);
  probe->BeginTransition(old_picture.Surface(), s.width, s.height, rect);
  steps_on = probe->StepsWithMoments();
  return ms;
}

void RunKind(benchmark::State& state, const Case& kind, int32_t width) {
  const Stage& s = bench::StageOf(width);
  testhost::FakeMovie movie;
  movie.AddBitmap(1, 1, "drop", bench::Drop());
  const std::unique_ptr<TDXAsset> asset = kind.asset();
  double stills = 0, clips = 0;
  bool steps_on = false;
  for (auto _ : state) {
    stills = StillsMilliseconds(kind, asset.get(), &movie, s);
    clips = ClipsMilliseconds(kind, asset.get(), &movie, s, steps_on);
    state.SetIterationTime(clips / 1000);
  }
  state.SetLabel(steps_on ? "steps on" : "replays");
  state.counters["stills_ms"] = stills;
  state.counters["clips_ms"] = clips;
  state.counters["x_stills"] = clips / stills;
}

void RegisterAll() {
  bench::RegisterEveryKind(RunKind);
}

}  // namespace

int main(int argc, char** argv) {
  return bench::RunKindBenchmarks(argc, argv, RegisterAll);
}
