// What a seek costs in a video editor: a mixer asked for the last frame of a 2 s run at 30 fps
// (frame 59) right after its first frame replays the 60 steps a straight run takes, at 1080p.
// Each iteration asks for frame 0 (a new run: reset, begin, the first step) and then frame 59,
// with the mixer's `threads` parameter at 1, 2, 4 and 8 (wall time: the work is spread). Beside
// it, the same mixers playing forward.
#include <benchmark/benchmark.h>
#include <dlfcn.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <string>
#include <vector>

extern "C" {
#include <frei0r.h>
}

namespace {

constexpr unsigned kWidth = 1920;
constexpr unsigned kHeight = 1080;

struct Kind {
  const char* effect;
  const char* kind;
};
// Fire, Wind and Earth, whose kinds need no cast picture; Wind "Explosion" costs the most.
constexpr Kind kKinds[] = {
    {"fire", "Burning Page"}, {"fire", "Real Fire"}, {"wind", "Explosion"}, {"earth", "Puzzle"}};

template <class Fn>
Fn Symbol(void* handle, const char* name) {
  return reinterpret_cast<Fn>(dlsym(handle, name));
}

// The index of the mixer's parameter called `name`, or -1.
int ParameterIndex(void* handle, const char* name) {
  auto plugin_info = Symbol<void (*)(f0r_plugin_info_t*)>(handle, "f0r_get_plugin_info");
  auto param_info = Symbol<void (*)(f0r_param_info_t*, int)>(handle, "f0r_get_param_info");
  f0r_plugin_info_t info{};
  plugin_info(&info);
  for (int i = 0; i < info.num_params; ++i) {
    f0r_param_info_t param{};
    param_info(&param, i);
    if (param.name && std::string(param.name) == name) return i;
  }
  return -1;
}

// A mixer of one kind at 1920 x 1080 with its threads parameter set, and two frames to mix.
class MixerUnderTest {
 public:
  MixerUnderTest(const Kind& kind, int64_t threads) : threads_(std::to_string(threads)) {
    const std::string path = std::string(MERVO_FREI0R_DIR) + "/mervo_" + kind.effect + ".so";
    handle_ = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle_) {
      error_ = dlerror();
      return;
    }
    const int threads_index = ParameterIndex(handle_, "threads");
    if (threads_index < 0) {
      error_ = "the mixer has no threads parameter";
      return;
    }
    destruct_ = Symbol<void (*)(f0r_instance_t)>(handle_, "f0r_destruct");
    update2_ = Symbol<Update2>(handle_, "f0r_update2");
    auto construct = Symbol<f0r_instance_t (*)(unsigned, unsigned)>(handle_, "f0r_construct");
    auto set = Symbol<void (*)(f0r_instance_t, f0r_param_t, int)>(handle_, "f0r_set_param_value");
    mixer_ = construct(kWidth, kHeight);
    const char* kind_text = kind.kind;
    set(mixer_, &kind_text, ParameterIndex(handle_, "kind"));
    const char* threads_text = threads_.c_str();
    set(mixer_, &threads_text, threads_index);
    old_frame_.resize(size_t(kWidth) * kHeight);
    new_frame_.resize(old_frame_.size());
    out_.resize(old_frame_.size());
    for (size_t i = 0; i < old_frame_.size(); ++i) {
      old_frame_[i] = 0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFFu);
      new_frame_[i] = 0xFF000000u | uint32_t(i * 40503u & 0xFFFFFFu);
    }
    label_ = std::string(kind.effect) + " \"" + kind.kind + "\", 60 steps at 1920 x 1080, " +
             threads_ + (threads_ == "1" ? " thread" : " threads");
  }
  ~MixerUnderTest() {
    if (mixer_) destruct_(mixer_);
  }
  MixerUnderTest(const MixerUnderTest&) = delete;
  MixerUnderTest& operator=(const MixerUnderTest&) = delete;

  const std::string& error() const { return error_; }
  const std::string& label() const { return label_; }
  void FrameAt(int frame) {
    update2_(mixer_, frame / 30.0, old_frame_.data(), new_frame_.data(), nullptr, out_.data());
    benchmark::DoNotOptimize(out_.data());
  }

 private:
  using Update2 = void (*)(f0r_instance_t, double, const uint32_t*, const uint32_t*,
                           const uint32_t*, uint32_t*);
  std::string threads_, error_, label_;
  void* handle_ = nullptr;
  f0r_instance_t mixer_ = nullptr;
  void (*destruct_)(f0r_instance_t) = nullptr;
  Update2 update2_ = nullptr;
  std::vector<uint32_t> old_frame_, new_frame_, out_;
};

void BM_ReplayToTheLastFrame(benchmark::State& state) {
  MixerUnderTest mixer(kKinds[state.range(0)], state.range(1));
  if (!mixer.error().empty()) {
    state.SkipWithError(mixer.error().c_str());
    return;
  }
  for (auto _ : state) {
    mixer.FrameAt(0);
    mixer.FrameAt(59);
  }
  state.SetLabel(mixer.label());
}

// Playing forward, the way an editor's preview asks: frames 0 to 59 in order, one step each.
// Counter ms_per_frame: one call's wall time (the median run's), the mixer's own copies of the
// frames included.
void BM_PlayForward(benchmark::State& state) {
  MixerUnderTest mixer(kKinds[state.range(0)], state.range(1));
  if (!mixer.error().empty()) {
    state.SkipWithError(mixer.error().c_str());
    return;
  }
  std::vector<double> ms;
  for (auto _ : state) {
    const auto start = std::chrono::steady_clock::now();
    for (int frame = 0; frame < 60; ++frame) mixer.FrameAt(frame);
    ms.push_back(std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start)
                     .count() /
                 60);
  }
  std::sort(ms.begin(), ms.end());
  state.counters["ms_per_frame"] = ms[ms.size() / 2];
  state.SetLabel(mixer.label());
}

void ForEachKindAndThreadCount(benchmark::internal::Benchmark* b) {
  b->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(kKinds)) - 1, 1), {1, 2, 4, 8}})
      ->ArgNames({"kind", "threads"})
      ->Unit(benchmark::kMillisecond)
      ->Iterations(3);
}
BENCHMARK(BM_ReplayToTheLastFrame)->Apply(ForEachKindAndThreadCount);
BENCHMARK(BM_PlayForward)->Apply(ForEachKindAndThreadCount);

}  // namespace

BENCHMARK_MAIN();
