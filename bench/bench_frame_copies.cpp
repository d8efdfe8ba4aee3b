// What the kit's whole-frame copies cost at 4096 x 2160: the plain block copy on this thread
// beside the banded one on 1, 2, 4 and 8 of the engine's threads (wall time).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "platform/graphics/surface.h"
#include "platform/kit/frame_copies.h"
#include "platform/rtl/parallel.h"

namespace {

constexpr int32_t kWidth = 4096, kHeight = 2160;

struct Frames {
  std::vector<uint32_t> from = std::vector<uint32_t>(size_t(kWidth) * kHeight, 0x123456u);
  std::vector<uint32_t> to = std::vector<uint32_t>(size_t(kWidth) * kHeight);
  TSurface Of(std::vector<uint32_t>& pixels) {
    return {reinterpret_cast<uint8_t*>(pixels.data()), kWidth, kHeight, kWidth * 4};
  }
};

void BM_PlainBitBlt(benchmark::State& state) {
  Frames f;
  for (auto _ : state) {
    BitBlt(f.Of(f.to), 0, 0, kWidth, kHeight, f.Of(f.from), 0, 0);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_PlainBitBlt)->Unit(benchmark::kMillisecond)->UseRealTime();

void BM_BandedBitBlt(benchmark::State& state) {
  Frames f;
  rtl::SetThreadCount(int32_t(state.range(0)));
  for (auto _ : state) {
    kit::BandedBitBlt(f.Of(f.to), 0, 0, kWidth, kHeight, f.Of(f.from), 0, 0);
    benchmark::ClobberMemory();
  }
  rtl::SetThreadCount(1);
}
BENCHMARK(BM_BandedBitBlt)
    ->ArgName("threads")
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

}  // namespace

BENCHMARK_MAIN();
