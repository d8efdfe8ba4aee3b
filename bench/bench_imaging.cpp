// Whole-frame compositing at 1920 x 1080, beside a plain memcpy of the same frame.
#include <benchmark/benchmark.h>

#include <cstring>

#include "imaging/bmp.h"
#include "platform/graphics/canvas.h"
#include "tests/support/test_host.h"

namespace {

// Times single bitmap operations, one benchmark each, on pictures that are built once and shared
// by them all. A benchmark fetches the shared set before its loop, so building the pictures stays
// out of the measured time. The results land in one destination bitmap that is not restored
// between iterations, so a run starts from whatever the previous one left there.
constexpr int kW = 1920, kH = 1080;

struct Frames {
  TBitmap a, b, dest, texture, alpha_drop;
  Frames() {
    testhost::ToBitmap(testhost::Pattern(kW, kH, 1), a);
    testhost::ToBitmap(testhost::Pattern(kW, kH, 2), b);
    testhost::ToBitmap(testhost::Pattern(kW, kH, 3), dest);
    testhost::ToBitmap(testhost::Pattern(64, 64, 4), texture);
    // A frame-sized source whose fourth bytes vary, for DrawAlpha.
    testhost::ToBitmap(
        testhost::MakePicture(
            kW, kH,
            [](int x, int y) { return uint32_t((x * 7 + y * 3) & 0xFF) << 24 | 0x804020u; }),
        alpha_drop);
  }
};

// The static local is built on the first call; later calls return the same bitmaps.
Frames& F() {
  static Frames frames;
  return frames;
}

void BM_Memcpy(benchmark::State& state) {
  auto& f = F();
  for (auto _ : state) {
    // One copy of 1920 * 1080 * 4 = 8,294,400 bytes from row 0 relies on the rows lying back to
    // back in memory.
    std::memcpy(f.dest.ScanLine(0), f.a.ScanLine(0), size_t(kW) * kH * 4);
    // Makes the compiler treat the copied bytes as read, so it cannot drop the copy.
    benchmark::ClobberMemory();
  }
}

void BM_CrossFade(benchmark::State& state) {
  auto& f = F();
  for (auto _ : state) bmp::CrossFade(f.a, 0, 0, 100, f.b, f.dest);
}

void BM_CrossFadeTextured(benchmark::State& state) {
  auto& f = F();
  for (auto _ : state) bmp::CrossFadeTextured(f.a, 0, 0, 40, 100, f.texture, f.b, f.dest, 3, 5);
}

void BM_FadeByTexture(benchmark::State& state) {
  auto& f = F();
  for (auto _ : state) bmp::FadeByTexture(f.a, 0, 0, 100, f.texture, f.b, f.dest, 3, 5);
}

void BM_DrawAlpha(benchmark::State& state) {
  auto& f = F();
  for (auto _ : state) bmp::DrawAlpha(f.alpha_drop, 0, 0, f.dest);
}

void BM_Ripple95(benchmark::State& state) {
  auto& f = F();
  for (auto _ : state) bmp::Ripple(f.b, {500, 300, 594, 394}, f.a, 128, 25, 25, f.dest);
}

void BM_CanvasDraw(benchmark::State& state) {
  auto& f = F();
  for (auto _ : state) f.dest.Canvas().Draw(0, 0, f.a);
}

void BM_CanvasDrawClippedToDiscs(benchmark::State& state) {
  auto& f = F();
  TRegion discs, one;
  // Each ellipse is 300 wide and starts 170 after the last, so neighbours overlap by 130; the
  // tenth spans 1630 to 1930, past the right edge at 1920.
  for (int i = 0; i < 10; ++i) {
    one.SetEllipse(100 + i * 170, 200, 400 + i * 170, 700);
    discs.Unite(one);
  }
  for (auto _ : state) {
    f.dest.Canvas().SelectClipRegion(&discs);
    f.dest.Canvas().Draw(0, 0, f.a);
    // Clears the clip inside the loop, since the other benchmarks draw into this same bitmap.
    f.dest.Canvas().SelectClipRegion(nullptr);
  }
}

BENCHMARK(BM_Memcpy)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossFade)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CrossFadeTextured)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_FadeByTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_DrawAlpha)->Unit(benchmark::kMillisecond);
// In microseconds because the rectangle's edges are only 94 apart each way.
BENCHMARK(BM_Ripple95)->Unit(benchmark::kMicrosecond);
BENCHMARK(BM_CanvasDraw)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CanvasDrawClippedToDiscs)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
