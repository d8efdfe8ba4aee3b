// The mixers driven as a frei0r host drives them, in process: the plug-in files loaded with
// dlopen and their f0r_* functions called directly.
#include <dlfcn.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

extern "C" {
#include <frei0r.h>
}

namespace {

constexpr unsigned kWidth = 64;
constexpr unsigned kHeight = 48;
constexpr size_t kPixels = size_t(kWidth) * kHeight;

using Frame = std::vector<uint32_t>;

// One plug-in file and its entry points.
struct MixerFile {
  explicit MixerFile(const std::string& effect) {
    const std::string path = std::string(MERVO_FREI0R_DIR) + "/mervo_" + effect + ".so";
    handle = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!handle) ADD_FAILURE() << dlerror();
    construct = reinterpret_cast<decltype(construct)>(dlsym(handle, "f0r_construct"));
    destruct = reinterpret_cast<decltype(destruct)>(dlsym(handle, "f0r_destruct"));
    set = reinterpret_cast<decltype(set)>(dlsym(handle, "f0r_set_param_value"));
    info = reinterpret_cast<decltype(info)>(dlsym(handle, "f0r_get_plugin_info"));
    param_info = reinterpret_cast<decltype(param_info)>(dlsym(handle, "f0r_get_param_info"));
    update2 = reinterpret_cast<decltype(update2)>(dlsym(handle, "f0r_update2"));
  }
  void* handle;
  f0r_instance_t (*construct)(unsigned, unsigned);
  void (*destruct)(f0r_instance_t);
  void (*set)(f0r_instance_t, f0r_param_t, int);
  void (*info)(f0r_plugin_info_t*);
  void (*param_info)(f0r_param_info_t*, int);
  void (*update2)(f0r_instance_t, double, const uint32_t*, const uint32_t*, const uint32_t*,
                  uint32_t*);
};

MixerFile& File(const std::string& effect) {
  static std::map<std::string, MixerFile> files;
  return files.try_emplace(effect, effect).first->second;
}

// Frames of the host: BGRA with alpha 255, a pattern per picture so that every pixel counts.
Frame Pattern(uint32_t salt) {
  Frame frame(kPixels);
  for (size_t i = 0; i < kPixels; ++i) {
    frame[i] = 0xFF000000u | uint32_t((i * 2654435761u + salt * 40503u) & 0xFFFFFFu);
  }
  return frame;
}
const Frame kOld = Pattern(1);
const Frame kNew = Pattern(2);

// An instance with its parameters set by name.
class Instance {
 public:
  Instance(const std::string& effect, std::vector<std::pair<std::string, std::string>> params,
           unsigned width = kWidth, unsigned height = kHeight)
      : file_(File(effect)), instance_(file_.construct(width, height)) {
    for (const auto& [name, value] : params) Set(name, value);
  }
  ~Instance() { file_.destruct(instance_); }

  void Set(const std::string& name, const std::string& value) {
    f0r_plugin_info_t plugin{};
    file_.info(&plugin);
    for (int i = 0; i < plugin.num_params; ++i) {
      f0r_param_info_t param{};
      file_.param_info(&param, i);
      if (param.name != name) continue;
      if (param.type == F0R_PARAM_STRING) {
        const char* text = value.c_str();
        file_.set(instance_, &text, i);
      } else {
        double number = std::stod(value);
        file_.set(instance_, &number, i);
      }
      return;
    }
    ADD_FAILURE() << "no parameter " << name;
  }

  Frame At(double time, const Frame& old_frame = kOld, const Frame& new_frame = kNew) {
    Frame out(old_frame.size(), 0);
    file_.update2(instance_, time, old_frame.data(), new_frame.data(), nullptr, out.data());
    return out;
  }
  Frame AtFrame(int n) { return At(n / 30.0); }
  void Raw(double time, const uint32_t* old_frame, const uint32_t* new_frame, uint32_t* out) {
    file_.update2(instance_, time, old_frame, new_frame, nullptr, out);
  }

 private:
  MixerFile& file_;
  f0r_instance_t instance_;
};

TEST(Frei0rMixer, DescribesItselfAsABgraMixer) {
  for (const char* effect : {"water", "fire", "wind", "earth"}) {
    f0r_plugin_info_t info{};
    File(effect).info(&info);
    EXPECT_EQ(std::string(info.name), std::string("mervo_") + effect);
    EXPECT_EQ(info.plugin_type, F0R_PLUGIN_TYPE_MIXER2);
    EXPECT_EQ(info.color_model, F0R_COLOR_MODEL_BGRA8888);
    EXPECT_EQ(info.num_params, 19);
  }
}

