// Video clips through the real program. The clips carry their frame number in every pixel's
// red, so each output frame tells which clip frame landed in it. The runs use a probe plug-in
// whose transition shows the source the host handed to each step in column 0 and keeps the old
// picture (FROM) everywhere else.
#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <nlohmann/json.hpp>

#include "host/lib/audio_mix.h"
#include "host/lib/frame_sink.h"
#include "host/lib/image_files.h"
#include "host/lib/video_source.h"
#include "tests/clips/clip_files.h"
#include "tests/host/program_runner.h"

namespace host::testing {
namespace {

constexpr int kWidth = 64, kHeight = 48;
constexpr int kFromTag = 10, kToTag = 200;

int Count(const std::string& text, const std::string& part) {
  int count = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++count;
  return count;
}

class ClipsTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    if (!HaveFfmpeg()) GTEST_SKIP() << "ffmpeg is not installed";
    // a: 2 s at 30 fps with a 440 Hz tone; b: the same with 660 Hz.
    MakeClip(Path("a.mkv"), kWidth, kHeight, 30, 60, kFromTag, 440);
    MakeClip(Path("b.mkv"), kWidth, kHeight, 30, 60, kToTag, 660);
  }

  // The program with the probe plug-in.
  RunResult Probe(std::vector<std::string> args) {
    args.insert(args.begin(), {"--plugins", PROBE_PLUGIN_DIR, "--quiet"});
    return RunMervo(args);
  }

  void WriteText(const std::string& name, const std::string& text) {
    std::ofstream(Path(name), std::ios::binary) << text;
  }
};

