// join and play into an encoded video: the stretches of the clips that no transition touches are
// spliced inside ffmpeg, and only the frames mervo makes (transitions, pictures) cross to it.
// Encoded losslessly (x264 at --crf 0 keeps every byte of its yuv420p input), so every byte of
// the output can be checked: the clips' own frames come through untouched, on the frame times
// the output's rate gives, and the whole video is the picture a folder of frames shows.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "host/lib/child_process.h"
#include "tests/clips/clip_files.h"
#include "tests/host/program_runner.h"

namespace host::testing {
namespace {

constexpr int kWidth = 64, kHeight = 48, kClipFps = 30, kClipFrames = 60;
constexpr size_t kYuvFrameBytes = size_t(kWidth) * kHeight * 3 / 2;

// A program's standard output, read whole.
std::string OutputOf(const std::string& program, const std::vector<std::string>& args) {
  ChildOptions options;
  options.read_stdout = true;
  ChildProcess child(FindProgram(program), args, options);
  std::string text = child.ReadAll();
  return ExitedCleanly(child.Wait()) ? text : std::string();
}

std::vector<std::string> SplitFrames(const std::string& bytes, size_t frame_bytes) {
  std::vector<std::string> frames;
  for (size_t at = 0; at + frame_bytes <= bytes.size(); at += frame_bytes) {
    frames.push_back(bytes.substr(at, frame_bytes));
  }
  return frames;
}

// Every frame of a video's first video stream as stored (no frame repeated or dropped), in
// yuv420p.
std::vector<std::string> YuvFrames(const std::string& video, size_t frame_bytes) {
  return SplitFrames(
      OutputOf("ffmpeg", {"ffmpeg", "-v", "error", "-i", video, "-map", "0:v:0", "-vsync",
                          "passthrough", "-f", "rawvideo", "-pix_fmt", "yuv420p", "pipe:1"}),
      frame_bytes);
}

// The numbered PNG frames of a folder in yuv420p as a video of piped stage frames gets them:
// 32-bit rows converted by ffmpeg's scale filter (PNGs read as full-range pictures, which the
// stage's rows are not said to be).
std::vector<std::string> FramesPathYuv(const std::string& folder, size_t frame_bytes) {
  return SplitFrames(OutputOf("ffmpeg", {"ffmpeg", "-v", "error", "-i", folder + "/%04d.png", "-vf",
                                         "format=bgr0,setparams=range=tv," + ThreadedScaleFilter() +
                                             ",format=yuv420p",
                                         "-f", "rawvideo", "pipe:1"}),
                     frame_bytes);
}

// The times ffprobe gives the video's frames, in seconds.
std::vector<double> FrameTimes(const std::string& video) {
  const std::string text =
      OutputOf("ffprobe", {"ffprobe", "-v", "error", "-select_streams", "v:0", "-show_entries",
                           "frame=pts_time", "-of", "csv=p=0", video});
  std::vector<double> times;
  size_t at = 0;
  while (at < text.size()) {
    const size_t end = text.find('\n', at);
    const std::string line = text.substr(at, end == std::string::npos ? end : end - at);
    if (!line.empty()) times.push_back(std::atof(line.c_str()));
    if (end == std::string::npos) break;
    at = end + 1;
  }
  return times;
}

class SplicedJoinTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    MakeClip(Path("a.mkv"), kWidth, kHeight, kClipFps, kClipFrames, 10, 440);
    MakeClip(Path("b.mkv"), kWidth, kHeight, kClipFps, kClipFrames, 120, 550);
    MakeClip(Path("c.mkv"), kWidth, kHeight, kClipFps, kClipFrames, 200, 660);
    WritePicture("p.png", Pattern(kWidth, kHeight, 1));
  }

  RunResult Probe(std::vector<std::string> args) {
    args.insert(args.begin(), {"--plugins", PROBE_PLUGIN_DIR, "--quiet"});
    return RunMervo(args);
  }

