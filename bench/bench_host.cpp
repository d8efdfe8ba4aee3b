// What the host pays to write one frame, at 1920 x 1080 and 4096 x 2160, beside a memcpy of the
// frame measured in the same run:
//   y4m            the y4m sink's WriteFrame into a file on /dev/shm (or the temporary folder);
//   y4m to /dev/null  the same without the file system's share (our own work);
//   pipe           what a frame costs on our side of the pipe to ffmpeg in each pixel format
//                  (conversion and write(2) into a pipe that a thread drains): bgr0 is the
//                  stage's own layout, written as it is;
//   png_frame      one frame compressed and written, on this thread;
//   png_pool/N     frames a second through the PNG folder sink with N compressing threads
//                  (wall time: this one is not pinned to one core).
// Times are the median over the iterations, in the thread's CPU time except for the pool.
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <string>
#include <thread>
#include <vector>

#include "bench/bench_timing.h"
#include "host/lib/frame_sink.h"
#include "host/lib/image_files.h"
#include "host/lib/y4m_sink.h"
#include "tests/support/test_host.h"

namespace {

using bench::Median;
using bench::ThreadMilliseconds;

const host::Picture& StageOf(int32_t width) {
  auto make = [](int32_t w, int32_t h) {
    host::Picture p(w, h);
    p.pixels = testhost::Pattern(w, h, 1).pixels;
    return p;
  };
  static const host::Picture hd = make(1920, 1080), uhd = make(4096, 2160);
  return width == 1920 ? hd : uhd;
}

std::filesystem::path Scratch() {
  const std::filesystem::path shm = "/dev/shm";
  const std::filesystem::path base =
      std::filesystem::is_directory(shm) ? shm : std::filesystem::temp_directory_path();
  return base / ("mervo-bench-" + std::to_string(getpid()));
}

// Times `frame` once per iteration and reports its median beside a memcpy of the stage.
template <class Frame>
void Report(benchmark::State& state, const host::Picture& stage, Frame frame) {
  std::vector<uint32_t> copy(stage.pixels.size());
  std::vector<double> memcpy_ms, ms;
  for (auto _ : state) {
    double start = ThreadMilliseconds();
    std::memcpy(copy.data(), stage.pixels.data(), copy.size() * 4);
    benchmark::ClobberMemory();
    memcpy_ms.push_back(ThreadMilliseconds() - start);
    start = ThreadMilliseconds();
    frame();
    ms.push_back(ThreadMilliseconds() - start);
    state.SetIterationTime(ms.back() / 1000);
  }
  state.counters["median_ms"] = Median(ms);
  state.counters["memcpy_ms"] = Median(memcpy_ms);
  state.counters["x_memcpy"] = Median(ms) / Median(memcpy_ms);
}

// Into a file, and into /dev/null, which takes the bytes without copying them: our own share.
void BM_Y4m(benchmark::State& state) {
  const host::Picture& stage = StageOf(int32_t(state.range(0)));
  const bool to_file = state.range(1) != 0;
  std::filesystem::create_directories(Scratch());
  {
    auto sink = host::OpenY4m(to_file ? (Scratch() / "bench.y4m").string() : "/dev/null",
                              host::SinkOptions{stage.width, stage.height, 30, true});
    Report(state, stage, [&] { sink->WriteFrame(stage); });
  }
  std::filesystem::remove_all(Scratch());
  state.SetLabel(to_file ? "file" : "/dev/null");
}

// A pipe whose other end a thread of its own drains, as ffmpeg would.
class DrainedPipe {
 public:
  DrainedPipe() {
    if (pipe(fds_) != 0) std::abort();
    reader_ = std::thread([fd = fds_[0]] {
      std::vector<char> buffer(size_t(1) << 20);
      while (read(fd, buffer.data(), buffer.size()) > 0) {
      }
    });
  }
  ~DrainedPipe() {
    close(fds_[1]);
    reader_.join();
    close(fds_[0]);
  }
  void Send(const void* data, size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
      const ssize_t n = write(fds_[1], bytes, size);
      if (n <= 0) std::abort();
      bytes += n;
      size -= size_t(n);
    }
  }