TEST(Frei0rMixer, RunsFromTheOldPictureToTheNewOneWithOpaqueFrames) {
  Instance fire("fire", {{"kind", "Burning Page"}, {"start", "1"}});
  EXPECT_EQ(fire.At(0.5), kOld);  // before the run begins
  EXPECT_EQ(fire.At(1.0), kOld);  // its first step only takes the pictures
  const Frame middle = fire.At(2.0);
  EXPECT_NE(middle, kOld);
  EXPECT_NE(middle, kNew);
  for (const uint32_t pixel : middle) ASSERT_EQ(pixel >> 24, 0xFFu);
  EXPECT_EQ(fire.At(3.0), kNew);  // at the duration: the stage after the end
  EXPECT_EQ(fire.At(9.0), kNew);
}

TEST(Frei0rMixer, AJumpOrAStepBackGivesTheFrameOfAStraightRun) {
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
      cases = {{"fire", {{"kind", "Real Fire"}}},
               {"wind", {{"kind", "Sand"}}},
               {"earth", {{"kind", "Puzzle"}, {"pieces", "4x3"}}}};
  for (const auto& [effect, params] : cases) {
    SCOPED_TRACE(effect);
    std::vector<Frame> straight;
    {
      Instance run(effect, params);
      for (int n = 0; n < 40; ++n) straight.push_back(run.AtFrame(n));
    }
    Instance seeking(effect, params);
    EXPECT_EQ(seeking.AtFrame(30), straight[30]);  // the first request lands mid-run
    EXPECT_EQ(seeking.AtFrame(12), straight[12]);  // back
    EXPECT_EQ(seeking.AtFrame(13), straight[13]);  // the next frame
    EXPECT_EQ(seeking.AtFrame(13), straight[13]);  // the same frame again
    EXPECT_EQ(seeking.AtFrame(39), straight[39]);  // forward
  }
}

TEST(Frei0rMixer, AutoLearnsTheStepFromTheCalls) {
  // A 25 fps host, and one that moves the progress over a 41-frame composition: a replay steps
  // where the calls did once two of them told the step.
  const std::vector<std::pair<std::string, std::string>> by_time = {{"kind", "Real Fire"},
                                                                    {"fps", "auto"}};
  const std::vector<std::pair<std::string, std::string>> by_progress = {
      {"kind", "Sand"}, {"fps", "auto"}, {"use_progress", "1"}};
  for (const bool progress : {false, true}) {
    SCOPED_TRACE(progress ? "progress" : "time");
    const auto& params = progress ? by_progress : by_time;
    const auto effect = progress ? "wind" : "fire";
    const auto ask = [&](Instance& mixer, int n) {
      if (progress) mixer.Set("progress", std::to_string(n / 40.0));
      return mixer.At(n / 25.0);
    };
    std::vector<Frame> straight;
    Instance run(effect, params);
    for (int n = 0; n < 30; ++n) straight.push_back(ask(run, n));
    Instance seeking(effect, params);
    ask(seeking, 0);
    ask(seeking, 1);
    EXPECT_EQ(ask(seeking, 27), straight[27]);
    EXPECT_EQ(ask(seeking, 6), straight[6]);
  }
}

TEST(Frei0rMixer, InstancesTakingTurnsGiveTheFramesOfEachAlone) {
  // Both draw from the plug-in's one generator; each run keeps to its own seed.
  const std::vector<std::pair<std::string, std::string>> fire_params = {{"kind", "Real Fire"}};
  const std::vector<std::pair<std::string, std::string>> wind_params = {{"kind", "Sand"},
                                                                        {"seed", "777"}};
  std::vector<Frame> fire_alone, wind_alone;
  {
    Instance fire("fire", fire_params);
    Instance wind("wind", wind_params);
    for (int n = 0; n < 12; ++n) fire_alone.push_back(fire.AtFrame(n));
    for (int n = 0; n < 12; ++n) wind_alone.push_back(wind.AtFrame(n));
  }
  Instance fire("fire", fire_params);
  Instance wind("wind", wind_params);
  for (int n = 0; n < 12; ++n) {
    EXPECT_EQ(fire.AtFrame(n), fire_alone[size_t(n)]) << n;
    EXPECT_EQ(wind.AtFrame(n), wind_alone[size_t(n)]) << n;
  }
}

