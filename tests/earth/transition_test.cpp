#include <gtest/gtest.h>

#include <algorithm>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "earth/earth_asset.h"
#include "earth/earth_transition.h"
#include "imaging/shaded_line.h"
#include "platform/graphics/canvas.h"
#include "platform/rtl/random.h"
#include "tests/support/test_host.h"

namespace {

using testhost::Picture;

enum Kind { kBreakDown, kPuzzle, kBreakBottom, kRunAway, kBreak, kStep };

// With a duration of 255 the elapsed time is the progress. The first step only captures the new
// picture, so frames[k] shows progress[k] for k >= 1.
constexpr int32_t kDuration = 255;

struct Fixture {
  TMervoEarth asset;
  testhost::FakeMovie movie;
  std::unique_ptr<TMervoEarthTransition> transition;

  explicit Fixture(int32_t mode) {
    asset.Mode = mode;
    asset.SizeX = 7;
    asset.SizeY = 5;
    asset.Deformation = 100;
    transition = std::make_unique<TMervoEarthTransition>(&asset);
    transition->SetMovie(&movie);
  }
  testhost::RunResult Run(const Picture& from, const Picture& to, std::vector<int32_t> progress) {
    progress.insert(progress.begin(), 0);
    return testhost::RunTransition(*transition, from, to, progress, kDuration);
  }
};

int64_t Differences(const Picture& a, const Picture& b) {
  if (a.width != b.width || a.height != b.height) return -1;
  int64_t n = 0;
  for (size_t i = 0; i < a.pixels.size(); ++i) n += a.pixels[i] != b.pixels[i];
  return n;
}

Picture Uniform(int32_t w, int32_t h, uint32_t grey) {
  return Picture(w, h, grey << 16 | grey << 8 | grey);
}

TEST(EarthPieces, EveryPieceKindStartsWithTheWholeOldImage) {
  const struct {
    int32_t w, h, sx, sy;
  } grids[] = {{100, 60, 7, 5}, {100, 60, 5, 11}, {60, 60, 13, 11}, {16, 16, 50, 50}};
  for (int32_t kind : {kBreakDown, kPuzzle, kBreakBottom, kRunAway}) {
    for (const auto& g : grids) {
      SCOPED_TRACE(testing::Message() << "kind " << kind << ", " << g.sx << " x " << g.sy);
      Fixture f(kind);
      f.asset.SizeX = g.sx;
      f.asset.SizeY = g.sy;
      const Picture from = testhost::Pattern(g.w, g.h, 1), to = testhost::Pattern(g.w, g.h, 2);
      rtl::SetRandSeed(17);
      const testhost::RunResult run = f.Run(from, to, {0});
      ASSERT_EQ(run.error, "");
      EXPECT_EQ(Differences(run.frames[1], from), 0);
    }
  }
}

TEST(EarthPieces, OutlinesAreDrawnInBlackOverThePieces) {
  Fixture f(kBreakDown);
  f.asset.DrawBorder = true;
  const Picture from = Uniform(100, 60, 200), to = Uniform(100, 60, 50);
  rtl::SetRandSeed(3);
  const testhost::RunResult run = f.Run(from, to, {0});
  int64_t black = 0;
  for (uint32_t p : run.frames[1].pixels) {
    ASSERT_TRUE(p == from.pixels[0] || p == 0);
    black += p == 0;
  }
  // Every piece's outline: at least the image's own border.
  EXPECT_GT(black, 2 * (100 + 60) - 4);
}

TEST(EarthPieces, AtTheEndOnlyTheNewImageShows) {
  // "BreakDown" has shrunk every piece to a point (outlines included), "Puzzle" has removed
  // them all, "BreakBottom" has moved them one image height down.
  for (int32_t kind : {kBreakDown, kPuzzle, kBreakBottom}) {
    SCOPED_TRACE(testing::Message() << "kind " << kind);
    Fixture f(kind);
    f.asset.DrawBorder = true;
    const Picture from = testhost::Pattern(64, 48, 5), to = testhost::Pattern(64, 48, 6);
    const testhost::RunResult run = f.Run(from, to, {255});
    EXPECT_EQ(Differences(run.frames[1], to), 0);
  }
}

TEST(EarthPieces, RunAwayPiecesEndOnTheirTargets) {
  Fixture f(kRunAway);
  f.asset.Deformation = 0;
  const Picture from = Uniform(40, 30, 200), to = Uniform(40, 30, 50);
  rtl::SetRandSeed(8);
  const testhost::RunResult run = f.Run(from, to, {255});
  // Each piece is now centred on its target: its old pixels show exactly where the moved cell
  // lies inside the image.
  Picture want = to;
  for (int32_t i = 0; i < f.transition->PieceCount(); ++i) {
    const TEarthPiece& p = f.transition->Pieces()[size_t(i)];
    const int32_t dx = p.TargetX - p.CenterX, dy = p.TargetY - p.CenterY;
    for (int32_t y = p.Bounds.top + dy; y < p.Bounds.bottom + dy; ++y) {
      for (int32_t x = p.Bounds.left + dx; x < p.Bounds.right + dx; ++x) {
        if (x >= 0 && y >= 0 && x < 40 && y < 30) want.At(x, y) = from.pixels[0];
      }
    }
  }
  EXPECT_EQ(Differences(run.frames[1], want), 0);
}

// At deformation 0 the pieces are the grid's rectangles: a "BreakBottom" frame is the new
// picture with each cell of the old one pasted at its fallen place, in table order.
TEST(EarthPieces, FallingPiecesAreDrawnInTableOrderLargestThresholdFirst) {
  Fixture f(kBreakBottom);
  f.asset.SizeX = 3;
  f.asset.SizeY = 3;
  f.asset.Deformation = 0;
  const int32_t w = 30, h = 24;
  const Picture from = testhost::Pattern(w, h, 11), to = testhost::Pattern(w, h, 12);
  rtl::SetRandSeed(2024);
  const std::vector<int32_t> progress = {90, 150, 200, 230};
  const testhost::RunResult run = f.Run(from, to, progress);
  const TEarthPieceTable& pieces = f.transition->Pieces();
  for (int32_t k = 1; k < f.transition->PieceCount(); ++k) {
    ASSERT_GE(pieces[size_t(k - 1)].Threshold, pieces[size_t(k)].Threshold);
  }
  for (size_t frame = 0; frame < progress.size(); ++frame) {
    SCOPED_TRACE(testing::Message() << "progress " << progress[frame]);
    const int32_t p = 255 - progress[frame];
    Picture want = to;
    for (int32_t i = 0; i < f.transition->PieceCount(); ++i) {
      const TEarthPiece& piece = pieces[size_t(i)];
      // Falling from its place (p = T) to one image height lower (p = 0), linearly.
      const int32_t fall = p >= piece.Threshold ? 0 : h - h * p / piece.Threshold;
      for (int32_t y = piece.Bounds.top; y < piece.Bounds.bottom; ++y) {
        for (int32_t x = piece.Bounds.left; x < piece.Bounds.right; ++x) {
          if (y + fall < h) want.At(x, y + fall) = from.At(x, y);
        }
      }
    }
    EXPECT_EQ(Differences(run.frames[frame + 1], want), 0);
  }
}

TEST(EarthPieces, GridSettingsOutsideTheDialogsRangesAreClamped) {
  const struct {
    int32_t size_x, size_y, pieces;
  } cases[] = {{0, 0, 4}, {1000, 1000, 2500}, {100, 100, 2500}, {-3, 9, 18}};
  for (const auto& c : cases) {
    Fixture f(kPuzzle);
    f.asset.SizeX = c.size_x;
    f.asset.SizeY = c.size_y;
    const Picture from = testhost::Pattern(50, 40, 1), to = testhost::Pattern(50, 40, 2);
    const testhost::RunResult run = f.Run(from, to, {0, 128, 255});
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(f.transition->PieceCount(), c.pieces);
    EXPECT_EQ(Differences(run.frames[1], from), 0);
  }
}

TEST(EarthBreak, TheTextureIsLaidOverTheCrossFadeStrongestAtMidTransition) {
  // Old grey 200, new grey 40, a white texture. At progress q the cross-fade gives
  // c = ((200 * (256 - q)) >> 8) + ((40 * q) >> 8), the texture ((255 * A) >> 8) +
  // ((c * (255 - A)) >> 8) with A = (127 - |127 - q|) div 2.
  const struct {
    int32_t progress;
    uint32_t grey;
  } cases[] = {
      {0, 199},    // A = 0, c = 200: (200 * 255) >> 8
      {127, 151},  // A = 63, c = 100 + 19: 62 + 89
      {128, 152},  // A = 63, c = 100 + 20: 62 + 90
      {255, 38},   // A = (127 - 128) div 2 = 0, c = 0 + 39
  };
  Fixture f(kBreak);
  f.asset.CastMemberName = "tex";
  f.movie.AddBitmap(1, 1, "tex", Uniform(3, 2, 255));
  std::vector<int32_t> progress;
  for (const auto& c : cases) progress.push_back(c.progress);
  const testhost::RunResult run = f.Run(Uniform(5, 4, 200), Uniform(5, 4, 40), progress);
  ASSERT_EQ(run.error, "");
  for (size_t k = 0; k < std::size(cases); ++k) {
    EXPECT_EQ(run.frames[k + 1].At(4, 3) & 0xFFFFFF, cases[k].grey * 0x010101u)
        << "progress " << cases[k].progress;
  }
  // The cast member is looked up by name in the first cast library.
  EXPECT_EQ(f.movie.lookups.front(), "lib 1");
  EXPECT_NE(std::find(f.movie.lookups.begin(), f.movie.lookups.end(), "member 'tex'"),
            f.movie.lookups.end());
}

TEST(EarthBreak, WithoutABitmapTheFirstFrameEndsTheRunWithAnError) {
  Fixture f(kBreak);
  f.asset.CastMemberName = "missing";
  const Picture from = Uniform(8, 8, 200), to = Uniform(8, 8, 40);
  const testhost::RunResult run = f.Run(from, to, {10, 20});
  EXPECT_NE(run.error, "");
  EXPECT_EQ(run.frames.size(), 1u);  // only the capture step finished
  EXPECT_EQ(Differences(run.final_stage, to), 0);
}

TEST(EarthBreak, AFailedLoadKeepsTheBitmapOfAnEarlierRun) {
  Fixture f(kBreak);
  f.asset.CastMemberName = "tex";
  f.movie.AddBitmap(1, 1, "tex", Uniform(3, 2, 255));
  f.Run(Uniform(5, 4, 200), Uniform(5, 4, 40), {127});
  f.asset.CastMemberName = "missing";
  const testhost::RunResult again = f.Run(Uniform(5, 4, 200), Uniform(5, 4, 40), {127});
  EXPECT_EQ(again.error, "");
  EXPECT_EQ(f.transition->CastBitmap().Width(), 3);
  EXPECT_EQ(again.frames[1].At(0, 0) & 0xFF, 151u);
}

TEST(EarthBreak, TheCastMemberIsLoadedForEveryKind) {
  Fixture f(kPuzzle);
  f.asset.CastMemberName = "tex";
  f.movie.AddBitmap(1, 1, "tex", Uniform(3, 2, 255));
  f.Run(Uniform(5, 4, 200), Uniform(5, 4, 40), {});
  EXPECT_EQ(f.transition->CastBitmap().Width(), 3);
}

// Applies the crack's first `segments` segments to `image` as the renderer paints them.
void PaintSegments(const TCrack& crack, int32_t segments, TBitmap& image) {
  image.Canvas().Pen.Width = 5;
  image.Canvas().Pen.Color = RGB(100, 100, 100);
  for (int32_t k = 1; k <= segments; ++k) {
    DrawShadedLine(image, crack[k - 1].x, crack[k - 1].y, crack[k].x, crack[k].y, 80, 5);
  }
}

TEST(EarthStep, TheCrackGrowsSegmentBySegmentAndStaysInTheOldImage) {
  Fixture f(kStep);
  f.asset.Direction = 0;
  const Picture from = testhost::Pattern(120, 80, 3), to = testhost::Pattern(120, 80, 4);
  rtl::SetRandSeed(77);
  // Trunc(q * 20 / 127.0) segments: 0 at 6, 9 at 60 and 61, 19 at 126.
  const testhost::RunResult run = f.Run(from, to, {6, 60, 61, 126});
  ASSERT_EQ(run.error, "");
  EXPECT_EQ(Differences(run.frames[1], from), 0);
  TBitmap painted;
  testhost::ToBitmap(from, painted);
  const TCrack& crack = f.transition->Crack();
  // Each frame paints every segment again over what the earlier frames left.
  const int32_t segments[] = {9, 9, 19};
  for (size_t k = 0; k < 3; ++k) {
    PaintSegments(crack, segments[k], painted);
    EXPECT_EQ(Differences(run.frames[k + 2], testhost::FromBitmap(painted)), 0) << "frame " << k;
  }
  EXPECT_GT(Differences(run.frames[2], from), 9 * 5);
}

TEST(EarthStep, BothHalvesAreInPlaceWhenTheSplitBegins) {
  // Directions whose halves close along the image border tile the image exactly. "Right-Up"
  // starts from an unpinned point, so a thin wedge at its left end belongs to neither half.
  for (int32_t direction : {0, 1, 3}) {
    SCOPED_TRACE(testing::Message() << "direction " << direction);
    Fixture f(kStep);
    f.asset.Direction = direction;
    const Picture from = testhost::Pattern(90, 70, 5), to = testhost::Pattern(90, 70, 6);
    const testhost::RunResult run = f.Run(from, to, {127});
    EXPECT_EQ(Differences(run.frames[1], from), 0);
  }
}

TEST(EarthStep, TheHalvesSlideApartInOppositeDirections) {
  // Stages narrower than 10 pixels get a straight crack: "Up" at y = 30, "Down" at x = 4.
  const Picture from = testhost::Pattern(8, 60, 7), to = testhost::Pattern(8, 60, 8);
  {
    Fixture f(kStep);
    f.asset.Direction = 1;
    // t = 64: each half moves by (30 * 64) div 127 = 15 rows.
    const testhost::RunResult run = f.Run(from, to, {191, 255});
    Picture want = to;
    for (int32_t x = 0; x < 8; ++x) {
      for (int32_t y = 0; y < 15; ++y) want.At(x, y) = from.At(x, y + 15);   // upper half
      for (int32_t y = 45; y < 60; ++y) want.At(x, y) = from.At(x, y - 15);  // lower half
    }
    EXPECT_EQ(Differences(run.frames[1], want), 0);
    EXPECT_EQ(Differences(run.frames[2], to), 0);  // 30 * 128 div 127 = 30: both gone
  }
  {
    Fixture f(kStep);
    f.asset.Direction = 3;
    // t = 64: (4 * 64) div 127 = 2 columns.
    const testhost::RunResult run = f.Run(from, to, {191});
    Picture want = to;
    for (int32_t y = 0; y < 60; ++y) {
      for (int32_t x = 0; x < 2; ++x) want.At(x, y) = from.At(x + 2, y);  // left half
      for (int32_t x = 6; x < 8; ++x) want.At(x, y) = from.At(x - 2, y);  // right half
    }
    EXPECT_EQ(Differences(run.frames[1], want), 0);
  }
}

TEST(EarthStep, ADirectionWithoutACrackShowsOnlyTheNewImage) {
  const struct { int32_t built, played; } cases[] = {{7, 7}, {-1, -1}, {9, 0}, {0, 4}};
  for (const auto& c : cases) {
    Fixture f(kStep);
    f.asset.Direction = c.built;
    const Picture from = testhost::Pattern(30, 20, 1), to = testhost::Pattern(30, 20, 2);
    f.transition->BeginTransition(Picture(from).Surface(), 30, 20, {0, 0, 30, 20});
    f.asset.Direction = c.played;
    for (int32_t progress : {0, 60, 127, 200}) {
      Picture source = to, stage = from;
      f.transition->StepTransition(source.Surface(), stage.Surface(), {0, 0, 30, 20}, progress,
                                   kDuration);
      if (progress > 0) {
        EXPECT_EQ(Differences(stage, to), 0) << "progress " << progress;
      }
    }
    f.transition->EndTransition();
  }
}

TEST(EarthKinds, AModeOutsideTheKindsDrawsNothing) {
  for (int32_t mode : {-1, 6, 100}) {
    Fixture f(mode);
    const testhost::RunResult run =
        f.Run(testhost::Pattern(10, 10, 1), testhost::Pattern(10, 10, 2), {100});
    EXPECT_EQ(run.error, "");
    EXPECT_EQ(Differences(run.frames[1], Picture(10, 10, 0)), 0);  // the blank result image
    EXPECT_EQ(f.transition->PieceCount(), 0);
    EXPECT_FALSE(f.transition->HasCrack());
  }
}

TEST(EarthKinds, EveryKindRunsOnTinyAndOddStages) {
  const struct { int32_t w, h; } stages[] = {{1, 1}, {16, 16}, {100, 60}, {7, 3}, {3, 40}};
  for (int32_t kind = kBreakDown; kind <= kStep; ++kind) {
    for (int32_t direction = 0; direction < 4; ++direction) {
      if (kind != kStep && direction > 0) continue;
      for (const auto& s : stages) {
        SCOPED_TRACE(testing::Message() << "kind " << kind << ", direction " << direction << ", "
                                        << s.w << " x " << s.h);
        Fixture f(kind);
        f.asset.SizeX = 50;
        f.asset.SizeY = 50;
        f.asset.DrawBorder = true;
        f.asset.Direction = direction;
        f.asset.CastMemberName = "tex";
        f.movie.AddBitmap(1, 1, "tex", testhost::Pattern(5, 3, 9));
        const Picture from = testhost::Pattern(s.w, s.h, 1), to = testhost::Pattern(s.w, s.h, 2);
        const testhost::RunResult run =
            testhost::RunTransition(*f.transition, from, to, testhost::StepTimes(2000, 30), 2000);
        EXPECT_EQ(run.error, "");
        EXPECT_TRUE(run.finished.back());
        if (kind == kPuzzle || kind == kBreakDown) {
          EXPECT_EQ(Differences(run.frames.back(), to), 0);
        }
      }
    }
  }
}

}  // namespace
