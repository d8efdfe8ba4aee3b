/*
 * Checks the frame driver of TMervoCustomTransition with two small subclasses that paint
 * predictable pixels. A run goes from BeginTransition, which takes the old picture, through a
 * first step that takes the new one, to steps that render by elapsed time, and then to
 * EndTransition. The tests call these directly or let RunTransition play a list of times and
 * collect the frames. They cover timing, offsets, restarts, errors and thread counts.
 */
#include "framework/transition.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <vector>

#include "platform/rtl/parallel.h"
#include "tests/support/test_host.h"

namespace {

using testhost::Picture;

// Paints each frame a grey of its progress and records the calls it sees.
class RecordingTransition : public TMervoCustomTransition {
 public:
  using TMervoCustomTransition::TMervoCustomTransition;
  std::vector<int> progress;
  bool fail_at_second_frame = false;

  void RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t p, int32_t a,
                   int32_t b) override {
    EXPECT_EQ(a, 0);
    EXPECT_EQ(b, 0);
    EXPECT_EQ(old_image.Width(), result.Width());
    EXPECT_EQ(new_image.Height(), result.Height());
    progress.push_back(p);
    // The progress is recorded before the throw and the painting comes after it, so the failing
    // frame is counted but leaves the result unpainted.
    if (fail_at_second_frame && progress.size() == 2) throw std::runtime_error("boom");
    for (int y = 0; y < result.Height(); ++y) {
      for (int x = 0; x < result.Width(); ++x) result.Row32(y)[x] = p;
    }
  }
  // Old() and New() lend pointers to images the transition owns; do not keep them past
  // EndTransition, after which Old() is null.
  TBitmap* Old() { return FOldImage.get(); }
  TBitmap* New() { return FNewImage.get(); }
};

TEST(Driver, ProgressFromElapsedTime) {
  // Elapsed time is scaled to 0..255 and cut down: 1000 of 2000 gives 127.5, so 127, and 1999
  // gives 254.87, so 254. Times past the duration stay at 255. In the last case 20000000 times 255
  // is 5.1 billion, more than 32 bits hold.
  struct Case {
    int32_t elapsed, duration;
    int progress;
  } cases[] = {{0, 2000, 0},      {1000, 2000, 127}, {1999, 2000, 254},
               {2000, 2000, 255}, {3000, 2000, 255}, {20000000, 40000000, 127}};
  for (const Case& c : cases) {
    EXPECT_EQ(TMervoCustomTransition::Progress(c.elapsed, c.duration), c.progress) << c.elapsed;
  }
}

TEST(Driver, FirstStepCapturesTheNewPictureAndDrawsNothing) {
  RecordingTransition t(nullptr);
  const Picture from = testhost::Pattern(4, 3, 1), to = testhost::Pattern(4, 3, 2);
  // The step at 500 only captures, so no progress of 63 is recorded. The steps at 1000, 1999 and
  // 2000 render 127, 254 and 255, and 2500 is never played.
  auto run = testhost::RunTransition(t, from, to, {500, 1000, 1999, 2000, 2500}, 2000);
  ASSERT_EQ(run.frames.size(), 4u);  // stops at the step that reports the end
  EXPECT_EQ(run.frames[0], from);    // step 0: still the old picture
  EXPECT_EQ(t.progress, (std::vector<int>{127, 254, 255}));
  EXPECT_EQ(run.frames[3].At(0, 0), 255u);
  EXPECT_EQ(run.finished, (std::vector<bool>{false, false, false, true}));
  // The last rendered frame is grey, yet the stage finishes with the exact new picture.
  EXPECT_EQ(run.final_stage, to);
}

TEST(Driver, ImagesHoldTheOldAndNewPictures) {
  RecordingTransition t(nullptr);
  Picture from = testhost::Pattern(5, 2, 3), to = testhost::Pattern(5, 2, 4);
  Picture stage = from, source = to;
  const TRect rect{0, 0, 5, 2};
  // The old picture is copied at the start; the new image already has its size but stays blank
  // until the first step.
  t.BeginTransition(stage.Surface(), 5, 2, rect);
  EXPECT_EQ(testhost::FromBitmap(*t.Old()), from);
  EXPECT_EQ(testhost::FromBitmap(*t.New()), Picture(5, 2));  // still blank
  t.StepTransition(source.Surface(), stage.Surface(), rect, 0, 100);
  EXPECT_EQ(testhost::FromBitmap(*t.New()), to);
  t.EndTransition();
  EXPECT_EQ(t.Old(), nullptr);
}

