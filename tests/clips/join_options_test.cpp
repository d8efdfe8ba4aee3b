// join and render as a video person uses them: a transition per junction, trims, the stage's
// size, exact frame rates, the encoder's settings, the sound's channels, easing and clean
// failure. The clips carry their frame number in every pixel's red; the probe plug-in's
// transition shows the source of each step in column 0 and the elapsed time the engine was told
// in the bottom row's pixel 1, so every frame says what the host did.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>
#include <sstream>

#include "host/lib/child_process.h"
#include "host/lib/image_files.h"
#include "tests/clips/clip_files.h"
#include "tests/host/program_runner.h"

namespace host::testing {
namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kATag = 10, kBTag = 120, kCTag = 200;

// The elapsed time the probe's step was told, from the frame it left.
int32_t Told(const Picture& frame) {
  return int32_t(frame.At(1, kHeight - 1) & 0xFFFFFFu);
}

int Lines(const std::string& text) {
  return int(std::count(text.begin(), text.end(), '\n'));
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

std::string FileText(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// CSS's cubic-bezier(x1, y1, x2, y2) at x, worked out here by halving the parameter's range
// (the program solves with Newton's method): the y of the curve's point whose x is x.
double CssCurve(double x1, double y1, double x2, double y2, double x) {
  const auto at = [](double a, double b, double t) {
    return 3 * (1 - t) * (1 - t) * t * a + 3 * (1 - t) * t * t * b + t * t * t;
  };
  double low = 0, high = 1;
  for (int i = 0; i < 100; ++i) {
    const double t = (low + high) / 2;
    (at(x1, x2, t) < x ? low : high) = t;
  }
  return at(y1, y2, (low + high) / 2);
}

class JoinOptionsTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    // Three 2 s clips at 30 fps with mono tones.
    MakeClip(Path("a.mkv"), kWidth, kHeight, 30, 60, kATag, 440);
    MakeClip(Path("b.mkv"), kWidth, kHeight, 30, 60, kBTag, 550);
    MakeClip(Path("c.mkv"), kWidth, kHeight, 30, 60, kCTag, 660);
    WritePicture("p.png", Pattern(kWidth, kHeight, 1));
    WritePicture("q.png", Pattern(kWidth, kHeight, 2));
  }

  RunResult Probe(std::vector<std::string> args) {
    args.insert(args.begin(), {"--plugins", PROBE_PLUGIN_DIR, "--quiet"});
    return RunMervo(args);
  }

  std::vector<Picture> Frames(const std::string& folder) { return ReadFrames(Path(folder)); }

  // Refused with one line holding `message`, and nothing left in the scratch folder but what
  // was there before.
  void ExpectRefused(const std::vector<std::string>& args, const std::string& message) {
    const std::vector<std::string> before = List();
    const RunResult run = Probe(args);
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(Lines(run.err), 1) << run.err;
    EXPECT_TRUE(Contains(run.err, message)) << "wanted \"" << message << "\" in " << run.err;
    EXPECT_EQ(List(), before);
  }
};

TEST_F(JoinOptionsTest, EachJunctionTakesItsOwnTransitionOverTheCommonOptions) {
  // The first junction takes --duration 500, the second its own duration=300: 60 + 60 + 60
  // frames less the 15 and 9 the transitions share.
  const RunResult run = Probe({"join", Path("a.mkv"), Path("b.mkv"), Path("c.mkv"), "--duration",
                               "500", "--transition", "ClipProbeAsset", "--transition",
                               "ClipProbeAsset,duration=300", "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Picture> frames = Frames("out");
  ASSERT_EQ(frames.size(), size_t(180 - 15 - 9));
  // a alone 0-44, the first transition 45-59 (steps at k * 1000 div 30), b alone 60-95, the
  // second 96-104, c alone after.
  for (int k = 0; k < 15; ++k) {
    EXPECT_EQ(Told(frames[size_t(45 + k)]), k * 1000 / 30) << k;
    EXPECT_EQ(RedAt(frames[size_t(45 + k)], 0, 0), k);  // b playing under it
  }
  for (int k = 0; k < 9; ++k) {
    EXPECT_EQ(Told(frames[size_t(96 + k)]), k * 1000 / 30) << k;
    EXPECT_EQ(GreenOf(frames[size_t(96 + k)].At(0, 0)), uint32_t(kCTag));
    EXPECT_EQ(GreenOf(frames[size_t(96 + k)].At(kWidth - 1, 0)), uint32_t(kBTag));
  }
  EXPECT_EQ(RedAt(frames.back(), 0, 0), 59);

  // One --transition serves every junction; another count is refused.
  ExpectRefused({"join", Path("a.mkv"), Path("b.mkv"), Path("c.mkv"), Path("p.png"), "--transition",
                 "ClipProbeAsset", "--transition", "ClipProbeAsset", "-o", Path("x.mp4")},
                "join has 3 junctions between 4 items but 2 --transition options");
}

TEST_F(JoinOptionsTest, TrimsPlayTheGivenTimesOfAClip) {
  // a from 0.5 s to 1.5 s (frames 15 to 44), b's first second; a 300 ms transition between.
  for (const char* a : {"a.mkv#t=0.5,1.5", "a.mkv#t=npt:0:00.5,00:00:01.500"}) {
    SCOPED_TRACE(a);
    std::filesystem::remove_all(Path("out"));
    const RunResult run = Probe({"join", Path(a), Path("b.mkv#t=,1"), "--transition",
                                 "ClipProbeAsset", "--duration", "300", "-o", Path("out/")});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::vector<Picture> frames = Frames("out");
    ASSERT_EQ(frames.size(), size_t(30 + 30 - 9));
    for (int i = 0; i < 21; ++i) EXPECT_EQ(RedAt(frames[size_t(i)], 0, 0), 15 + i) << i;
    for (int i = 21; i < 30; ++i) {
      EXPECT_EQ(RedAt(frames[size_t(i)], kWidth - 1, 0), 15 + i) << i;  // a plays on, to 44
      EXPECT_EQ(RedAt(frames[size_t(i)], 0, 0), i - 21) << i;           // b from its start
    }
    EXPECT_EQ(RedAt(frames.back(), kWidth - 1, 0), 29);  // b's last frame of its second
  }

  // A file whose own name holds "#t=" is that file.
  std::filesystem::copy_file(Path("a.mkv"), Path("odd#t=1.mkv"));
  const RunResult odd =
      Probe({"join", Path("odd#t=1.mkv"), Path("p.png"), "--transition", "ClipProbeAsset",
             "--duration", "0", "--still", "0", "-o", Path("odd/")});
  ASSERT_EQ(odd.status, 0) << odd.err;
  const std::vector<Picture> frames = Frames("odd");
  ASSERT_EQ(frames.size(), 60u);
  EXPECT_EQ(RedAt(frames[0], 0, 0), 0);
}

TEST_F(JoinOptionsTest, RenderTakesTrimsForItsEnds) {
  // FROM plays the last 100 ms before its out-point (0.9 s to 1 s: frames 27 to 30), TO from
  // its in-point (0.5 s: frame 15).
  const RunResult run = Probe({"render", "ClipProbeAsset", Path("a.mkv#t=0.2,1"),
                               Path("b.mkv#t=0.5"), "--duration", "100", "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Picture> steps = Frames("out");
  ASSERT_EQ(steps.size(), 4u);  // 0, 33, 66, 100
  for (size_t k = 0; k < steps.size(); ++k) {
    EXPECT_EQ(RedAt(steps[k], kWidth - 1, 0), 27 + int(k));
    EXPECT_EQ(RedAt(steps[k], 0, 0), 15 + int(k));
  }
  ExpectRefused({"render", "ClipProbeAsset", Path("a.mkv#t=1"), Path("b.mkv"), "--from-time", "100",
                 "-o", Path("x/")},
                "FROM: " + Path("a.mkv#t=1") + " is trimmed and --from-time is given");
}

TEST_F(JoinOptionsTest, ItemsAreNamedAsTheyWereTyped) {
  struct Case {
    std::vector<std::string> items;
    std::string message;
  } cases[] = {
      {{"a.mkv", "gone.mkv"}, "item 2 (" + Path("gone.mkv") + "): cannot read"},
      {{"a.mkv", "p.png#t=1"},
       "item 2 (" + Path("p.png#t=1") + "): " + Path("p.png") +
           " is a picture, which has no time to trim"},
      {{"a.mkv#t=2,1", "b.mkv"},
       "item 1 (" + Path("a.mkv#t=2,1") + "): " + Path("a.mkv#t=2,1") +
           ": the end 1 is not after the start 2"},
      {{"a.mkv#t=soon", "b.mkv"}, "\"soon\" is not a time"},
      {{"a.mkv#t=5", "b.mkv"},
       "item 1 (" + Path("a.mkv#t=5") + "): " + Path("a.mkv") +
           " is 2000 ms long: the in-point 5000 ms is past its end"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = {"join"};
    for (const std::string& item : c.items) args.push_back(Path(item));
    for (const char* out : {"x.mp4", "x/"}) {
      std::vector<std::string> with_out = args;
      with_out.insert(with_out.end(), {"--transition", "ClipProbeAsset", "-o", Path(out)});
      ExpectRefused(with_out, c.message);
    }
  }
  // A transition's settings are named by the junction and the text given.
  ExpectRefused({"join", Path("a.mkv"), Path("b.mkv"), "--transition", "ClipProbeAsset,speed=3",
                 "-o", Path("x.mp4")},
                "transition 1 (ClipProbeAsset,speed=3): \"ClipProbeAsset,speed=3\": speed is not "
                "a setting; the settings are kind, direction,");
  ExpectRefused({"join", Path("a.mkv"), Path("b.mkv"), "--transition",
                 "ClipProbeAsset,easing=bounce", "-o", Path("x.mp4")},
                "transition 1 (ClipProbeAsset,easing=bounce): easing \"bounce\" is not linear, "
                "ease, ease-in, ease-out, ease-in-out or cubic-bezier(x1,y1,x2,y2)");
}

TEST_F(JoinOptionsTest, TheStageTakesTheGivenSize) {
  const RunResult run =
      Probe({"join", Path("a.mkv#t=,0.2"), Path("p.png"), "--transition", "ClipProbeAsset",
             "--duration", "0", "--still", "100", "--stage", "32x40", "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Picture> frames = Frames("out");
  ASSERT_EQ(frames.size(), 6u + 3u);
  for (const Picture& frame : frames) {
    EXPECT_EQ(frame.width, 32);
    EXPECT_EQ(frame.height, 40);
  }
  // 64 x 48 fitted into 32 x 40: 32 x 24 between bars of 8 rows.
  EXPECT_EQ(frames[0].At(16, 2) & 0xFFFFFF, 0u);
  EXPECT_EQ(GreenOf(frames[0].At(16, 20)), uint32_t(kATag));

  const RunResult render = Probe({"render", "ClipProbeAsset", Path("p.png"), Path("q.png"),
                                  "--duration", "0", "--stage", "20x10", "-o", Path("r/")});
  ASSERT_EQ(render.status, 0) << render.err;
  EXPECT_EQ(Frames("r").at(0).width, 20);
  EXPECT_EQ(Frames("r").at(0).height, 10);
  ExpectRefused({"join", Path("a.mkv"), Path("b.mkv"), "--transition", "ClipProbeAsset", "--stage",
                 "1920x", "-o", Path("x.mp4")},
                "--stage \"1920x\" is not of the form WxH");
}

TEST_F(JoinOptionsTest, FrameRatesAreWrittenExactly) {
  for (const char* rate : {"30000/1001", "29.97"}) {
    SCOPED_TRACE(rate);
    const RunResult run = Probe({"join", Path("a.mkv"), Path("b.mkv"), "--transition",
                                 "ClipProbeAsset", "--fps", rate, "-o", Path("j.mp4")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(StreamEntry(Path("j.mp4"), "video", "r_frame_rate"), "30000/1001");
    // A 30 fps clip of 2 s at 29.97: its 60th frame starts at 2002 ms, past its end, but the
    // 60 frames it plays start before it: no last frame holds.
    EXPECT_FALSE(Contains(run.err, "last frame holds")) << run.err;
  }
  const RunResult y4m = Probe({"render", "ClipProbeAsset", Path("p.png"), Path("q.png"),
                               "--duration", "100", "--fps", "30000/1001", "-o", Path("r.y4m")});
  ASSERT_EQ(y4m.status, 0) << y4m.err;
  EXPECT_TRUE(Contains(FileText(Path("r.y4m")).substr(0, 80), " F30000:1001 ")) << y4m.err;
  // Frame k starts at k * 1001 / 30 ms: steps at 0, 33, 66 and the duration.
  const RunResult steps = Probe({"render", "ClipProbeAsset", Path("p.png"), Path("q.png"),
                                 "--duration", "100", "--fps", "30000/1001", "-o", Path("s/")});
  ASSERT_EQ(steps.status, 0) << steps.err;
  const std::vector<Picture> frames = Frames("s");
  ASSERT_EQ(frames.size(), 4u);
  const int32_t expected[] = {0, 33, 66, 100};
  for (size_t k = 0; k < 4; ++k) EXPECT_EQ(Told(frames[k]), expected[k]) << k;

  ExpectRefused({"render", "ClipProbeAsset", Path("p.png"), Path("q.png"), "--fps", "30/0", "-o",
                 Path("x.mp4")},
                "--fps \"30/0\" is not a frame rate");
}

TEST_F(JoinOptionsTest, CrfAndPresetReachTheEncoder) {
  const auto render = [&](const std::string& out, std::vector<std::string> more) {
    std::vector<std::string> args = {"render",      "ClipProbeAsset", Path("p.png"),
                                     Path("q.png"), "--duration",     "300",
                                     "-o",          Path(out)};
    args.insert(args.end(), more.begin(), more.end());
    const RunResult run = Probe(args);
    EXPECT_EQ(run.status, 0) << run.err;
  };
  // x264 writes its settings into the stream.
  render("default.mp4", {});
  render("fast.mkv", {"--crf", "30", "--preset", "ultrafast"});
  const std::string plain = FileText(Path("default.mp4")), fast = FileText(Path("fast.mkv"));
  EXPECT_TRUE(Contains(plain, "crf=18.0"));
  EXPECT_TRUE(Contains(plain, "subme=6"));  // "fast"
  EXPECT_TRUE(Contains(fast, "crf=30.0"));
  EXPECT_TRUE(Contains(fast, "subme=0"));  // "ultrafast"
  // VP9: a higher crf gives a smaller file of the same noisy pictures.
  render("fine.webm", {"--crf", "4", "--preset", "veryfast"});
  render("coarse.webm", {"--crf", "63", "--preset", "veryfast"});
  EXPECT_GT(std::filesystem::file_size(Path("fine.webm")),
            std::filesystem::file_size(Path("coarse.webm")));

  const std::vector<std::string> base = {"render", "ClipProbeAsset", Path("p.png"), Path("q.png"),
                                         "-o"};
  struct Case {
    std::string out;
    std::vector<std::string> options;
    std::string message;
  } cases[] = {
      {"x.gif", {"--crf", "20"}, "--crf sets the video encoder of .mp4, .mkv and .webm files"},
      {"x/", {"--preset", "slow"}, "--preset sets the video encoder"},
      {"x.mp4", {"--crf", "52"}, "--crf 52 is out of range for x264: 0 to 51"},
      {"x.webm", {"--crf", "64"}, "--crf 64 is out of range for VP9 (.webm): 0 to 63"},
      {"x.mp4", {"--preset", "quick"}, "--preset \"quick\" is not one of x264's: ultrafast,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    std::vector<std::string> args = base;
    args.push_back(Path(c.out));
    args.insert(args.end(), c.options.begin(), c.options.end());
    ExpectRefused(args, c.message);
  }
}

TEST_F(JoinOptionsTest, SoundKeepsTheClipsChannelLayout) {
  ASSERT_TRUE(Ffmpeg(
      {"-i", Path("b.mkv"), "-ac", "2", "-c:v", "copy", "-c:a", "pcm_s16le", Path("stereo.mkv")}));
  struct Case {
    std::vector<std::string> items;
    std::string out;
    std::string channels, layout;
  } cases[] = {
      {{"a.mkv", "b.mkv"}, "mono.mp4", "1", "mono"},
      {{"a.mkv", "b.mkv"}, "mono.webm", "1", "mono"},
      {{"a.mkv", "stereo.mkv"}, "mixed.mp4", "2", "stereo"},
      {{"p.png", "stereo.mkv"}, "still.mkv", "2", "stereo"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.out);
    const RunResult run = Probe({"join", Path(c.items[0]), Path(c.items[1]), "--transition",
                                 "ClipProbeAsset", "--duration", "500", "-o", Path(c.out)});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(StreamEntry(Path(c.out), "audio", "channels"), c.channels);
    EXPECT_EQ(StreamEntry(Path(c.out), "audio", "channel_layout"), c.layout);
  }
  // The mono tone keeps its loudness.
  const double alone = Rms(ReadSound(Path("a.mkv")), 0.2, 0.8);
  EXPECT_NEAR(Rms(ReadSound(Path("mono.mp4")), 0.2, 0.8), alone, 0.05 * alone);
}

TEST_F(JoinOptionsTest, EasingMapsTheTimeTheEngineSeesAndTheClipKeepsItsPace) {
  // Steps every 100 ms of a 1000 ms run; TO (30 fps) plays its frame 3k at step k.
  const auto render = [&](const std::string& out, const std::string& easing) {
    std::vector<std::string> args = {"render",     "ClipProbeAsset", Path("p.png"), Path("b.mkv"),
                                     "--duration", "1000",           "--fps",       "10",
                                     "-o",         Path(out + "/")};
    if (!easing.empty()) args.insert(args.end(), {"--easing", easing});
    const RunResult run = Probe(args);
    EXPECT_EQ(run.status, 0) << run.err;
    return Frames(out);
  };
  struct Curve {
    std::string text;
    double x1, y1, x2, y2;
  } curves[] = {
      {"ease", 0.25, 0.1, 0.25, 1},
      {"ease-in", 0.42, 0, 1, 1},
      {"ease-out", 0, 0, 0.58, 1},
      {"ease-in-out", 0.42, 0, 0.58, 1},
      {"cubic-bezier(0.42, 0, 0.58, 1)", 0.42, 0, 0.58, 1},
      {"CUBIC-BEZIER(.1,.7,1,.1)", 0.1, 0.7, 1, 0.1},
  };
  for (const Curve& curve : curves) {
    SCOPED_TRACE(curve.text);
    const std::vector<Picture> frames = render("eased", curve.text);
    ASSERT_EQ(frames.size(), 11u);
    for (int k = 0; k <= 10; ++k) {
      const double y = CssCurve(curve.x1, curve.y1, curve.x2, curve.y2, k / 10.0);
      const int32_t expected = k == 10 ? 1000 : int32_t(std::lround(1000 * y));
      EXPECT_EQ(Told(frames[size_t(k)]), expected) << k;
      EXPECT_EQ(RedAt(frames[size_t(k)], 0, 0), 3 * k) << k;
    }
    std::filesystem::remove_all(Path("eased"));
  }
  // linear is no easing at all; a curve that overshoots stays within the run.
  const std::vector<Picture> plain = render("plain", "");
  const std::vector<Picture> linear = render("linear", "linear");
  for (int k = 0; k <= 10; ++k) {
    EXPECT_EQ(Told(plain[size_t(k)]), 100 * k);
    EXPECT_EQ(plain[size_t(k)].pixels, linear[size_t(k)].pixels);
  }
  const std::vector<Picture> wild = render("wild", "cubic-bezier(0.5,-1,0.5,2)");
  EXPECT_EQ(Told(wild[0]), 0);
  EXPECT_EQ(Told(wild[1]), 0);    // below 0: held at the start
  EXPECT_EQ(Told(wild[9]), 999);  // past the end: held before it
  EXPECT_EQ(Told(wild[10]), 1000);
  ExpectRefused({"render", "ClipProbeAsset", Path("p.png"), Path("q.png"), "--easing",
                 "cubic-bezier(1.5,0,0.5,1)", "-o", Path("x/")},
                "--easing \"cubic-bezier(1.5,0,0.5,1)\" is not linear");
}

TEST_F(JoinOptionsTest, TheSavedMovieKeepsTrimsRateAndEasingAndPlaysTheSame) {
  const RunResult run = Probe({"join", Path("a.mkv#t=0.5,1.5"), Path("b.mkv"), "--transition",
                               "ClipProbeAsset,easing=ease-in,duration=400", "--fps", "30000/1001",
                               "--save-movie", Path("m.json"), "-o", Path("joined/")});
  ASSERT_EQ(run.status, 0) << run.err;
  std::ifstream in(Path("m.json"));
  const nlohmann::ordered_json movie = nlohmann::ordered_json::parse(in);
  EXPECT_EQ(movie["fps"], "30000/1001");
  EXPECT_EQ(movie["score"][0]["clip"], "a.mkv");
  EXPECT_EQ(movie["score"][0]["in"], 500);
  EXPECT_EQ(movie["score"][0]["duration"], 1000);
  EXPECT_EQ(movie["score"][1]["transition"]["easing"], "ease-in");
  EXPECT_EQ(movie["score"][1]["transition"]["duration"], 400);
  EXPECT_FALSE(movie["score"][2].contains("in"));

  const RunResult play = Probe({"play", Path("m.json"), "-o", Path("played/")});
  ASSERT_EQ(play.status, 0) << play.err;
  const std::vector<Picture> joined = Frames("joined"), played = Frames("played");
  ASSERT_EQ(joined.size(), played.size());
  for (size_t i = 0; i < joined.size(); ++i) EXPECT_EQ(joined[i].pixels, played[i].pixels) << i;
  // The transition's frames were eased: its second step is told less than its time.
  const size_t start = 30 - 12;  // a's 30 frames at 29.97, the last 12 under the transition
  EXPECT_EQ(Told(joined[start]), 0);
  EXPECT_LT(Told(joined[start + 6]), 200);  // 200 ms in, ease-in is well behind
}

TEST_F(JoinOptionsTest, AFailedTransitionLeavesNothingBehind) {
  for (const char* out : {"j.mp4", "j/", "j.y4m"}) {
    SCOPED_TRACE(out);
    ExpectRefused({"join", Path("a.mkv"), Path("b.mkv"), "--transition", "FailingProbeAsset",
                   "--save-movie", Path("m.json"), "-o", Path(out)},
                  "transition 1 (FailingProbeAsset): FailingProbeAsset failed at step 2 (elapsed "
                  "66): ");
    ExpectRefused({"render", "FailingProbeAsset", Path("p.png"), Path("q.png"), "-o", Path(out)},
                  "FailingProbeAsset failed at step 2 (elapsed 66): ");
  }
}

// A folder holding a stand-in for `program` that runs `script` (sh) before it runs the real one
// with the same arguments; `script` sees the real program as $REAL.
std::string StandIn(const std::string& folder, const std::string& program,
                    const std::string& script) {
  std::filesystem::create_directories(folder);
  const std::string path = folder + "/" + program;
  std::ofstream(path) << "#!/bin/sh\nREAL='" << FindProgram(program) << "'\n" << script;
  std::filesystem::permissions(path, std::filesystem::perms::owner_all);
  return folder;
}

std::string WithPath(const std::string& folder) {
  const char* path = std::getenv("PATH");
  return folder + ":" + (path ? path : "/usr/bin:/bin");
}

TEST_F(JoinOptionsTest, EachClipIsProbedOnceWithTheOthersRunningAtTheSameTime) {
  // Each probe waits (up to 20 s) until all three have started: probes run one after another
  // would show an end before the last start. The saved movie names its clips from its own
  // folder ("../a.mkv"), which are still the files probed once.
  const std::string log = Path("probes.log");
  const std::string bin = StandIn(Path("bin"), "ffprobe",
                                  "echo start >> '" + log +
                                      "'\n"
                                      "i=0; while [ $(grep -c start '" +
                                      log +
                                      "') -lt 3 ] && [ $i -lt 200 ]; do\n"
                                      "  sleep 0.1; i=$((i + 1)); done\n"
                                      "\"$REAL\" \"$@\"; status=$?\necho end >> '" +
                                      log + "'\nexit $status\n");
  std::filesystem::create_directories(Path("sub"));
  RunOptions options;
  options.env = {{"PATH", WithPath(bin)}};
  const RunResult run = RunMervo({"--plugins", PROBE_PLUGIN_DIR, "--quiet", "join", Path("a.mkv"),
                                  Path("b.mkv"), Path("c.mkv"), "--transition", "ClipProbeAsset",
                                  "--save-movie", Path("sub/m.json"), "-o", Path("out.mp4")},
                                 options);
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(FileText(log), "start\nstart\nstart\nend\nend\nend\n");
}

TEST_F(JoinOptionsTest, AnEncoderThatStopsAtOnceFailsTheJoinAndLeavesNothingBehind) {
  // The spliced video's encoder is the ffmpeg that reads mervo's frames on its standard input;
  // it stops before it reads any, as ffmpeg does with an option it does not know.
  const std::string bin = StandIn(Path("bin"), "ffmpeg",
                                  "case \" $* \" in *' pipe:0 '*)\n"
                                  "  echo 'Unrecognized option of this ffmpeg' >&2; exit 1;; esac\n"
                                  "exec \"$REAL\" \"$@\"\n");
  const std::vector<std::string> before = List();
  RunOptions options;
  options.env = {{"PATH", WithPath(bin)}};
  const RunResult run =
      RunMervo({"--plugins", PROBE_PLUGIN_DIR, "--quiet", "join", Path("a.mkv"), Path("b.mkv"),
                "--transition", "ClipProbeAsset", "-o", Path("out.mp4")},
               options);
  EXPECT_EQ(run.status, 1);
  EXPECT_EQ(run.err, "mervo: ffmpeg could not write " + Path("out.mp4") +
                         ": Unrecognized option of this ffmpeg\n");
  EXPECT_EQ(List(), before);
}

}  // namespace
}  // namespace host::testing
