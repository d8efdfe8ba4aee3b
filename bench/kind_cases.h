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

}  // namespace bench