 private:
  int fds_[2];
  std::thread reader_;
};

// The pixel formats ffmpeg could take from us, each as our side would write it.
enum PipeFormat { kRgb24, kBgr0, kYuv444p };

void BM_Pipe(benchmark::State& state) {
  const host::Picture& stage = StageOf(int32_t(state.range(0)));
  DrainedPipe pipe;
  const size_t w = size_t(stage.width), h = size_t(stage.height);
  std::vector<uint8_t> buffer(w * h * 3);
  auto send = [&pipe](const void* data, size_t size) { pipe.Send(data, size); };
  switch (PipeFormat(state.range(1))) {
    case kRgb24:
      Report(state, stage, [&] {
        for (size_t y = 0; y < h; ++y) {
          const uint32_t* in = stage.Row(int32_t(y));
          uint8_t* out = buffer.data() + y * w * 3;
          for (size_t x = 0; x < w; ++x) {
            out[3 * x + 0] = uint8_t(host::RedOf(in[x]));
            out[3 * x + 1] = uint8_t(host::GreenOf(in[x]));
            out[3 * x + 2] = uint8_t(host::BlueOf(in[x]));
          }
        }
        send(buffer.data(), w * h * 3);
      });
      break;
    case kBgr0:
      Report(state, stage, [&] { send(stage.pixels.data(), w * h * 4); });
      break;
    case kYuv444p:
      Report(state, stage, [&] {
        uint8_t* luma = buffer.data();
        for (size_t y = 0; y < h; ++y) {
          host::y4m::ConvertRow(stage.Row(int32_t(y)), int32_t(w), luma + y * w,
                                luma + w * h + y * w, luma + 2 * w * h + y * w);
        }
        send(buffer.data(), w * h * 3);
      });
      break;
  }
  state.SetLabel(state.range(1) == kRgb24 ? "rgb24" : state.range(1) == kBgr0 ? "bgr0" : "yuv444p");
}

void BM_PngFrame(benchmark::State& state) {
  const host::Picture& stage = StageOf(int32_t(state.range(0)));
  std::filesystem::create_directories(Scratch());
  const std::string path = (Scratch() / "frame.png").string();
  Report(state, stage, [&] { host::WritePng(path, stage, host::kPngFast); });
  std::filesystem::remove_all(Scratch());
}

// Frames a second through the PNG folder sink: 24 frames in a run, wall time.
void BM_PngPool(benchmark::State& state) {
  const host::Picture& stage = StageOf(int32_t(state.range(0)));
  const int32_t threads = int32_t(state.range(1));
  constexpr int kFrames = 24;
  double fps = 0;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    {
      auto sink =
          host::OpenPngFolder(Scratch().string() + "/",
                              host::SinkOptions{stage.width, stage.height, 30, true, threads});
      for (int k = 0; k < kFrames; ++k) sink->WriteFrame(stage);
      sink->Commit();
    }
    const double seconds =
        std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    std::filesystem::remove_all(Scratch());
    fps = kFrames / seconds;
    state.SetIterationTime(seconds / kFrames);
  }
  state.counters["fps"] = fps;
}

void Sizes(benchmark::internal::Benchmark* b) {
  b->ArgName("width")->Arg(1920)->Arg(4096);
}

BENCHMARK(BM_Y4m)
    ->ArgNames({"width", "file"})
    ->ArgsProduct({{1920, 4096}, {1, 0}})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_Pipe)
    ->ArgNames({"width", "format"})
    ->ArgsProduct({{1920, 4096}, {kRgb24, kBgr0, kYuv444p}})
    ->Iterations(30)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngFrame)->Apply(Sizes)->Iterations(5)->UseManualTime()->Unit(benchmark::kMillisecond);
BENCHMARK(BM_PngPool)
    ->ArgNames({"width", "threads"})
    ->ArgsProduct({{1920, 4096}, {1, 2, 4, 8}})
    ->Iterations(1)
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
