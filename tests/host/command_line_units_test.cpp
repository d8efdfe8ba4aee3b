// The command line's small languages on their own: frame rates, easing curves, transition
// settings in one word, trims, and the progress bar's line.
#include <gtest/gtest.h>

#include <cmath>

#include "host/lib/audio_mix.h"
#include "host/lib/easing.h"
#include "host/lib/frame_rate.h"
#include "host/lib/frame_times.h"
#include "host/lib/host_error.h"
#include "host/lib/media_fragment.h"
#include "host/lib/progress.h"
#include "host/lib/transition_argument.h"
#include "host/lib/video_source.h"

namespace host {
namespace {

// ---- frame rates ---------------------------------------------------------------------------

TEST(FrameRates, WholeFractionsAndDecimalsParseToTheRateMeant) {
  // Rates come out in lowest terms, so 60/2 is 30/1. Decimals close to an NTSC rate become the
  // exact fraction: 29.97 and 23.98 turn into 30000/1001 and 24000/1001, while 29.9 is not close
  // enough and stays 299/10.
  struct Case {
    const char* text;
    int32_t num, den;
  } cases[] = {
      {"25", 25, 1},           {"30000/1001", 30000, 1001},
      {"60/2", 30, 1},         {"29.97", 30000, 1001},
      {"23.976", 24000, 1001}, {"59.94", 60000, 1001},
      {"23.98", 24000, 1001},  {"12.5", 25, 2},
      {"30.0", 30, 1},         {"29.9", 299, 10},
      {"1000", 1000, 1},       {".5", 1, 2},
  };
  for (const Case& c : cases) {
    const std::optional<FrameRate> rate = ParseFrameRate(c.text);
    ASSERT_TRUE(rate) << c.text;
    EXPECT_EQ(rate->num, c.num) << c.text;
    EXPECT_EQ(rate->den, c.den) << c.text;
  }
  // The limit of 1000 applies to the value and not to the numerator: 30000/1001 is taken, but
  // 2002/2 is 1001 a second and refused. Signs, zeros on either side of the slash and a point with
  // no digits after it are refused too.
  for (const char* bad : {"", "0", "-25", "1001", "30/0", "0/1001", "x", "29.97.1", "30fps", "1/-2",
                          "+30", "29.", "2002/2"}) {
    EXPECT_FALSE(ParseFrameRate(bad)) << bad;
  }
  // A denominator of 1 is left out of the text.
  EXPECT_EQ(FrameRate(30000, 1001).Text(), "30000/1001");
  EXPECT_EQ(FrameRate(25).Text(), "25");
}

TEST(FrameRates, NtscFramesStartAtTheirOwnTimes) {
  const FrameRate ntsc(30000, 1001);
  // Frame k starts at k * 1001 / 30 ms: 33.37, 66.73, 100.1, ...
  EXPECT_EQ(StepTimesAtFps(200, ntsc), (std::vector<int32_t>{0, 33, 66, 100, 133, 166, 200}));
  // 2 s hold the frames that start before 2000 ms: 0 .. 59 (frame 60 starts at 2002).
  EXPECT_EQ(FramesFor(2000, ntsc), 60);
  // Frame 60 starts at 2002 ms, which is now inside the clip, so one more frame counts.
  EXPECT_EQ(FramesFor(2003, ntsc), 61);
  EXPECT_EQ(FramesFor(1000, FrameRate(25, 2)), 13);  // 12.5 a second: 0, 80, ..., 960
  // A step at the start of frame k lands on frame k of a clip played at the same rate, and a
  // millisecond before it on the frame before.
  for (int64_t k = 1; k < 3000; ++k) {
    // The two functions must agree at every boundary: MsOfFrame gives the first millisecond that
    // GridFrameOf assigns to frame k. Rounding that differed between them would repeat or skip a
    // frame. The loop starts at 1 because frame 0 has no millisecond before it within the clip.
    const int64_t ms = ntsc.MsOfFrame(k);
    ASSERT_EQ(GridFrameOf(ms, ntsc), k) << k;
    ASSERT_EQ(GridFrameOf(ms - 1, ntsc), k - 1) << k;
  }
  // The sound of frame k starts at k * 1001 / 30000 s.
  EXPECT_EQ(AudioSampleOf(30000, ntsc), int64_t(1001) * kAudioRate);
  // At 30 a second, frame 30 starts after exactly one second of sound.
  EXPECT_EQ(AudioSampleOf(30, 30), kAudioRate);
}

// ---- easing --------------------------------------------------------------------------------

// The curve's point at parameter t, straight from the Bézier form.
std::pair<double, double> PointAt(const Easing& e, double t) {
  // One coordinate of the cubic. The end points are fixed at 0 and 1, so the first term vanishes
  // and the last is just t cubed. For the x of ease-in-out at t = 0.5: 0.375 * 0.42 + 0.375 * 0.58
  // + 0.125 = 0.5.
  const auto at = [t](double a, double b) {
    return 3 * (1 - t) * (1 - t) * t * a + 3 * (1 - t) * t * t * b + t * t * t;
  };
  // Both coordinates come from the same t, so no equation has to be solved here. That makes the
  // pair an independent check on At, which is given x and not t.
  return {at(e.x1, e.x2), at(e.y1, e.y2)};
}

TEST(Easing, TheKeywordsAreCssCurvesAndMeetTheirPoints) {
  // The numbers stand in CSS order, x1, y1, x2, y2. The last two rows show that case and blanks do
  // not matter, and that the y values may leave the range 0 to 1.
  struct Case {
    const char* text;
    double x1, y1, x2, y2;
  } cases[] = {
      {"ease", 0.25, 0.1, 0.25, 1.0},
      {"ease-in", 0.42, 0.0, 1.0, 1.0},
      {"ease-out", 0.0, 0.0, 0.58, 1.0},
      {"ease-in-out", 0.42, 0.0, 0.58, 1.0},
      {" Cubic-Bezier( 0.1, 0.7, 1.0, 0.1 ) ", 0.1, 0.7, 1.0, 0.1},
      {"cubic-bezier(0,-0.5,1,1.5)", 0, -0.5, 1, 1.5},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const std::optional<Easing> easing = ParseEasing(c.text);
    ASSERT_TRUE(easing);
    EXPECT_FALSE(easing->linear);
    EXPECT_EQ(easing->x1, c.x1);
    EXPECT_EQ(easing->y1, c.y1);
    EXPECT_EQ(easing->x2, c.x2);
    EXPECT_EQ(easing->y2, c.y2);
    // Every point of the curve: At(x) is its y.
    for (double t = 0.01; t < 1; t += 0.01) {
      const auto [x, y] = PointAt(*easing, t);
      ASSERT_NEAR(easing->At(x), y, 1e-9) << t;
    }
    // The ends are compared exactly, without a tolerance, as an eased run has to begin at 0 and
    // finish on its duration.
    EXPECT_EQ(easing->At(0), 0);
    EXPECT_EQ(easing->At(1), 1);
  }
  // ease-in-out is symmetric about its middle; linear and cubic-bezier(0,0,1,1) are identity.
  const Easing in_out = *ParseEasing("ease-in-out");
  EXPECT_NEAR(in_out.At(0.5), 0.5, 1e-12);
  // Symmetry about (0.5, 0.5) means that the values at x and 1 - x add up to 1.
  EXPECT_NEAR(in_out.At(0.3) + in_out.At(0.7), 1.0, 1e-12);
  EXPECT_TRUE(ParseEasing("linear")->linear);
  // With these control points x and y are the same polynomial in t, so At returns its argument
  // whichever t it finds.
  EXPECT_NEAR(ParseEasing("cubic-bezier(0,0,1,1)")->At(0.37), 0.37, 1e-12);
  // The stored text is a tidy form: blanks dropped, .7 written as 0.7.
  EXPECT_EQ(ParseEasing("cubic-bezier(0.1, .7,1, 0.1)")->text, "cubic-bezier(0.1,0.7,1,0.1)");

  // Both x values must lie in 0 to 1, or the curve could turn back and have several y for one x.
  // The y values are free but must be numbers, so nan is refused. A wrong count of values or a
  // missing bracket is refused as well.
  for (const char* bad :
       {"", "bounce", "ease-inout", "cubic-bezier(1.1,0,0.5,1)", "cubic-bezier(-0.1,0,0.5,1)",
        "cubic-bezier(0.1,0.2,0.3)", "cubic-bezier(0.1,0.2,0.3,0.4,0.5)", "cubic-bezier(a,0,1,1)",
        "cubic-bezier(0.1,0.2,0.3,0.4", "steps(4)", "cubic-bezier(0,nan,1,1)"}) {
    EXPECT_FALSE(ParseEasing(bad)) << bad;
  }
}

TEST(Easing, StepsKeepTheirEndsAndStayWithinTheRun) {
  // Eleven steps, 0, 100, ... 1000, so index i stands for i * 100 ms before easing.
  const std::vector<int32_t> steps = StepTimesAtFps(1000, 10);
  // A default Easing is linear and must hand the steps back unchanged.
  EXPECT_EQ(EaseSteps(Easing{}, steps, 1000), steps);
  const std::vector<int32_t> in_out = EaseSteps(*ParseEasing("ease-in-out"), steps, 1000);
  ASSERT_EQ(in_out.size(), steps.size());
  EXPECT_EQ(in_out.front(), 0);
  EXPECT_EQ(in_out[5], 500);
  EXPECT_EQ(in_out.back(), 1000);
  EXPECT_LT(in_out[2], 200);  // slow at the start...
  EXPECT_GT(in_out[8], 800);  // ... and at the end
  // A curve past both ends: the steps between are held from 0 to 999.
  const std::vector<int32_t> wild =
      EaseSteps(*ParseEasing("cubic-bezier(0.3,-2,0.7,3)"), steps, 1000);
  EXPECT_EQ(wild.front(), 0);
  EXPECT_EQ(wild.back(), 1000);
  // The first and last steps are left out of this loop: the last one alone may equal the duration.
  for (size_t i = 1; i + 1 < wild.size(); ++i) {
    EXPECT_GE(wild[i], 0);
    EXPECT_LE(wild[i], 999);
  }
  // At x = 0.1 the curve is at about -0.42, which would be -420 ms and is held at 0. By symmetry x
  // = 0.9 gives about 1420 ms, held at 999.
  EXPECT_EQ(wild[1], 0);
  EXPECT_EQ(wild[9], 999);
  // A run of no length has its one step at the duration.
  EXPECT_EQ(EaseSteps(*ParseEasing("ease"), {0}, 0), std::vector<int32_t>{0});
}

// ---- transitions in one word ---------------------------------------------------------------

TEST(TransitionArguments, TheEffectTheKindAndNamedSettings) {
  // The commas inside cubic-bezier( ) belong to the easing and must not split the list;
  // deformation after it proves that the parser finds its way out again. A bare border means
  // border=1.
  const TransitionArgument puzzle = ParseTransitionArgument(
      "Earth:Puzzle,pieces=8x6,border,duration=500,easing=cubic-bezier(0.4, "
      "0,0.2,1),deformation=30");
  EXPECT_EQ(puzzle.effect, "Earth");
  const TransitionParameters& p = puzzle.parameters;
  EXPECT_EQ(p.settings.kind, "Puzzle");
  EXPECT_EQ(p.settings.pieces, "8x6");
  EXPECT_EQ(p.settings.border, true);
  EXPECT_EQ(p.settings.deformation, 30);
  EXPECT_EQ(p.duration, 500);
  ASSERT_TRUE(p.easing);
  EXPECT_EQ(p.easing->x1, 0.4);
  EXPECT_EQ(p.easing->y2, 1);

  // Blanks around the effect, the kind and a setting are dropped, but those inside "Burning page
  // 2" stay. Colours keep the case they were typed in, and the base64 text ends up as bytes in
  // stored.
  const TransitionArgument fire = ParseTransitionArgument(
      " Fire : Burning page 2 , start_color=#FF8000,end_color=#0000ff,direction=East,"
      "border=0,cast=spark.png,member=spark,size=20,settings=AAEC");
  EXPECT_EQ(fire.effect, "Fire");
  EXPECT_EQ(fire.parameters.settings.kind, "Burning page 2");
  EXPECT_EQ(fire.parameters.settings.start_color, "#FF8000");
  EXPECT_EQ(fire.parameters.settings.end_color, "#0000ff");
  EXPECT_EQ(fire.parameters.settings.direction, "East");
  EXPECT_EQ(fire.parameters.settings.border, false);
  EXPECT_EQ(fire.parameters.cast, "spark.png");
  EXPECT_EQ(fire.parameters.settings.member, "spark");
  EXPECT_EQ(fire.parameters.settings.size, 20);
  EXPECT_EQ(fire.parameters.stored, (std::vector<uint8_t>{0, 1, 2}));

  const TransitionArgument plain = ParseTransitionArgument("Water");
  EXPECT_EQ(plain.effect, "Water");
  // Settings that were not named stay empty instead of taking a default, so Overlay can tell them
  // from ones that were given.
  EXPECT_FALSE(plain.parameters.settings.kind);
  EXPECT_FALSE(plain.parameters.easing);

  // Each message is only a fragment to be found in the error. A bare size is an error where a bare
  // border is not, and "Water:" is refused although "Water" alone is fine.
  struct Bad {
    const char* text;
    const char* message;
  } bad[] = {
      {"", "names no effect"},
      {":splash", "names no effect"},
      {"Water:", "nothing after the colon"},
      {"Water,speed=3", "speed is not a setting; the settings are kind, direction, size"},
      {"Water,,kind=1", "an empty setting between commas"},
      {"Wind,size", "size needs a value (size=VALUE)"},
      {"Wind,size=big", "size \"big\" is not a whole number"},
      {"Earth,border=yes", "border \"yes\" is not 0 or 1"},
      {"Water,duration=-5", "duration \"-5\" is negative"},
      {"Water,settings=***", "settings is not base64 text"},
      {"Water,easing=ease-ish", "easing \"ease-ish\" is not linear, ease, ease-in"},
  };
  for (const Bad& b : bad) {
    try {
      ParseTransitionArgument(b.text);
      // Reached only if nothing was thrown. The failure is recorded and the loop goes on, so one
      // run shows every bad text that was taken.
      ADD_FAILURE() << b.text << " was taken";
    } catch (const HostError& error) {
      EXPECT_NE(std::string(error.what()).find(b.message), std::string::npos)
          << b.text << ": " << error.what();
    }
  }
}

TEST(TransitionArguments, ATransitionsOwnSettingsLieOverTheCommonOnes) {
  TransitionParameters common;
  common.settings.kind = "Rain";
  common.settings.size = 10;
  common.duration = 1000;
  common.cast = "drop.png";
  common.stored = std::vector<uint8_t>{9};
  common.stored_from = "common.bin";
  TransitionParameters own = ParseTransitionArgument("Water:splash,duration=500").parameters;
  // The transition's own values are laid onto common, which is changed in place. Only kind and
  // duration were given, so the other fields must survive, including the stored bytes together
  // with the name of the file they came from.
  common.Overlay(own);
  EXPECT_EQ(common.settings.kind, "splash");
  EXPECT_EQ(common.settings.size, 10);
  EXPECT_EQ(common.duration, 500);
  EXPECT_EQ(common.cast, "drop.png");
  EXPECT_EQ(common.stored, std::vector<uint8_t>{9});
  EXPECT_EQ(common.stored_from, "common.bin");
}

// ---- trims ---------------------------------------------------------------------------------

TEST(Trims, MediaFragmentTimes) {
  // Times are in milliseconds, and an empty optional leaves that side untrimmed. The last #t= is
  // the one that counts, so a file name may contain another. Clock times add up: 0:01:02.5 is 62.5
  // s, and 1:02:03 is 3600 + 120 + 3 = 3723 s.
  struct Case {
    const char* text;
    const char* path;
    std::optional<int64_t> in, out;
  } cases[] = {
      {"clip.mp4", "clip.mp4", std::nullopt, std::nullopt},
      {"clip.mp4#t=2,5.5", "clip.mp4", 2000, 5500},
      {"clip.mp4#t=10", "clip.mp4", 10000, std::nullopt},
      {"clip.mp4#t=,20", "clip.mp4", std::nullopt, 20000},
      {"clip.mp4#t=npt:1.25,", "clip.mp4", 1250, std::nullopt},
      {"a#t=b.mp4#t=0:01:02.5,1:02:03", "a#t=b.mp4", 62500, 3723000},
      {"clip.mp4#t=1:30", "clip.mp4", 90000, std::nullopt},
      {"#t=1", "#t=1", std::nullopt, std::nullopt},  // no file name before it: a name
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.text);
    const MediaItem item = ParseMediaItem(c.text);
    EXPECT_EQ(item.path, c.path);
    EXPECT_EQ(item.in_ms, c.in);
    EXPECT_EQ(item.out_ms, c.out);
  }
  // The end must come after the start, so 3,3 is refused like 5,2. In clock times minutes and
  // seconds stay below 60. A bad trim after a file name is an error and is not taken as part of
  // the name.
  for (const char* bad : {"clip.mp4#t=", "clip.mp4#t=,", "clip.mp4#t=5,2", "clip.mp4#t=3,3",
                          "clip.mp4#t=two", "clip.mp4#t=1:60", "clip.mp4#t=1:75:00",
                          "clip.mp4#t=-1", "clip.mp4#t=1,2,3", "clip.mp4#t=1.2.3"}) {
    EXPECT_THROW(ParseMediaItem(bad), HostError) << bad;
  }
}

// ---- progress ------------------------------------------------------------------------------

TEST(ProgressLine, TellsTheShareThePaceAndTheTimeLeft) {
  // With nothing done in no time there is no pace to work out, so both the pace and the time left
  // are missing.
  EXPECT_EQ(Progress::Line("join", 0, 300, 0.0),
            "join [..............................]   0% 0/300");
  // 120 frames in 4 s: 30 a second, 180 left take 6 s.
  EXPECT_EQ(Progress::Line("join", 120, 300, 4.0),
            "join [############..................]  40% 120/300, 30.0 frames/s, 0:06 left");
  // 10 of 7210 is 0.14 %, shown as 0 with no cell filled. The 7200 left at 5 a second take 1440 s,
  // which is 24:00 in minutes and seconds.
  EXPECT_EQ(Progress::Line("render", 10, 7210, 2.0),
            "render [..............................]   0% 10/7210, 5.0 frames/s, 24:00 left");
  // A finished run fills all 30 cells and still shows its pace, with 0:00 left.
  EXPECT_EQ(Progress::Line("x", 5, 5, 1.0),
            "x [##############################] 100% 5/5, 5.0 frames/s, 0:00 left");
}

}  // namespace
}  // namespace host