TEST(Frei0rMixer, BetweenMovingClipsEachFrameIsTheStillsFrameOfItsMoment) {
  // Both inputs change at every frame. Frame n is what a run between frame n's two pictures,
  // held still from the start, shows at frame n; asked forward, backward or repeated.
  const std::vector<std::pair<std::string, std::vector<std::pair<std::string, std::string>>>>
      cases = {{"water", {{"kind", "Circles"}}},
               {"wind", {{"kind", "Push"}}},
               {"earth", {{"kind", "BreakDown"}}}};
  constexpr int kFrames = 14;
  // Each moment's frames stay where they are, as a host's buffers do for one frame.
  std::vector<Frame> olds, news;
  for (int n = 0; n < kFrames; ++n) {
    olds.push_back(Pattern(10 + n));
    news.push_back(Pattern(50 + n));
  }
  for (const auto& [effect, params] : cases) {
    SCOPED_TRACE(effect);
    std::vector<Frame> expected;
    for (int n = 0; n < kFrames; ++n) {
      Instance stills(effect, params);
      for (int m = 0; m < n; ++m) stills.At(m / 30.0, olds[size_t(n)], news[size_t(n)]);
      expected.push_back(stills.At(n / 30.0, olds[size_t(n)], news[size_t(n)]));
    }
    Instance forward(effect, params), backward(effect, params);
    for (int n = 0; n < kFrames; ++n) {
      EXPECT_EQ(forward.At(n / 30.0, olds[size_t(n)], news[size_t(n)]), expected[size_t(n)]) << n;
    }
    for (int n = kFrames - 1; n >= 0; n -= 3) {
      for (int again = 0; again < 2; ++again) {
        EXPECT_EQ(backward.At(n / 30.0, olds[size_t(n)], news[size_t(n)]), expected[size_t(n)])
            << n;
      }
    }
  }
}

TEST(Frei0rMixer, ProgressStandsForTheTimeWhenAsked) {
  Instance by_time("wind", {{"kind", "Explosion"}});
  const Frame at_one_second = by_time.At(1.0);
  Instance by_progress("wind", {{"kind", "Explosion"}, {"use_progress", "1"}, {"progress", "0.5"}});
  EXPECT_EQ(by_progress.At(123.0), at_one_second);
}

TEST(Frei0rMixer, BadParametersShowTheIncomingFrame) {
  const struct {
    const char* effect;
    const char* name;
    const char* value;
  } cases[] = {
      {"water", "kind", "Snow"},
      {"water", "kind", "7"},
      {"water", "cast", "/nonexistent/drop.png"},
      {"water", "size", "3"},  // Water has no size
      {"wind", "size", "x"},
      {"wind", "size", "100000"},
      {"wind", "direction", "Upwards"},
      {"earth", "pieces", "0x0"},
      {"earth", "pieces", "eight"},
      {"earth", "border", "2"},
      {"earth", "deformation", "-99999"},
      {"fire", "start_color", "red"},
      {"wind", "threads", "0"},
      {"wind", "threads", "many"},
      {"fire", "settings", "not base64!"},
      {"fire", "settings", "AAAA"},  // base64, but not a settings stream
      {"fire", "duration", "-5"},
      {"fire", "seed", "-1"},
      {"fire", "seed", "86400000"},
      {"fire", "start", "soon"},
      {"fire", "fps", "0"},
      {"fire", "fps", "fast"},
      {"water", "easing", "bounce"},
      {"water", "easing", "cubic-bezier(2,0,1,1)"},
      {"water", "member", "nosuch"},  // Water's first kind draws with a picture the cast lacks
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::string(c.effect) + " " + c.name + "=" + c.value);
    Instance mixer(c.effect, {{c.name, c.value}});
    EXPECT_EQ(mixer.At(0.5), kNew);
    EXPECT_EQ(mixer.At(0.6), kNew);  // still running, still the incoming frame
    mixer.Set(c.name, "");           // good again (the parameter's own default)
    if (std::string(c.name) == "seed" || std::string(c.name) == "start") mixer.Set(c.name, "0");
    if (std::string(c.name) == "fps") mixer.Set(c.name, "30");
    if (std::string(c.name) == "threads") mixer.Set(c.name, "auto");
    EXPECT_NE(mixer.At(0.5), kNew);
  }
}