  // The clip as a lossless yuv420p clip: the pixel format most videos have, which a splice
  // keeps as it is (a way through the stage's rows would round every byte twice).
  std::string YuvClip(const std::string& name) {
    const std::string yuv = Path("yuv-" + name);
    EXPECT_TRUE(
        Ffmpeg({"-i", Path(name), "-c:v", "ffv1", "-pix_fmt", "yuv420p", "-c:a", "copy", yuv}));
    return yuv;
  }
};

// Frames in [0, count) at `num`/`den` frames a second covering `ms` milliseconds: the frames
// starting before its end.
int64_t FramesOf(int64_t ms, int64_t num, int64_t den) {
  return (ms * num + 1000 * den - 1) / (1000 * den);
}

// The clip's frame showing `seconds` into it: its frames are stamped k / 30 s, and one stamped up
// to a millisecond late still counts.
int ClipFrameAt(double seconds) {
  return std::min(kClipFrames - 1, int(std::floor(seconds * kClipFps + 0.03 + 1e-9)));
}

TEST_F(SplicedJoinTest, TheClipsOwnFramesComeThroughUntouchedOnTheOutputsFrameTimes) {
  struct Clip {
    std::string fragment;  // the trim as typed
    int64_t in_ms, out_ms;
  };
  struct Case {
    Clip a, b;
    int64_t num, den;
    int64_t duration;
  };
  const Case cases[] = {
      {{"", 0, 2000}, {"", 0, 2000}, 30, 1, 500},
      {{"#t=0.5", 500, 2000}, {"#t=0.2,1.8", 200, 1800}, 30000, 1001, 400},
      {{"#t=,1.5", 0, 1500}, {"#t=0.4", 400, 2000}, 25, 1, 600},
  };
  const std::string a = YuvClip("a.mkv"), b = YuvClip("b.mkv");
  const std::vector<std::string> a_frames = YuvFrames(a, kYuvFrameBytes);
  const std::vector<std::string> b_frames = YuvFrames(b, kYuvFrameBytes);
  ASSERT_EQ(a_frames.size(), size_t(kClipFrames));
  for (const Case& c : cases) {
    const std::string rate = c.den == 1 ? std::to_string(c.num) : "30000/1001";
    SCOPED_TRACE(c.a.fragment + " " + c.b.fragment + " at " + rate);
    const RunResult run = Probe({"join", a + c.a.fragment, b + c.b.fragment, "--transition",
                                 "ClipProbeAsset", "--duration", std::to_string(c.duration),
                                 "--fps", rate, "--crf", "0", "-o", Path("out.mkv")});
    ASSERT_EQ(run.status, 0) << run.err;

    const int64_t a_count = FramesOf(c.a.out_ms - c.a.in_ms, c.num, c.den);
    const int64_t b_count = FramesOf(c.b.out_ms - c.b.in_ms, c.num, c.den);
    const int64_t shared = FramesOf(c.duration, c.num, c.den);
    const std::vector<std::string> out = YuvFrames(Path("out.mkv"), kYuvFrameBytes);
    ASSERT_EQ(int64_t(out.size()), a_count + b_count - shared);
    EXPECT_EQ(StreamEntry(Path("out.mkv"), "video", "r_frame_rate"),
              std::to_string(c.num) + "/" + std::to_string(c.den));
    const std::vector<double> times = FrameTimes(Path("out.mkv"));
    ASSERT_EQ(times.size(), out.size());
    const double frame_seconds = double(c.den) / double(c.num);
    // Matroska stamps in whole ms, and the video starts where the sound encoder's priming ends.
    for (size_t n = 0; n < times.size(); ++n) {
      EXPECT_NEAR(times[n] - times[0], double(n) * frame_seconds, 0.0005) << "frame " << n;
    }
    // A alone, then the transition (the probe's own frames), then B from where it left off.
    // Each clip plays on the output's frame times from its in-point rounded up to one of them.
    const int64_t b_start = a_count - shared;
    for (int64_t n = 0; n < int64_t(out.size()); ++n) {
      if (n >= b_start && n < a_count) continue;
      const bool from_a = n < b_start;
      const int64_t first = FramesOf((from_a ? c.a : c.b).in_ms, c.num, c.den);
      const double seconds = double(first + (from_a ? n : n - b_start)) * frame_seconds;
      const std::string& own = (from_a ? a_frames : b_frames)[size_t(ClipFrameAt(seconds))];
      EXPECT_TRUE(out[size_t(n)] == own) << "frame " << n << " is not " << (from_a ? "A" : "B")
                                         << "'s frame " << ClipFrameAt(seconds);
    }
  }
}

