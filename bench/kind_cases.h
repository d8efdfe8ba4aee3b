// What the kind benchmarks share: the stages at 1920 x 1080 and 4096 x 2160, a memcpy of one
// frame to compare with, the cast drop, and every kind of every effect as a case to run.
#pragma once

#include <benchmark/benchmark.h>

#include <cmath>
#include <cstring>
#include <functional>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "bench/bench_timing.h"
#include "earth/earth_asset.h"
#include "earth/earth_module.h"
#include "earth/earth_transition.h"
#include "fire/fire_asset.h"
#include "fire/fire_module.h"
#include "fire/fire_transition.h"
#include "platform/kit/resources.h"
#include "platform/rtl/random.h"
#include "resources/resource_table.h"
#include "tests/support/allocation_counter.h"
#include "tests/support/test_host.h"
#include "water/water_asset.h"
#include "water/water_module.h"
#include "water/water_transition.h"
#include "wind/wind_asset.h"
#include "wind/wind_module.h"
#include "wind/wind_transition.h"

namespace bench {

// Two pictures to go between.
struct Stage {
  int32_t width, height;
  testhost::Picture from, to;
};

inline const Stage& StageOf(int32_t width) {
  static const Stage hd{1920, 1080, testhost::Pattern(1920, 1080, 1),
                        testhost::Pattern(1920, 1080, 2)};
  static const Stage uhd{4096, 2160, testhost::Pattern(4096, 2160, 1),
                         testhost::Pattern(4096, 2160, 2)};
  return width == 1920 ? hd : uhd;
}

inline double MemcpyMilliseconds(const Stage& stage) {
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
inline testhost::Picture Drop() {
  return testhost::MakePicture(64, 64, [](int32_t x, int32_t y) {
    const double d = std::hypot(x - 31.5, y - 31.5) / 32;
    const uint32_t alpha = d >= 1 ? 0 : uint32_t((1 - d) * 255);
    return alpha << 24 | 0x80A0FFu;
  });
}

// One case: an asset set up for one kind, its transition, and the transition's class.
struct Case {
  std::function<std::unique_ptr<TDXAsset>()> asset;
  std::function<std::unique_ptr<TDXTransition>(TDXAsset*)> transition;
  const TDXClass* transition_class;
};

template <class Asset, class Transition>
Case KindCase(const TDXClass& transition_class, std::function<void(Asset&)> set) {
  return {[set] {
            auto asset = std::make_unique<Asset>();
            asset->InitAsset();
            asset->CastMemberName = "drop";
            set(*asset);
            return std::unique_ptr<TDXAsset>(std::move(asset));
          },
          [](TDXAsset* asset) { return std::make_unique<Transition>(asset); }, &transition_class};
}

template <class Asset, class Transition>
void ForEachKind(const std::string& effect, const TDXClass& transition_class,
                 const std::vector<std::string>& kinds,
                 const std::function<void(const std::string&, const Case&)>& add) {
  for (size_t k = 0; k < kinds.size(); ++k) {
    const int32_t mode = int32_t(k);
    add(effect + "/" + kinds[k],
        KindCase<Asset, Transition>(transition_class, [mode](Asset& a) { a.Mode = mode; }));
  }
}

template <size_t N>
std::vector<std::string> Captions(const char* const (&captions)[N]) {
  return {std::begin(captions), std::end(captions)};
}

// Every kind, then Earth's kinds at 50 x 50 pieces with outlines.
inline void ForEveryKind(const std::function<void(const std::string&, const Case&)>& add) {
  ForEachKind<TMervoWater, TMervoWaterTransition>("Water", kMervoWaterTransitionClass,
                                                  Captions(kWaterKindCaptions), add);
  ForEachKind<TMervoFire, TMervoFireTransition>("Fire", kMervoFireTransitionClass,
                                                Captions(kFireKindCaptions), add);
  ForEachKind<TMervoWind, TMervoWindTransition>("Wind", kMervoWindTransitionClass,
                                                TMervoWind::ModeCaptions(), add);
  ForEachKind<TMervoEarth, TMervoEarthTransition>("Earth", kMervoEarthTransitionClass,
                                                  Captions(kEarthKindCaptions), add);
  for (size_t k = 0; k < std::size(kEarthKindCaptions); ++k) {
    const int32_t mode = int32_t(k);
    add(std::string("Earth/") + kEarthKindCaptions[k] + " 50x50 border",
        KindCase<TMervoEarth, TMervoEarthTransition>(kMervoEarthTransitionClass,
                                                     [mode](TMervoEarth& a) {
                                                       a.Mode = mode;
                                                       a.SizeX = a.SizeY = 50;
                                                       a.DrawBorder = true;
                                                     }));
  }
}

// Every kind at both sizes, run once each by `run` in manual time.
inline void RegisterEveryKind(void (*run)(benchmark::State&, const Case&, int32_t width)) {
  ForEveryKind([run](const std::string& name, const Case& kind) {
    for (const int32_t width : {1920, 4096}) {
      const std::string size = width == 1920 ? "1920x1080" : "4096x2160";
      benchmark::RegisterBenchmark(
          (size + "/" + name).c_str(),
          [run, kind, width](benchmark::State& state) { run(state, kind, width); })
          ->Iterations(1)
          ->UseManualTime()
          ->Unit(benchmark::kMillisecond);
    }
  });
}

// One run of a kind between a stage's two pictures: 60 frames spread over 2000 ms through the
// frame driver, each step (RenderFrame and the copy to the stage) timed with `clock` in
// milliseconds; also the heap allocations of the steps after the first (which may warm up
// storage that later steps reuse).
struct TimedRun {
  std::vector<double> step_ms;
  int64_t allocations = 0;
};
constexpr int32_t kRunFrames = 60;

inline TimedRun TimeSteps(const Case& kind, TDXAsset* asset, const Stage& s, double (*clock)()) {
  constexpr int32_t kDuration = 2000;
  testhost::FakeMovie movie;
  movie.AddBitmap(1, 1, "drop", Drop());
  const TRect rect{0, 0, s.width, s.height};
  rtl::SetRandSeed(12345);
  const std::unique_ptr<TDXTransition> transition = kind.transition(asset);
  transition->SetMovie(&movie);
  testhost::Picture stage = s.from, source = s.to;
  transition->BeginTransition(stage.Surface(), s.width, s.height, rect);
  transition->StepTransition(source.Surface(), stage.Surface(), rect, 0, kDuration);
  TimedRun run;
  run.step_ms.reserve(kRunFrames);
  for (int32_t k = 1; k <= kRunFrames; ++k) {
    const int32_t elapsed = k * kDuration / kRunFrames;
    const int64_t before = testhost::AllocationCount();
    const double start = clock();
    transition->StepTransition(source.Surface(), stage.Surface(), rect, elapsed, kDuration);
    run.step_ms.push_back(clock() - start);
    if (k > 1) run.allocations += testhost::AllocationCount() - before;
    benchmark::DoNotOptimize(stage.pixels.data());
  }
  transition->EndTransition();
  return run;
}

// The main of a kind benchmark: the plug-in's resources in place, `register_all`'s cases, run
// as the command line says.
inline int RunKindBenchmarks(int argc, char** argv, void (*register_all)()) {
  size_t count = 0;
  const TResourceEntry* entries = MervoResourceTable(&count);
  SetResourceTable(entries, count);
  register_all();
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}

}  // namespace bench