TEST(Driver, ZeroDurationAndAnEarlyEnd) {
  RecordingTransition t(nullptr);
  const Picture from = testhost::Pattern(2, 2, 5), to = testhost::Pattern(2, 2, 6);
  auto run = testhost::RunTransition(t, from, to, {0, 10}, 0);
  // With no duration the first step already reports the end, so the time 10 is not played and the
  // frame is still the old picture.
  EXPECT_EQ(run.finished, (std::vector<bool>{true}));
  EXPECT_EQ(run.frames[0], from);
  // A first step already past the duration ends the run without any rendered frame.
  run = testhost::RunTransition(t, from, to, {5000}, 2000);
  // The same object served both runs, so an empty list shows that neither rendered a frame.
  EXPECT_TRUE(t.progress.empty());
  EXPECT_EQ(run.final_stage, to);
}

TEST(Driver, RectangleOffsetsApplyToSourceAndStageOnly) {
  RecordingTransition t(nullptr);
  Picture stage(6, 5, 0xAA), source = testhost::Pattern(6, 5, 7),
                             snapshot = testhost::Pattern(3, 2, 8);
  // Right and bottom are exclusive: 5 - 2 by 3 - 1 gives the 3 x 2 size of the snapshot. The
  // snapshot and the images start at their own (0, 0), which stands for (2, 1) on the source and
  // the stage.
  const TRect rect{2, 1, 5, 3};
  t.BeginTransition(snapshot.Surface(), 3, 2, rect);
  t.StepTransition(source.Surface(), stage.Surface(), rect, 0, 1000);
  EXPECT_EQ(t.New()->Row32(0)[0], source.At(2, 1));
  // Elapsed time equal to the duration gives progress 255, the value expected inside the
  // rectangle.
  t.StepTransition(source.Surface(), stage.Surface(), rect, 1000, 1000);
  EXPECT_EQ(stage.At(2, 1), 255u);
  // (4, 2) is the last pixel inside; the three checks after it take neighbours just outside the
  // left, right and bottom edges, which must keep their fill.
  EXPECT_EQ(stage.At(4, 2), 255u);
  EXPECT_EQ(stage.At(1, 1), 0xAAu);
  EXPECT_EQ(stage.At(5, 2), 0xAAu);
  EXPECT_EQ(stage.At(2, 3), 0xAAu);
}

TEST(Driver, ARunStartedAgainCapturesBothPicturesAgain) {
  RecordingTransition t(nullptr);
  // This completed run leaves the object used; the pictures below have other patterns, so an image
  // kept from it would show.
  testhost::RunTransition(t, testhost::Pattern(3, 3, 1), testhost::Pattern(3, 3, 2), {0, 1000},
                          1000);
  const Picture from = testhost::Pattern(3, 3, 9), to = testhost::Pattern(3, 3, 10);
  Picture stage = from, source = to;
  t.BeginTransition(stage.Surface(), 3, 3, {0, 0, 3, 3});
  EXPECT_EQ(testhost::FromBitmap(*t.Old()), from);
  t.StepTransition(source.Surface(), stage.Surface(), {0, 0, 3, 3}, 0, 1000);
  EXPECT_EQ(testhost::FromBitmap(*t.New()), to);
}

TEST(Driver, AnErrorInAFrameEndsTheRunWithTheNewPicture) {
  RecordingTransition t(nullptr);
  t.fail_at_second_frame = true;
  const Picture from = testhost::Pattern(3, 3, 1), to = testhost::Pattern(3, 3, 2);
  // Time 0 captures, 100 renders progress 25 (25.5 cut down), and 200 is the second rendered
  // frame, which throws. That leaves two frames, and the later times are not played.
  auto run = testhost::RunTransition(t, from, to, {0, 100, 200, 300, 1000}, 1000);
  EXPECT_EQ(run.error, "boom");
  EXPECT_EQ(run.frames.size(), 2u);  // the stage keeps the last frame drawn
  EXPECT_EQ(run.frames[1].At(0, 0), 25u);
  EXPECT_EQ(run.final_stage, to);
}

}  // namespace