TEST(Frei0rMixer, EasingMapsTheRunsTimeAndKeepsItsEnds) {
  for (const char* effect : {"wind", "earth"}) {
    SCOPED_TRACE(effect);
    Instance linear(effect, {});
    Instance same(effect, {{"easing", "cubic-bezier(0,0,1,1)"}});  // the identity, as a curve
    Instance eased(effect, {{"easing", "ease-in"}});
    EXPECT_EQ(eased.At(0.0), kOld);
    bool differs = false;
    for (const double time : {0.4, 1.0, 1.6, 1.9}) {
      const Frame frame = linear.At(time);
      EXPECT_EQ(same.At(time), frame) << time;
      differs = differs || eased.At(time) != frame;
    }
    EXPECT_TRUE(differs);
    EXPECT_EQ(eased.At(2.0), kNew);
  }
}

TEST(Frei0rMixer, KindsThatDrawWithAPictureGetABuiltInOne) {
  for (const auto& [effect, kind] : {std::pair{"water", "Reflect"}, std::pair{"water", "blur"},
                                     std::pair{"earth", "Break"}, std::pair{"water", "Rain"}}) {
    SCOPED_TRACE(std::string(effect) + " " + kind);
    Instance mixer(effect, {{"kind", kind}});
    const Frame middle = mixer.At(1.2);
    EXPECT_NE(middle, kNew);  // a failed run shows the incoming frame
    EXPECT_NE(middle, kOld);
  }
}

TEST(Frei0rMixer, RefusesTheBandsOfASlicedFrame) {
  // A host that cuts a 64 x 48 frame into four bands of 64 x 12 calls one instance four times
  // at one time, each band a whole number of bands further on in memory. The first band to
  // arrive cannot tell; every later one, and every band of later frames, shows the incoming
  // picture rather than a transition drawn on a part of the frame.
  constexpr unsigned kBand = kHeight / 4;
  constexpr size_t kBandPixels = size_t(kWidth) * kBand;
  for (int frame = 0; frame < 2; ++frame) {
    Instance mixer("earth", {{"kind", "Puzzle"}}, kWidth, kBand);
    Frame out(kPixels, 0);
    for (const size_t band : {2, 0, 3, 1}) {
      const size_t at = band * kBandPixels;
      mixer.Raw(0.5 + frame, kOld.data() + at, kNew.data() + at, out.data() + at);
      if (frame == 0 && band == 2) continue;
      EXPECT_TRUE(std::equal(out.begin() + long(at), out.begin() + long(at + kBandPixels),
                             kNew.begin() + long(at)))
          << "frame " << frame << " band " << band;
    }
  }
}

TEST(Frei0rMixer, FramesAreTheSameOnAnyNumberOfThreadsWhateverTheEditorsAlpha) {
  // Large enough that the mixer's own copies of the frames and the plug-in's are cut into
  // bands. The second run's outgoing frames carry an alpha that varies from pixel to pixel,
  // which must reach no pixel of the transition: its frames are the first run's.
  constexpr unsigned kWide = 1283, kTall = 721;
  const size_t pixels = size_t(kWide) * kTall;
  Frame old_frame(pixels), new_frame(pixels), see_through(pixels);
  for (size_t i = 0; i < pixels; ++i) {
    old_frame[i] = 0xFF000000u | uint32_t((i * 2654435761u) & 0xFFFFFFu);
    new_frame[i] = 0xFF000000u | uint32_t((i * 40503u + 17u) & 0xFFFFFFu);
    see_through[i] = (old_frame[i] & 0xFFFFFFu) | uint32_t(i * 7 % 256) << 24;
  }
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"water", "Rain"}, {"fire", "Real Fire"}, {"wind", "Explosion"}, {"earth", "Puzzle"}};
  const int frames[] = {0, 7, 30, 59, 61};  // 61 is past the end of the 2 s run
  for (const auto& [effect, kind] : cases) {
    SCOPED_TRACE(effect + " " + kind);
    std::vector<Frame> one_thread;
    {
      Instance mixer(effect, {{"kind", kind}, {"threads", "1"}}, kWide, kTall);
      for (const int n : frames) one_thread.push_back(mixer.At(n / 30.0, old_frame, new_frame));
    }
    EXPECT_EQ(one_thread.front(), old_frame);  // the first step shows the outgoing frame
    EXPECT_EQ(one_thread.back(), new_frame);   // after the end, the incoming one
    Instance mixer(effect, {{"kind", kind}, {"threads", "7"}}, kWide, kTall);
    for (size_t i = 0; i < std::size(frames); ++i) {
      EXPECT_TRUE(mixer.At(frames[i] / 30.0, see_through, new_frame) == one_thread[i])
          << "frame " << frames[i];
    }
  }
}

}  // namespace