TEST_F(SplicedJoinTest, TheSplicedVideoIsThePictureAFolderOfFramesShows) {
  struct Case {
    std::vector<std::string> args;  // after "join"
    int32_t width = kWidth, height = kHeight;
  };
  // Clips tagged as HD video (the BT.709 matrix) and as full range: their frames are not what
  // the stage's rows convert to, so they are converted as the frames path converts them.
  ASSERT_TRUE(Ffmpeg({"-i", Path("a.mkv"), "-vf", "scale=out_color_matrix=bt709,format=yuv420p",
                      "-colorspace", "bt709", "-color_primaries", "bt709", "-color_trc", "bt709",
                      "-c:v", "ffv1", "-c:a", "copy", Path("hd.mkv")}));
  ASSERT_TRUE(Ffmpeg({"-i", Path("b.mkv"), "-vf", "scale=out_range=pc,format=yuvj420p",
                      "-color_range", "pc", "-c:v", "ffv1", "-c:a", "copy", Path("full.mkv")}));
  const Case cases[] = {
      {{Path("a.mkv"), Path("b.mkv"), "--transition", "ClipProbeAsset"}},
      {{Path("hd.mkv"), Path("full.mkv"), "--transition", "ClipProbeAsset"}},
      // Trims and an NTSC rate, a picture between the clips (frames made here between two
      // stretches of ffmpeg's), and the sound crossing.
      {{Path("a.mkv#t=0.5"), Path("p.png"), Path("b.mkv#t=,1.5"), "--transition",
        "ClipProbeAsset,duration=300", "--still", "400", "--fps", "30000/1001"}},
      // A transition for each junction, one eased; the middle clip has frames of its own.
      {{Path("a.mkv"), Path("b.mkv"), Path("c.mkv"), "--transition", "ClipProbeAsset,duration=300",
        "--transition", "ClipProbeAsset,easing=ease-in-out,duration=700"}},
      // The video opens on a picture: mervo's frames come first.
      {{Path("p.png"), Path("a.mkv"), Path("b.mkv"), "--transition", "ClipProbeAsset", "--still",
        "200"}},
      // The middle clip wholly under the transitions beside it.
      {{Path("a.mkv"), Path("b.mkv#t=,1"), Path("c.mkv"), "--transition",
        "ClipProbeAsset,duration=500"}},
      // A wider stage: the clips get black bars on either side.
      {{Path("a.mkv"), Path("b.mkv"), "--transition", "ClipProbeAsset", "--stage", "96x48"},
       96,
       48},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.args[1] + " ... " + c.args.back());
    std::filesystem::remove_all(Path("frames"));
    std::vector<std::string> args = {"join"};
    args.insert(args.end(), c.args.begin(), c.args.end());
    std::vector<std::string> to_frames = args, to_video = args;
    to_frames.insert(to_frames.end(), {"-o", Path("frames/")});
    to_video.insert(to_video.end(),
                    {"--crf", "0", "--save-movie", Path("m.json"), "-o", Path("out.mkv")});
    const RunResult frames_run = Probe(to_frames), video_run = Probe(to_video);
    ASSERT_EQ(frames_run.status, 0) << frames_run.err;
    ASSERT_EQ(video_run.status, 0) << video_run.err;
    const size_t bytes = size_t(c.width) * size_t(c.height) * 3 / 2;
    const std::vector<std::string> expected = FramesPathYuv(Path("frames"), bytes);
    const std::vector<std::string> out = YuvFrames(Path("out.mkv"), bytes);
    ASSERT_FALSE(expected.empty());
    ASSERT_EQ(out.size(), expected.size());
    for (size_t n = 0; n < out.size(); ++n) EXPECT_TRUE(out[n] == expected[n]) << "frame " << n;
    EXPECT_NEAR(StreamDuration(Path("out.mkv"), "audio"), StreamDuration(Path("out.mkv"), "video"),
                0.05);

    // play splices the saved movie the same way.
    const RunResult play = Probe({"play", Path("m.json"), "--crf", "0", "-o", Path("played.mkv")});
    ASSERT_EQ(play.status, 0) << play.err;
    EXPECT_TRUE(YuvFrames(Path("played.mkv"), bytes) == out);
  }
}