TEST_F(ClipsTest, RenderPlaysBothClipsUnderTheTransitionOneFrameAStep) {
  // FROM plays from 520 ms (frame 15 is at 500, 16 at 533), TO from 100 ms (frame 3).
  const RunResult run =
      Probe({"render", "ClipProbeAsset", Path("a.mkv"), Path("b.mkv"), "--from-time", "520",
             "--to-time", "100", "--duration", "500", "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Picture> steps = ReadFrames(Path("out"));
  // Steps at k * 1000 div 30 ms below 500, then 500 itself.
  ASSERT_EQ(steps.size(), 16u);
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    // One frame of each clip per step; the last step, at 500 ms, gets FROM's frame of 1020 ms
    // and TO's of 600 ms.
    EXPECT_EQ(RedAt(steps[k], kWidth - 1, 0), k < 15 ? 15 + int(k) : 30);
    EXPECT_EQ(GreenOf(steps[k].At(kWidth - 1, 0)), uint32_t(kFromTag));
    EXPECT_EQ(RedAt(steps[k], 0, 0), k < 15 ? 3 + int(k) : 18);
    EXPECT_EQ(GreenOf(steps[k].At(0, 0)), uint32_t(kToTag));
  }
  // The final stage is TO's frame at to-time + duration: 600 ms, frame 18.
  const Picture final_stage = ReadPicture(Path("out/final.png"), "final");
  EXPECT_EQ(RedAt(final_stage, kWidth / 2, kHeight / 2), 18);
  EXPECT_EQ(GreenOf(final_stage.At(kWidth - 1, 0)), uint32_t(kToTag));
}

TEST_F(ClipsTest, RenderDefaultsToFromsLastDurationAndTosStart) {
  const RunResult run = Probe({"render", "ClipProbeAsset", Path("a.mkv"), Path("b.mkv"),
                               "--duration", "200", "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Picture> steps = ReadFrames(Path("out"));
  ASSERT_EQ(steps.size(), 7u);  // 0, 33, ..., 166 and 200 ms
  for (size_t k = 0; k < steps.size(); ++k) {
    SCOPED_TRACE("step " + std::to_string(k));
    // FROM's last 200 ms: frames 54 .. 59, the last holding at 2000 ms.
    EXPECT_EQ(RedAt(steps[k], kWidth - 1, 0), std::min(54 + int(k), 59));
    EXPECT_EQ(RedAt(steps[k], 0, 0), int(k));
  }
  EXPECT_EQ(RedAt(ReadPicture(Path("out/final.png"), "final"), kWidth - 1, 0), 6);
}

TEST_F(ClipsTest, JoinedClipsBothPlayThroughTheTransition) {
  // 2 s + 2 s with a 500 ms transition: 3.5 s. A plays alone for frames 0-44 and on under the
  // transition to its last frame, 59; B plays under it from its frame 0 and goes on from 15.
  // No frame of either is lost.
  const RunResult run = Probe({"join", Path("a.mkv"), Path("b.mkv"), "--transition",
                               "ClipProbeAsset", "--duration", "500", "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Picture> frames = ReadFrames(Path("out"));
  ASSERT_EQ(frames.size(), 105u);
  for (int i = 0; i < 105; ++i) {
    SCOPED_TRACE("frame " + std::to_string(i));
    const Picture& f = frames[size_t(i)];
    if (i < 45) {
      EXPECT_EQ(RedAt(f, 0, 0), i);
      EXPECT_EQ(GreenOf(f.At(0, 0)), uint32_t(kFromTag));
    } else if (i < 60) {
      EXPECT_EQ(RedAt(f, kWidth - 1, 0), i);
      EXPECT_EQ(GreenOf(f.At(kWidth - 1, 0)), uint32_t(kFromTag));
      EXPECT_EQ(RedAt(f, 0, 0), i - 45);
      EXPECT_EQ(GreenOf(f.At(0, 0)), uint32_t(kToTag));
    } else {
      EXPECT_EQ(RedAt(f, kWidth - 1, 0), i - 45);
      EXPECT_EQ(GreenOf(f.At(kWidth - 1, 0)), uint32_t(kToTag));
    }
  }
}

TEST_F(ClipsTest, JoinLengthsWithClipsAndStills) {
  Picture still(kWidth, kHeight);
  WritePicture("p.png", still);
  WritePicture("q.png", still);
  struct Case {
    std::vector<std::string> items;
    size_t frames;
  } cases[] = {
      {{"a.mkv", "b.mkv"}, 60 + 60 - 15},      // the transition overlaps both clips
      {{"a.mkv", "p.png"}, 60 + 30},           // ... the clip before it
      {{"p.png", "a.mkv"}, 30 + 60},           // ... the clip after it
      {{"p.png", "q.png"}, 30 + 16 + 1 + 30},  // its own steps and the final stage
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.items[0] + " " + c.items[1]);
    std::filesystem::remove_all(Path("out"));
    const RunResult run =
        Probe({"join", Path(c.items[0]), Path(c.items[1]), "--transition", "ClipProbeAsset",
               "--duration", "500", "--still", "1000", "-o", Path("out/")});
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(ReadFrames(Path("out")).size(), c.frames);
  }
}

TEST_F(ClipsTest, SoundCrossesOverWithEqualPowerAndLastsAsLongAsThePicture) {
  const RunResult run = Probe({"join", Path("a.mkv"), Path("b.mkv"), "--transition",
                               "ClipProbeAsset", "--duration", "1000", "-o", Path("j.mp4")});
  ASSERT_EQ(run.status, 0) << run.err;
  const double video = StreamDuration(Path("j.mp4"), "video");
  const double audio = StreamDuration(Path("j.mp4"), "audio");
  EXPECT_NEAR(video, 3.0, 0.001);
  EXPECT_NEAR(audio, video, 1.0 / 30);
  EXPECT_EQ(StreamCodec(Path("j.mp4"), "audio"), "aac");
  const std::vector<float> sound = ReadSound(Path("j.mp4"));
  const double alone = Rms(ReadSound(Path("a.mkv")), 0.2, 0.8);
  EXPECT_NEAR(Rms(sound, 0.2, 0.8), alone, 0.05 * alone);
  // In the middle of the crossfade both tones play at 0.707: uncorrelated, they sum to the
  // power of one alone.
  EXPECT_NEAR(Rms(sound, 1.4, 1.6), alone, 0.05 * alone);
  EXPECT_NEAR(Rms(sound, 2.2, 2.8), alone, 0.05 * alone);
}

TEST_F(ClipsTest, SoundGoesOnlyWhereItBelongs) {
  MakeClip(Path("silent.mkv"), kWidth, kHeight, 30, 30, 1, 0);
  ASSERT_EQ(Probe({"join", Path("silent.mkv"), Path("silent.mkv"), "--transition", "ClipProbeAsset",
                   "--duration", "300", "-o", Path("s.mp4")})
                .status,
            0);
  EXPECT_GT(StreamDuration(Path("s.mp4"), "video"), 0);
  EXPECT_EQ(StreamCodec(Path("s.mp4"), "audio"), "");  // no sound, no audio stream
  ASSERT_EQ(Probe({"join", Path("a.mkv"), Path("b.mkv"), "--transition", "ClipProbeAsset",
                   "--duration", "300", "-o", Path("j.webm")})
                .status,
            0);
  EXPECT_EQ(StreamCodec(Path("j.webm"), "audio"), "opus");
  ASSERT_EQ(Probe({"join", Path("a.mkv"), Path("b.mkv"), "--transition", "ClipProbeAsset",
                   "--duration", "300", "-o", Path("j.gif")})
                .status,
            0);
  EXPECT_EQ(StreamCodec(Path("j.gif"), "audio"), "");
}

TEST_F(ClipsTest, ShortClipHoldsItsLastFrameAndSaysSoOnce) {
  MakeClip(Path("short.mkv"), kWidth, kHeight, 30, 9, 77, 0);  // 300 ms
  const RunResult run =
      Probe({"join", Path("a.mkv"), Path("short.mkv"), Path("b.mkv"), "--transition",
             "ClipProbeAsset", "--duration", "500", "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(Count(run.err, "last frame holds"), 1) << run.err;
  EXPECT_NE(run.err.find("short.mkv"), std::string::npos);
  // The short clip stretches to the 2 x 15 frames its transitions need.
  const std::vector<Picture> frames = ReadFrames(Path("out"));
  ASSERT_EQ(frames.size(), size_t(60 + 30 + 60 - 30));
  // The second transition starts on the short clip's frame 15, which is its last, 8.
  EXPECT_EQ(RedAt(frames[60], kWidth - 1, 0), 8);
  EXPECT_EQ(GreenOf(frames[60].At(kWidth - 1, 0)), 77u);

  // render: TO shorter than the run holds its last frame under the later steps.
  const RunResult render = Probe({"render", "ClipProbeAsset", Path("a.mkv"), Path("short.mkv"),
                                  "--duration", "500", "-o", Path("render/")});
  ASSERT_EQ(render.status, 0) << render.err;
  EXPECT_EQ(Count(render.err, "last frame holds"), 1) << render.err;
  const std::vector<Picture> steps = ReadFrames(Path("render"));
  ASSERT_EQ(steps.size(), 16u);
  EXPECT_EQ(RedAt(steps[5], 0, 0), 5);
  EXPECT_EQ(RedAt(steps[12], 0, 0), 8);
}

TEST_F(ClipsTest, OtherFrameRatesResampleToTheLatestFrameAndOtherSizesFit) {
  // 25 fps, 32 x 32: fitted to 48 x 48 in the middle of the 64 x 48 stage.
  MakeClip(Path("c25.mkv"), 32, 32, 25, 50, 5, 0);
  Picture still(kWidth, kHeight);
  WritePicture("p.png", still);
  const RunResult run =
      Probe({"join", Path("p.png"), Path("c25.mkv"), "--transition", "ClipProbeAsset", "--duration",
             "0", "--still", "0", "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Picture> frames = ReadFrames(Path("out"));
  ASSERT_EQ(frames.size(), 60u);
  for (int j = 0; j < 60; ++j) {
    // Frame j is at j / 30 s; the clip's latest frame then is floor(j * 25 / 30).
    EXPECT_EQ(RedAt(frames[size_t(j)], kWidth / 2, kHeight / 2), j * 25 / 30) << j;
    EXPECT_EQ(frames[size_t(j)].At(2, kHeight / 2) & 0xFFFFFF, 0u) << "the bar, frame " << j;
  }
}

TEST_F(ClipsTest, RotationMetadataIsHonoured) {
  // The rotation goes in when the stream is copied (encoders drop the tag).
  ASSERT_TRUE(Ffmpeg({"-i", Path("a.mkv"), "-c:v", "libx264", Path("upright.mp4")}));
  ASSERT_TRUE(Ffmpeg({"-i", Path("upright.mp4"), "-c", "copy", "-metadata:s:v:0", "rotate=90",
                      Path("rotated.mp4")}));
  const RunResult run = Probe({"render", "ClipProbeAsset", Path("rotated.mp4"), Path("b.mkv"),
                               "--duration", "100", "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  const Picture first = ReadPicture(Path("out/0000.png"), "frame");
  EXPECT_EQ(first.width, kHeight);
  EXPECT_EQ(first.height, kWidth);
}

TEST_F(ClipsTest, FramesReachTheStageWithZeroInTheFourthByte) {
  // From YUV, ffmpeg's bgr0 rows carry 255 in the byte it calls unused.
  ASSERT_TRUE(Ffmpeg(
      {"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30:d=1", "-c:v", "libx264", Path("yuv.mp4")}));
  const ClipInfo clip = ProbeClip(Path("yuv.mp4"), "TO");
  VideoSource source(clip, 0, 30, kWidth, kHeight);
  for (const Picture* frame : {&source.Frame(0), &source.Frame(40)}) {
    for (uint32_t p : frame->pixels) ASSERT_EQ(p >> 24, 0u);
  }
  EXPECT_TRUE(source.held_last());
  const Picture last = ClipFrameAt(clip, clip.duration_ms, kWidth, kHeight);
  for (uint32_t p : last.pixels) ASSERT_EQ(p >> 24, 0u);
}

TEST_F(ClipsTest, AClipProbedAgainIsTheFileAsItIsNow) {
  const ClipInfo first = ProbeClip(Path("a.mkv"), "FROM");
  EXPECT_EQ(first.width, kWidth);
  // The same file again: the same facts, under the name the caller gives it.
  const ClipInfo again = ProbeClip(Path("a.mkv"), "item 2");
  EXPECT_EQ(again.where, "item 2");
  EXPECT_EQ(again.duration_ms, first.duration_ms);
  EXPECT_EQ(again.has_audio, first.has_audio);
  // Another clip in its place, one renamed over it and one written into it: each is probed.
  MakeClip(Path("small.mkv"), 32, 24, 30, 30, kToTag, 0);
  std::filesystem::rename(Path("small.mkv"), Path("a.mkv"));
  ClipInfo now = ProbeClip(Path("a.mkv"), "FROM");
  EXPECT_EQ(now.width, 32);
  EXPECT_FALSE(now.has_audio);
  MakeClip(Path("wide.mkv"), 96, 24, 30, 30, kToTag, 440);
  std::filesystem::copy_file(Path("wide.mkv"), Path("a.mkv"),
                             std::filesystem::copy_options::overwrite_existing);
  now = ProbeClip(Path("a.mkv"), "FROM");
  EXPECT_EQ(now.width, 96);
  EXPECT_TRUE(now.has_audio);
}

// The bytes a track holds, from its start: a file's, or what its pipe gives until it ends.
std::string TrackBytes(AudioTrack& track) {
  std::string bytes;
  char buffer[65536];
  off_t at = 0;
  ssize_t n;
  while ((n = track.streamed() ? read(track.fd(), buffer, sizeof buffer)
                               : pread(track.fd(), buffer, sizeof buffer, at)) > 0) {
    bytes.append(buffer, size_t(n));
    at += n;
  }
  return bytes;
}

TEST_F(ClipsTest, TheSoundMixedWhileItIsReadIsTheWholeMixByteForByte) {
  MakeClip(Path("mute.mkv"), kWidth, kHeight, 30, 60, kToTag, 0);
  const ClipInfo a = ProbeClip(Path("a.mkv"), "a"), b = ProbeClip(Path("b.mkv"), "b");
  const ClipInfo mute = ProbeClip(Path("mute.mkv"), "mute");
  // Pieces that cross, a silent clip between, a gap before the last, and a piece running past
  // the end: every sample must pass once no later piece adds to it, and only then.
  const std::vector<AudioPiece> pieces = {{&a, 0, 0, 60000, 0, 9000},
                                          {&b, 500, 51000, 40000, 9000, 20000},
                                          {&mute, 0, 70000, 30000, 0, 0},
                                          {&a, 1000, 95000, 50000, 20000, 0},
                                          {&b, 0, 130000, 60000, 4000, 4000}};
  constexpr int64_t kTotal = 150000;
  const std::unique_ptr<AudioTrack> whole = MixAudio(pieces, kTotal);
  const std::unique_ptr<AudioTrack> streamed = StartAudioMix(pieces, kTotal);
  ASSERT_TRUE(whole && streamed);
  ASSERT_TRUE(streamed->streamed());
  const std::string expected = TrackBytes(*whole);
  EXPECT_EQ(expected.size(), size_t(kTotal) * size_t(a.audio_channels) * sizeof(float));
  EXPECT_TRUE(TrackBytes(*streamed) == expected);
  streamed->FinishMix();
}

TEST_F(ClipsTest, ASoundMixedWhileNobodyReadsItStopsWithItsTrack) {
  // The reader goes away at once (an encoder that could not start): the track still ends.
  const ClipInfo a = ProbeClip(Path("a.mkv"), "a");
  const std::vector<AudioPiece> pieces = {{&a, 0, 0, 96000, 0, 0}};
  std::unique_ptr<AudioTrack> streamed = StartAudioMix(pieces, int64_t(48000) * 600);
  ASSERT_TRUE(streamed);
  streamed->HandedOver();
  streamed.reset();
}

TEST_F(ClipsTest, BadClipsAreRefusedNamingTheFileAndLeaveNothingBehind) {
  WriteText("notes.mp4", "not a video at all\n");
  WriteText("empty.mp4", "");
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "sine=f=440:d=1", Path("tone.wav")}));
  ASSERT_TRUE(Ffmpeg({"-f", "lavfi", "-i", "testsrc2=s=64x48:r=30:d=2", "-f", "lavfi", "-i",
                      "sine=f=440:d=2", "-c:v", "libx264", "-c:a", "aac", "-movflags", "+faststart",
                      Path("whole.mp4")}));
  const auto size = std::filesystem::file_size(Path("whole.mp4"));
  std::filesystem::copy_file(Path("whole.mp4"), Path("cut.mp4"));
  std::filesystem::resize_file(Path("cut.mp4"), size / 2);

  struct Case {
    std::vector<std::string> args;
    std::string item, file;  // both named in the message
  } cases[] = {
      {{"render", "ClipProbeAsset", Path("notes.mp4"), Path("b.mkv")}, "FROM", "notes.mp4"},
      {{"render", "ClipProbeAsset", Path("a.mkv"), Path("empty.mp4")}, "TO", "empty.mp4"},
      {{"render", "ClipProbeAsset", Path("tone.wav"), Path("b.mkv")}, "FROM", "tone.wav"},
      {{"render", "ClipProbeAsset", Path("cut.mp4"), Path("b.mkv")}, "FROM", "cut.mp4"},
      {{"render", "ClipProbeAsset", Path("a.mkv"), Path("b.mkv"), "--to-time", "2500"},
       "TO",
       "b.mkv"},
      {{"join", Path("a.mkv"), Path("tone.wav"), "--transition", "ClipProbeAsset"},
       "item 2 (" + Path("tone.wav") + ")",
       "tone.wav"},
      {{"join", Path("a.mkv"), Path("cut.mp4"), "--transition", "ClipProbeAsset"},
       "item 2 (" + Path("cut.mp4") + ")",
       "cut.mp4"},
  };
  for (const Case& c : cases) {
    for (const std::string out : {"out.mp4", "out/"}) {
      SCOPED_TRACE(c.item + " " + c.file + " into " + out);
      std::vector<std::string> args = c.args;
      args.insert(args.end(), {"-o", Path(out)});
      const RunResult run = Probe(args);
      EXPECT_NE(run.status, 0);
      EXPECT_EQ(Count(run.err, "\n"), 1) << run.err;
      EXPECT_NE(run.err.find(c.item + ": "), std::string::npos) << run.err;
      EXPECT_NE(run.err.find(Path(c.file)), std::string::npos) << run.err;
      EXPECT_FALSE(std::filesystem::exists(Path("out.mp4")));
      EXPECT_TRUE(!std::filesystem::exists(Path("out")) || List("out").empty());
      for (const std::string& name : List()) EXPECT_EQ(name.find(".tmp-"), std::string::npos);
    }
  }
}

TEST_F(ClipsTest, MoviesOfVersionTwoPlayClipsFromTheirInPointAndKeepThemWhenEdited) {
  const std::string clip_item = R"({"clip": "a.mkv", "in": 500, "duration": 1000})";
  const std::string movie =
      R"({"format": "mervo-movie", "version": 2, "stage": {"width": 64, "height": 48},
          "score": [)" +
      clip_item + R"(, {"transition": {"class": "{C1C1C1C1-0000-4000-8000-000000000001}",
          "duration": 0}}, {"clip": "b.mkv", "in": 1900}]})";
  WriteText("m.json", movie);
  const RunResult run = Probe({"play", Path("m.json"), "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::vector<Picture> frames = ReadFrames(Path("out"));
  ASSERT_EQ(frames.size(), 30u + 3u);  // 1000 ms from 500, then b's last 100 ms
  for (int j = 0; j < 30; ++j) EXPECT_EQ(RedAt(frames[size_t(j)], 0, 0), 15 + j);
  EXPECT_EQ(RedAt(frames[30], 0, 0), 57);

  // Editing (Water's dialog, OK) rewrites the transition's settings and keeps the clips.
  std::string water_movie = movie;
  water_movie.replace(water_movie.find("{C1C1C1C1-0000-4000-8000-000000000001}"), 38,
                      "{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}");
  WriteText("m.json", water_movie);
  const RunResult edit = RunMervo(
      {"edit", Path("m.json"), "1", "--set", "RbRain=1", "--set", "EdCastMemberName=drop", "--ok"});
  ASSERT_EQ(edit.status, 0) << edit.err;
  std::ifstream in(Path("m.json"));
  const nlohmann::ordered_json saved = nlohmann::ordered_json::parse(in);
  EXPECT_EQ(saved["version"], 2);
  EXPECT_EQ(saved["score"][0], nlohmann::ordered_json::parse(clip_item));
  EXPECT_EQ(saved["score"][2]["in"], 1900);
  EXPECT_TRUE(saved["score"][1]["transition"].contains("settings"));

  WriteText("v1.json", R"({"format": "mervo-movie", "version": 1,
      "stage": {"width": 64, "height": 48}, "score": [{"clip": "a.mkv"}]})");
  const RunResult old = Probe({"play", Path("v1.json"), "-o", Path("v1/")});
  EXPECT_NE(old.status, 0);
  EXPECT_NE(old.err.find("score[0]: must have either \"frame\" or \"transition\" (clips need a "
                         "movie of version 2)"),
            std::string::npos)
      << old.err;
}

}  // namespace
}  // namespace host::testing