// Mixes the old and the new image pixel by pixel, so that a frame shows where each picture's
// pixels came from; steps on with each moment's pictures.
class MixingTransition : public TMervoCustomTransition {
 public:
  using TMervoCustomTransition::TMervoCustomTransition;
  // Selects the stepping mode that the MomentStep call in the test below relies on.
  TMomentWay MomentWay() const override { return TMomentWay::StepOn; }
  void RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t p, int32_t,
                   int32_t) override {
    for (int y = 0; y < result.Height(); ++y) {
      for (int x = 0; x < result.Width(); ++x) {
        result.Row32(y)[x] = Mix(old_image.Row32(y)[x], new_image.Row32(y)[x], p);
      }
    }
  }
  // The shift makes the two inputs unequal in role, so swapped pictures are noticed: old 1 and new
  // 2 at progress 0 give 1 ^ 4 = 5, but swapped they give 2 ^ 2 = 0.
  static uint32_t Mix(uint32_t old_pixel, uint32_t new_pixel, uint8_t p) {
    return old_pixel ^ (new_pixel << 1) ^ p;
  }
};

TEST(Driver, WholePicturesCrossBetweenStageAndImagesOnAnyNumberOfThreads) {
  // Rows of about 4 KB and a few hundred of them, so that each copy is cut into bands; the
  // rectangle is offset, and the stage around it must stay as it was.
  const int32_t width = 1100, height = 300;
  const TRect rect{37, 21, 1068, 284};
  // Gives 1031 x 263, so a row of the rectangle takes 4124 bytes.
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  const Picture before = testhost::Pattern(width, height, 1);
  Picture source = testhost::Pattern(width, height, 2);
  Picture moment_old = testhost::Pattern(width, height, 3);
  Picture moment_new = testhost::Pattern(width, height, 4);
  Picture snapshot = testhost::MakePicture(
      w, h, [&](int32_t x, int32_t y) { return before.At(rect.left + x, rect.top + y); });
  // The stage after a frame of progress p that mixed `from` and `to`.
  const auto expected = [&](const Picture& from, const Picture& to, uint8_t p) {
    // Starting from the full stage means the comparison also covers the pixels around the
    // rectangle.
    Picture stage = before;
    for (int32_t y = rect.top; y < rect.bottom; ++y) {
      for (int32_t x = rect.left; x < rect.right; ++x) {
        stage.At(x, y) = MixingTransition::Mix(from.At(x, y), to.At(x, y), p);
      }
    }
    return stage;
  };
  // One thread gives the undivided case; 7 does not divide the 263 rows evenly, so the bands
  // cannot all be equal.
  for (const int32_t threads : {1, 2, 7}) {
    SCOPED_TRACE(threads);
    rtl::SetThreadCount(threads);
    MixingTransition t(nullptr);
    Picture stage = before;
    t.BeginTransition(snapshot.Surface(), w, h, rect);
    // This first step only captures the source; the next one, at half the duration, draws with
    // progress 127.
    t.StepTransition(source.Surface(), stage.Surface(), rect, 0, 2000);
    t.StepTransition(source.Surface(), stage.Surface(), rect, 1000, 2000);
    EXPECT_TRUE(stage == expected(before, source, 127));
    // Both pictures are replaced for this moment: the expected stage mixes moment_old and
    // moment_new at 254, with nothing left of the pictures captured earlier.
    t.MomentStep(moment_old.Surface(), moment_new.Surface(), stage.Surface(), rect, 1999, 2000,
                 true);
    EXPECT_TRUE(stage == expected(moment_old, moment_new, 254));
    t.EndTransition();
  }
  // Puts the count back to one, so that the 7 of the last pass does not carry over to later tests.
  rtl::SetThreadCount(1);
}
