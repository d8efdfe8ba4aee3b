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

#include <algorithm>
#include <cmath>
#include <cstring>
#include <ctime>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "earth/earth_asset.h"
#include "earth/earth_transition.h"
#include "fire/fire_asset.h"
#include "fire/fire_transition.h"
#include "platform/kit/resources.h"
#include "platform/rtl/random.h"
#include "resources/resource_table.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_host.h"
#include "water/water_asset.h"
#include "water/water_transition.h"
#include "wind/wind_asset.h"
#include "wind/wind_transition.h"

namespace {

using bench::Median;
using bench::ThreadMilliseconds;

constexpr int32_t kFrames = 60, kDuration = 2000;

struct Stage {
  int32_t width, height;
  testhost::Picture from, to;
};

const Stage& StageOf(int32_t width) {
  static const Stage hd{1920, 1080, testhost::Pattern(1920, 1080, 1),
                        testhost::Pattern(1920, 1080, 2)};
  static const Stage uhd{4096, 2160, testhost::Pattern(4096, 2160, 1),
                         testhost::Pattern(4096, 2160, 2)};
  return width == 1920 ? hd : uhd;
}

double MemcpyMilliseconds(const Stage& stage) {
  std::vector<uint32_t> copy(stage.from.pixels.size());
  std::vector<double> ms;
  for (int i = 0; i < 20; ++i) {
    const double start = ThreadMilliseconds();
    std::memcpy(copy.data(), stage.from.pixels.data(), copy.size() * 4);
    benchmark::ClobberMemory();
    ms.push_back(ThreadMilliseconds() - start);
  }
  return Median(ms);
}

// A round drop: opaque in the middle, fading to transparent at the rim.
testhost::Picture Drop() {
  return testhost::MakePicture(64, 64, [](int32_t x, int32_t y) {
    const double d = std::hypot(x - 31.5, y - 31.5) / 32;
    const uint32_t alpha = d >= 1 ? 0 : uint32_t((1 - d) * 255);
    return alpha << 24 | 0x80A0FFu;
  });
}

// One case: an asset set up for one kind, and its transition.
struct Case {
  std::function<std::unique_ptr<TDXAsset>()> asset;
  std::function<std::unique_ptr<TDXTransition>(TDXAsset*)> transition;
};

template <class Asset, class Transition>
Case KindCase(std::function<void(Asset&)> set) {
  return {[set] {
            auto asset = std::make_unique<Asset>();
            asset->InitAsset();
            asset->CastMemberName = "drop";
            set(*asset);
            return std::unique_ptr<TDXAsset>(std::move(asset));
          },
          [](TDXAsset* asset) { return std::make_unique<Transition>(asset); }};
}

void RunKind(benchmark::State& state, const Case& kind, int32_t width) {
  const Stage& s = StageOf(width);
  testhost::FakeMovie movie;
  movie.AddBitmap(1, 1, "drop", Drop());
  const std::unique_ptr<TDXAsset> asset = kind.asset();
  const TRect rect{0, 0, s.width, s.height};
  double median = 0, memcpy_ms = 0;
  int64_t allocations = 0;
  for (auto _ : state) {
    memcpy_ms = MemcpyMilliseconds(s);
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

void Register(const std::string& name, const Case& kind) {
  for (const int32_t width : {1920, 4096}) {
    const std::string size = width == 1920 ? "1920x1080" : "4096x2160";
    benchmark::RegisterBenchmark(
        (size + "/" + name).c_str(),
        [kind, width](benchmark::State& state) { RunKind(state, kind, width); })
        ->Iterations(1)
        ->UseManualTime()
        ->Unit(benchmark::kMillisecond);
  }
}

template <class Asset, class Transition>
void RegisterEffect(const std::string& effect, const std::vector<std::string>& kinds) {
  for (size_t k = 0; k < kinds.size(); ++k) {
    const int32_t mode = int32_t(k);
    Register(effect + "/" + kinds[k],
             KindCase<Asset, Transition>([mode](Asset& a) { a.Mode = mode; }));
  }
}

template <size_t N>
std::vector<std::string> Captions(const char* const (&captions)[N]) {
  return {std::begin(captions), std::end(captions)};
}

void RegisterAll() {
  RegisterEffect<TMervoWater, TMervoWaterTransition>("Water", Captions(kWaterKindCaptions));
  RegisterEffect<TMervoFire, TMervoFireTransition>("Fire", Captions(kFireKindCaptions));
  RegisterEffect<TMervoWind, TMervoWindTransition>("Wind", TMervoWind::ModeCaptions());
  RegisterEffect<TMervoEarth, TMervoEarthTransition>("Earth", Captions(kEarthKindCaptions));
  for (size_t k = 0; k < std::size(kEarthKindCaptions); ++k) {
    const int32_t mode = int32_t(k);
    Register(std::string("Earth/") + kEarthKindCaptions[k] + " 50x50 border",
             KindCase<TMervoEarth, TMervoEarthTransition>([mode](TMervoEarth& a) {
               a.Mode = mode;
               a.SizeX = a.SizeY = 50;
               a.DrawBorder = true;
             }));
  }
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
