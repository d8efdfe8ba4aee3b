// What a seek costs in a video editor: a mixer asked for the last frame of a 2 s run at 30 fps
// (frame 59) right after its first frame replays the 60 steps a straight run takes, at 1080p.
// Each iteration asks for frame 0 (a new run: reset, begin, the first step) and then frame 59,
// with the mixer's `threads` parameter at 1, 2, 4 and 8 (wall time: the work is spread).
#include <benchmark/benchmark.h>
#include <dlfcn.h>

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

void BM_ReplayToTheLastFrame(benchmark::State& state) {
  const Kind& kind = kKinds[state.range(0)];
  const std::string path = std::string(MERVO_FREI0R_DIR) + "/mervo_" + kind.effect + ".so";
  void* handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
  if (!handle) {
    state.SkipWithError(dlerror());
    return;
  }
  auto construct = Symbol<f0r_instance_t (*)(unsigned, unsigned)>(handle, "f0r_construct");
  auto destruct = Symbol<void (*)(f0r_instance_t)>(handle, "f0r_destruct");
  auto set = Symbol<void (*)(f0r_instance_t, f0r_param_t, int)>(handle, "f0r_set_param_value");
  auto update2 = Symbol<void (*)(f0r_instance_t, double, const uint32_t*, const uint32_t*,
                                 const uint32_t*, uint32_t*)>(handle, "f0r_update2");
  const int threads_index = ParameterIndex(handle, "threads");
  if (threads_index < 0) {
    state.SkipWithError("the mixer has no threads parameter");
    return;
  }
  f0r_instance_t mixer = construct(kWidth, kHeight);
  const char* kind_text = kind.kind;
  set(mixer, &kind_text, ParameterIndex(handle, "kind"));
  const std::string threads = std::to_string(state.range(1));
  const char* threads_text = threads.c_str();
  set(mixer, &threads_text, threads_index);
  std::vector<uint32_t> old_frame(size_t(kWidth) * kHeight), new_frame(old_frame.size());
  for (size_t i = 0; i < old_frame.size(); ++i) {
    old_frame[i] = 0xFF000000u | uint32_t(i * 2654435761u & 0xFFFFFFu);
    new_frame[i] = 0xFF000000u | uint32_t(i * 40503u & 0xFFFFFFu);
  }
  std::vector<uint32_t> out(old_frame.size());
  for (auto _ : state) {
    update2(mixer, 0.0, old_frame.data(), new_frame.data(), nullptr, out.data());
    update2(mixer, 59 / 30.0, old_frame.data(), new_frame.data(), nullptr, out.data());
    benchmark::DoNotOptimize(out.data());
  }
  state.SetLabel(std::string(kind.effect) + " \"" + kind.kind + "\", 60 steps at 1920 x 1080, " +
                 threads + (threads == "1" ? " thread" : " threads"));
  destruct(mixer);
}
BENCHMARK(BM_ReplayToTheLastFrame)
    ->ArgsProduct({benchmark::CreateDenseRange(0, int(std::size(kKinds)) - 1, 1), {1, 2, 4, 8}})
    ->ArgNames({"kind", "threads"})
    ->Unit(benchmark::kMillisecond)
    ->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
