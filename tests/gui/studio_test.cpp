// The studio's preview: scrubbing replays the run from its start, the end shows the new picture,
// and the window shows the stage.
#include "host/studio/studio.h"

#include <FL/Fl.H>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "gui_driver.h"
#include "host/lib/child_process.h"
#include "host/lib/settings_options.h"
#include "host/studio/screenshot.h"

namespace host::studio::testing {
namespace {

struct StudioTest : ::testing::Test {
  Studio studio{TestPlugin(), DemoScene(TestPlugin())};
};

TEST_F(StudioTest, ScrubbingBackReplaysTheSameFrames) {
  // Water reseeds from the host's fixed clock in every run, so a replay draws the same drops.
  studio.SelectEffect(0);
  studio.SelectKind(1);  // "Rain": every frame builds on the one before
  studio.SeekTo(900);
  const Picture direct = studio.run().stage();
  EXPECT_EQ(studio.run().elapsed(), 900);
  studio.SeekTo(1500);
  EXPECT_NE(studio.run().stage().pixels, direct.pixels);
  studio.SeekTo(900);
  EXPECT_EQ(studio.run().elapsed(), 900);
  EXPECT_EQ(studio.run().stage().pixels, direct.pixels);
}

TEST_F(StudioTest, ScrubbingBackRedrawsTheSameRandomLayout) {
  // Fire, Wind and Earth never reseed on their own: each replay starts from the generator reset
  // to the studio's seed, so it repeats the first run whatever ran in between.
  for (const auto& [effect, kind] : {std::pair{"Fire", 5}, {"Wind", 0}, {"Earth", 0}}) {
    SCOPED_TRACE(effect);
    studio.SelectEffect(size_t(&TestPlugin().FindEffect(effect) - TestPlugin().effects().data()));
    studio.SelectKind(kind);
    studio.SeekTo(700);
    const Picture first = studio.run().stage();
    studio.SeekTo(1400);
    studio.SeekTo(300);  // back: a new run, stepped up to 300 ms
    studio.SeekTo(700);
    EXPECT_EQ(studio.run().elapsed(), 700);  // step 21 at 21 * 1000 div 30
    EXPECT_EQ(studio.run().stage().pixels, first.pixels);
  }
}

TEST_F(StudioTest, SeekingSnapsToTheStepsAndEndsOnTheNewPicture) {
  PreviewRun& run = studio.run();
  studio.SeekTo(50);  // steps at 0 and 33 ms
  EXPECT_EQ(run.elapsed(), 33);
  EXPECT_EQ(run.steps(), 2u);
  studio.SeekTo(5000);  // past the end
  EXPECT_TRUE(run.finished());
  EXPECT_TRUE(run.error().empty()) << run.error();
  const Picture carnival = DemoScene(TestPlugin()).to;
  EXPECT_EQ(run.stage().pixels, carnival.pixels);
}

TEST_F(StudioTest, VideoToPlaysAndTheRunEndsOnItsFrameAtTheDuration) {
  if (FindProgram("ffmpeg").empty()) GTEST_SKIP() << "ffmpeg is not installed";
  // 3 s at 30 fps, every pixel of frame n with red n and green 99.
  const std::string clip = (std::filesystem::temp_directory_path() /
                            ("mervo-studio-clip-" + std::to_string(getpid()) + ".mkv"))
                               .string();
  ChildProcess ffmpeg(
      FindProgram("ffmpeg"),
      {"ffmpeg", "-hide_banner", "-loglevel", "error", "-y", "-f", "lavfi", "-i",
       "color=black:s=64x48:r=30,geq=r='N':g='99':b=0", "-frames:v", "90", "-c:v", "ffv1", clip},
      {});
  ASSERT_TRUE(ExitedCleanly(ffmpeg.Wait()));
  studio.OpenTo(clip);
  studio.SeekTo(5000);
  ASSERT_TRUE(studio.run().finished());
  // The default 2000 ms run ends on the clip's frame at 2000 ms, frame 60.
  EXPECT_EQ(studio.run().stage().At(320, 240) & 0xFFFFFF, Rgb(60, 99, 0));
  // Scrubbing back starts the clip again; the run replays to the same end.
  studio.SeekTo(100);
  EXPECT_FALSE(studio.run().finished());
  studio.SeekTo(5000);
  EXPECT_EQ(studio.run().stage().At(320, 240) & 0xFFFFFF, Rgb(60, 99, 0));
  // A video FROM plays its last 2000 ms under the run: frame 30 is on the stage at the first
  // step, before anything is drawn.
  studio.OpenFrom(clip);
  studio.SeekTo(0);
  EXPECT_EQ(studio.run().stage().At(0, 0) & 0xFFFFFF, Rgb(30, 99, 0));

  // A movie's clips: FROM from where the transition starts in the clip before it, TO from its
  // in-point.
  const std::string movie = clip + ".json";
  std::ofstream(movie) << R"({"format": "mervo-movie", "version": 2,
      "stage": {"width": 64, "height": 48}, "score": [{"clip": ")"
                       << clip << R"("}, {"transition": {"class":
      "{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}", "duration": 500}}, {"clip": ")"
                       << clip << R"(", "in": 1000}]})";
  Studio from_movie{TestPlugin(), MovieScene(TestPlugin(), movie)};
  from_movie.SeekTo(0);
  EXPECT_EQ(from_movie.run().stage().At(0, 0) & 0xFFFFFF, Rgb(75, 99, 0));  // 2500 ms
  from_movie.SeekTo(500);
  ASSERT_TRUE(from_movie.run().finished());
  EXPECT_EQ(from_movie.run().stage().At(0, 0) & 0xFFFFFF, Rgb(45, 99, 0));  // 1000 + 500 ms
  std::filesystem::remove(movie);
  std::filesystem::remove(clip);
}

TEST_F(StudioTest, WindowShowsTheStage) {
  studio.SelectEffect(size_t(&TestPlugin().FindEffect("Earth") - TestPlugin().effects().data()));
  studio.SelectKind(1);  // "Puzzle"
  for (const auto& [field, value] : {std::pair{"SizeX", 8}, {"SizeY", 6}, {"Deformation", 40}}) {
    SetInt(studio.asset(), field, value);
  }
  studio.ReloadSettings();
  studio.window().show();
  studio.SeekTo(1000);
  const Picture shot = CaptureWindow(studio.window());
  // The stage sits at (12, 12) at its own size.
  const Picture& stage = studio.run().stage();
  int same = 0;
  for (int y = 0; y < stage.height; y += 37) {
    for (int x = 0; x < stage.width; x += 41) {
      same += (shot.At(12 + x, 12 + y) & 0xFFFFFF) == (stage.At(x, y) & 0xFFFFFF);
    }
  }
  EXPECT_EQ(same, ((stage.height + 36) / 37) * ((stage.width + 40) / 41));
  SaveScreenshot(studio.window(), "studio");
  studio.window().hide();
}

}  // namespace
}  // namespace host::studio::testing