TEST_F(SplicedJoinTest, AClipScaledToTheStageLooksAsTheFramesPathScalesIt) {
  // Twice the clips' size: ffmpeg scales the spliced stretches, the host scales its own frames,
  // both bilinear with pixel centres on pixel centres.
  const std::vector<std::string> args = {
      "join", Path("a.mkv"), Path("b.mkv"), "--transition", "ClipProbeAsset", "--stage", "128x96"};
  std::vector<std::string> to_frames = args, to_video = args;
  to_frames.insert(to_frames.end(), {"-o", Path("frames/")});
  to_video.insert(to_video.end(), {"--crf", "0", "-o", Path("out.mkv")});
  ASSERT_EQ(Probe(to_frames).status, 0);
  ASSERT_EQ(Probe(to_video).status, 0);
  const size_t bytes = size_t(128) * 96 * 3 / 2;
  const std::vector<std::string> expected = FramesPathYuv(Path("frames"), bytes);
  const std::vector<std::string> out = YuvFrames(Path("out.mkv"), bytes);
  ASSERT_EQ(out.size(), expected.size());
  for (size_t n = 0; n < out.size(); ++n) {
    int most = 0;
    for (size_t i = 0; i < bytes; ++i) {
      most = std::max(most, std::abs(int(uint8_t(out[n][i])) - int(uint8_t(expected[n][i]))));
    }
    EXPECT_LE(most, 2) << "frame " << n;
  }
}

TEST_F(SplicedJoinTest, FramesLargerThanAPipeHoldsPassWithoutStalling) {
  // At 1280x720 a frame is several times what a pipe holds, so ffmpeg reading its inputs in
  // turn and mervo writing its frames ahead meet as they do in real work: two junctions and a
  // picture make three stretches of mervo's frames between ffmpeg's own.
  constexpr int kW = 1280, kH = 720, kFrames = 20;
  for (const char* name : {"a", "b"}) {
    MakeClip(Path(std::string(name) + "720.mkv"), kW, kH, kClipFps, kFrames, 50, 440);
  }
  WritePicture("p720.png", Pattern(kW, kH, 3));
  const RunResult run =
      Probe({"join", Path("a720.mkv"), Path("b720.mkv"), Path("p720.png"), "--transition",
             "ClipProbeAsset,duration=200", "--still", "300", "-o", Path("big.mp4")});
  ASSERT_EQ(run.status, 0) << run.err;
  // 20 + 20 frames, 6 of them twice under the clips' transition, then the transition to the
  // picture over b's last 6 frames and the picture's 9.
  const size_t expected = 20 + 20 - 6 + 9;
  EXPECT_EQ(YuvFrames(Path("big.mp4"), size_t(kW) * kH * 3 / 2).size(), expected);
}

}  // namespace
}  // namespace host::testing
