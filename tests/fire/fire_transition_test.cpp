// The Fire renderer: what each kind prepares, what its frames show where the picture can be
// worked out (the old or new picture wherever the flame is cold), the random draws it makes, and
// that every kind runs on tiny and odd stages.
#include <gtest/gtest.h>

#include <cmath>

#include "fire/fire_colors.h"
#include "imaging/bmp.h"
#include "platform/rtl/random.h"
#include "tests/fire/fire_test_support.h"

namespace {

using firetest::kDuration;
using firetest::Stage;
using testhost::Pattern;
using testhost::Picture;

// An opaque square of one colour, fourth byte 255, as a cast member.
Picture Stamp(int32_t size, uint32_t pixel) {
  return Picture(size, size, pixel | 0xFF000000u);
}

// Frames at the given progress values, after the capturing step.
std::vector<int32_t> Steps(const std::vector<int32_t>& progress) {
  std::vector<int32_t> elapsed = {0};
  elapsed.insert(elapsed.end(), progress.begin(), progress.end());
  return elapsed;
}

// Every pixel whose flame cell is cold shows `want`; `inside` limits the check.
template <class Inside>
void ExpectWhereCold(Stage& s, const Picture& got, const Picture& want, Inside inside,
                     const char* what, bool some_cold = true) {
  TFlame& flame = s.transition.Flame();
  int checked = 0;
  for (int32_t y = 0; y < got.height; ++y) {
    for (int32_t x = 0; x < got.width; ++x) {
      if (!inside(x, y) || flame.Cell(x, y) != 0) continue;
      ++checked;
      ASSERT_EQ(got.At(x, y), want.At(x, y)) << what << " at " << x << "," << y;
    }
  }
  if (some_cold) {
    EXPECT_GT(checked, 0) << what;
  }
}

TEST(FireTransition, EveryKindRunsOnTinyAndOddStagesWithAndWithoutACastBitmap) {
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {16, 16}, {100, 60}, {3, 200}};
  for (int32_t mode = -1; mode <= 7; ++mode) {
    for (const auto& [w, h] : sizes) {
      for (int32_t cast_width : {0, 3, 20}) {
        for (int32_t direction : {0, 3, 4}) {
          if (direction != 0 && mode != 4) continue;
          Stage s(Pattern(w, h, 1), Pattern(w, h, 2));
          if (cast_width) s.movie.AddBitmap(1, 1, "drop", Stamp(cast_width, 0x00FF0000));
          s.asset.Mode = mode;
          s.asset.Direction = direction;
          s.asset.CastMemberName = cast_width ? "drop" : "";
          s.asset.StartColor = mode == 5 ? RGB(255, 255, 0) : 0;
          testhost::RunResult run = testhost::RunTransition(
              s.transition, s.stage, s.source, testhost::StepTimes(kDuration, 60), kDuration);
          EXPECT_EQ(run.error, "") << mode << " " << w << "x" << h;
          EXPECT_TRUE(run.finished.back());
        }
      }
    }
  }
}

TEST(FireTransition, UnknownKindsDrawNothing) {
  for (int32_t mode : {-1, 7, 1000}) {
    Stage s(Pattern(30, 20, 1), Pattern(30, 20, 2));
    s.asset.Mode = mode;
    testhost::RunResult run =
        testhost::RunTransition(s.transition, s.stage, s.source, Steps({10, 128, 255}), kDuration);
    for (size_t i = 1; i < run.frames.size(); ++i) EXPECT_SAME_PICTURE(run.frames[i], s.stage);
  }
}

TEST(FireTransition, ResultStartsEachRunAsTheOldPicture) {
  // "Circle" without a stamp at progress 0 adds nothing: the frame is the old picture.
  Stage s(Pattern(64, 48, 1), Pattern(64, 48, 2));
  s.asset.Mode = 0;
  const Picture old = s.stage;
  s.Begin();
  EXPECT_SAME_PICTURE(s.Frame(0), old);
}

TEST(FireCircle, VertexCountFollowsTheStampWidth) {
  struct Case {
    int32_t frame_width, cast_width;
    size_t vertices;
  };
  const Case cases[] = {
      {640, 48, 81},  // 640 div (24 div 3) + 1
      {640, 6, 641},  // 640 div (3 div 3) + 1
      {640, 5, 81},   // spacing 0: a vertex per 8 pixels of width
      {640, 0, 81},   // no stamp at all
      {100, 700, 1},  // a stamp wider than the frame
  };
  for (const Case& c : cases) {
    Stage s(Pattern(c.frame_width, 40, 1), Pattern(c.frame_width, 40, 2));
    if (c.cast_width) s.movie.AddBitmap(1, 1, "drop", Stamp(c.cast_width, 0x00FF0000));
    s.asset.CastMemberName = "drop";
    s.Begin();
    EXPECT_EQ(s.transition.Points().size(), c.vertices) << c.cast_width;
  }
}

TEST(FireCircle, FullSizeVerticesLieOnACircleOfTwoThirdsTheWidth) {
  Stage s(Pattern(300, 200, 1), Pattern(300, 200, 2));
  s.movie.AddBitmap(1, 1, "drop", Stamp(30, 0x00FF0000));
  s.asset.CastMemberName = "drop";
  s.Begin();
  const std::vector<TPoint>& points = s.transition.Points();
  ASSERT_EQ(points.size(), 61u);
  EXPECT_EQ(points[0], (TPoint{200, 0}));  // the right, then clockwise on the screen
  EXPECT_GT(points[10].y, 0);
  for (const TPoint& p : points) EXPECT_NEAR(std::hypot(p.x, p.y), 200.0, 1.5);
}

TEST(FireCircle, StampsEveryVertexAndShowsTheNewPictureInside) {
  Stage s(Pattern(120, 80, 1), Pattern(120, 80, 2));
  s.movie.AddBitmap(1, 1, "drop", Stamp(6, 0x00112233));
  s.asset.CastMemberName = "drop";
  s.Begin();
  // At progress 0 every vertex is the centre: the opaque stamp covers (57, 37) .. (62, 42).
  const Picture& first = s.Frame(0);
  EXPECT_EQ(first.At(60, 40), 0x00112233u);  // DrawAlpha leaves the fourth byte 0
  EXPECT_EQ(first.At(57, 37), 0x00112233u);
  EXPECT_EQ(first.At(63, 43), s.stage.At(63, 43));
  // At full size the polygon holds the whole frame; the stamps lie outside it.
  const Picture& last = s.Frame(255);
  const Picture& new_picture = s.source;
  EXPECT_EQ(last.At(60, 40), new_picture.At(60, 40));
  EXPECT_EQ(last.At(0, 0), new_picture.At(0, 0));
}

TEST(FireBurningCenter, RingWidthsFollowTheirRandomWalkWithinBounds) {
  const int32_t h = 480;
  Stage s(Pattern(64, h, 1), Pattern(64, h, 2));
  s.asset.Mode = 1;
  rtl::SetRandSeed(777);
  s.Begin();
  const std::vector<int32_t>& widths = s.transition.RingWidths();
  ASSERT_EQ(widths.size(), 1256u);
  const int32_t lo = 16, hi = 48 + 16;  // max(16, 480 div 40); max(16, 480 div 10) + lo
  rtl::SetRandSeed(777);
  int32_t want = lo;
  EXPECT_EQ(widths[0], lo);
  for (size_t i = 1; i < widths.size(); ++i) {
    const int32_t up = rtl::Random(8);
    want = std::clamp(up + want - rtl::Random(8), lo, hi);
    ASSERT_EQ(widths[i], want) << i;
  }
}

TEST(FireBurningCenter, StartsAsTheOldPictureAndEndsAsTheNew) {
  // On 100 x 60 the outline is a point at progress 0 and lies beyond the frame at 255, where
  // only the bands of its lowest edges reach up into the bottom corners.
  Stage s(Pattern(100, 60, 1), Pattern(100, 60, 2));
  s.asset.Mode = 1;
  const Picture old = s.stage;
  s.Begin();
  EXPECT_SAME_PICTURE(s.Frame(0), old);
  const Picture& last = s.Frame(255);
  for (int32_t y = 0; y < 40; ++y) {
    for (int32_t x = 0; x < 100; ++x) ASSERT_EQ(last.At(x, y), s.source.At(x, y)) << x << "," << y;
  }
  EXPECT_NE(last.At(99, 59), s.source.At(99, 59));
}

TEST(FireBurningCenter, TheBandIsBlackOnTheOutlineOfTheLastEdge) {
  const int32_t w = 200, h = 160;
  Stage s(Pattern(w, h, 1), Pattern(w, h, 2));
  s.asset.Mode = 1;
  rtl::SetRandSeed(99);
  s.Begin();
  const Picture& frame = s.Frame(120);
  // The same draws as the frame: the ring widths, then two per vertex for its scale.
  rtl::SetRandSeed(99);
  for (int i = 1; i < 1256; ++i) rtl::Random(8), rtl::Random(8);
  const std::vector<TPoint>& points = s.transition.Points();
  std::vector<TPoint> q(points.size());
  for (size_t i = 0; i < points.size(); ++i) {
    const int32_t up = rtl::Random(4);
    const int32_t scale = std::min(255, up + 120 - rtl::Random(4));
    q[i] = {w / 2 + points[i].x * scale / 255, h / 2 + points[i].y * scale / 255};
  }
  // The last edge's band is drawn after every other, so its outline pixels stay black.
  const TPoint a = q[q.size() - 2], b = q.back();
  ASSERT_NE(a.x, b.x);
  const TPoint left = a.x < b.x ? a : b, right = a.x < b.x ? b : a;
  for (int32_t x = left.x; x < right.x; ++x) {
    const int32_t y = left.y + (x - left.x) * (b.y - a.y) / (b.x - a.x);
    if (x >= 0 && x < w && y >= 0 && y < h) {
      EXPECT_EQ(frame.At(x, y), 0u) << x << "," << y;
    }
  }
}

TEST(FireBurningCenter2, AFirstFrameAtFullSizeIsTheNewPicture) {
  // The outline lies beyond the frame and the flame is still cold.
  Stage s(Pattern(80, 50, 1), Pattern(80, 50, 2));
  s.asset.Mode = 2;
  s.Begin();
  EXPECT_SAME_PICTURE(s.Frame(255), s.source);
  EXPECT_EQ(s.transition.Flame().Cooling(), 3);
}

TEST(FireBurningPage, CrossFadesAndStopsSeedingAt200) {
  const int32_t w = 50, h = 30;
  Stage s(Pattern(w, h, 1), Pattern(w, h, 2));
  s.asset.Mode = 3;
  s.Begin();
  EXPECT_EQ(s.transition.Flame().Cooling(), 1);
  // Below 200 a frame draws two numbers for each of W + 1 streaks.
  const uint32_t before = rtl::RandSeed();
  s.Frame(100);
  const uint32_t after = rtl::RandSeed();
  rtl::SetRandSeed(before);
  for (int i = 0; i < 2 * (w + 1); ++i) rtl::Random(1);
  EXPECT_EQ(rtl::RandSeed(), after);
  // From 200 on no streak is added.
  s.Frame(200);
  EXPECT_EQ(rtl::RandSeed(), after);

  // With a cold flame the frame is exactly the cross-fade.
  Stage fresh(Pattern(w, h, 1), Pattern(w, h, 2));
  fresh.asset.Mode = 3;
  fresh.Begin();
  const Picture& late = fresh.Frame(230);
  TBitmap old_image, new_image, faded;
  testhost::ToBitmap(Pattern(w, h, 1), old_image);
  testhost::ToBitmap(Pattern(w, h, 2), new_image);
  faded.SetSize(w, h);
  bmp::CrossFade(old_image, 0, 0, 230, new_image, faded);
  EXPECT_SAME_PICTURE(late, testhost::FromBitmap(faded));
}

TEST(FireBurningPage2, FrontsAndTheirCopiedParts) {
  struct Case {
    int32_t direction;
    int32_t edge;  // at progress 128 on 100 x 60, worked by hand
    TRect copied;  // the part of the frame showing the new picture
  };
  const Case cases[] = {
      {0, 22, {0, 22, 100, 60}},  // q = 15: (75 * 127) >> 8 - 15
      {1, 62, {0, 0, 62, 60}},    // q = 25: (125 * 128) >> 8
      {2, 37, {0, 0, 100, 37}},   // q = 15: (75 * 128) >> 8
      {3, 24, {24, 0, 100, 60}},  // q = 50: (150 * 127) >> 8 - 50
  };
  for (const Case& c : cases) {
    Stage s(Pattern(100, 60, 1), Pattern(100, 60, 2));
    s.asset.Mode = 4;
    s.asset.Direction = c.direction;
    s.Begin();
    const Picture& frame = s.Frame(128);
    EXPECT_EQ(s.transition.LastEdge(), c.edge) << c.direction;
    auto inside = [&](int32_t x, int32_t y) {
      return x >= c.copied.left && x < c.copied.right && y >= c.copied.top && y < c.copied.bottom;
    };
    // The new picture where the front has passed and the flame is cold, the old one elsewhere.
    // East and South draw a fire line on every column or row from 0 in their first frame, so
    // their copied part is all hot.
    const bool lines_behind = c.direction == 1 || c.direction == 2;
    ExpectWhereCold(s, frame, s.source, inside, "copied", !lines_behind);
    ExpectWhereCold(
        s, frame, Pattern(100, 60, 1), [&](int32_t x, int32_t y) { return !inside(x, y); },
        "left alone");
  }
}

TEST(FireBurningPage2, TheFrontCarriesOverToTheNextRunAndOtherDirectionsOnlyBurn) {
  Stage s(Pattern(100, 60, 1), Pattern(100, 60, 2));
  s.asset.Mode = 4;
  s.Begin();
  s.Frame(255);
  EXPECT_EQ(s.transition.LastEdge(), -15);  // North overshoots by a quarter of the height
  s.End();
  s.asset.Direction = 7;
  s.Begin();
  EXPECT_EQ(s.transition.LastEdge(), -15);
  const Picture old = s.stage;
  EXPECT_SAME_PICTURE(s.Frame(128), old);  // no copy, no fire line, a cold flame
  EXPECT_EQ(s.transition.LastEdge(), -15);
}

TEST(FireRealFire, HolesOnLargeFramesFollowTheDrawsInOrder) {
  const int32_t w = 300, h = 280;
  Stage s(Pattern(w, h, 1), Pattern(w, h, 2));
  s.asset.Mode = 5;
  rtl::SetRandSeed(4242);
  s.Begin();
  rtl::SetRandSeed(4242);
  rtl::Random(h);  // the flame's starting noise row comes first
  struct Want {
    int32_t x, y, r;
  };
  std::vector<Want> want;
  auto lo = [&](int32_t side) { return 64 + rtl::Random(side / 2 - 128); };
  auto hi = [&](int32_t side) { return side / 2 + 64 + rtl::Random(side / 2 - 128); };
  auto any = [&](int32_t side) { return 64 + rtl::Random(side - 128); };
  auto radius = [&]() { return h / 3 + rtl::Random(h / 2); };
  for (int pair = 0; pair < 5; ++pair) {
    for (int k = 0; k < 2; ++k) {
      Want spot;
      switch (pair) {
        case 0:
          spot.x = lo(w), spot.y = lo(h);
          break;
        case 1:
          spot.x = hi(w), spot.y = lo(h);
          break;
        case 2:
          spot.x = hi(w), spot.y = hi(h);
          break;
        case 3:
          spot.x = lo(w), spot.y = hi(h);
          break;
        default:
          spot.x = any(w), spot.y = any(h);
          break;
      }
      spot.r = (k == 1 || pair == 4) ? radius() : h / 2;
      want.push_back(spot);
    }
  }
  for (size_t i = 0; i < want.size(); ++i) {
    const TFireSpot& f = s.transition.Fires()[i];
    EXPECT_EQ(f.X, want[i].x) << i;
    EXPECT_EQ(f.Y, want[i].y) << i;
    EXPECT_EQ(f.RMax, want[i].r) << i;
    EXPECT_EQ(f.R, 0) << i;
  }
}

TEST(FireRealFire, HolesOnSmallFramesStayInsideTheirQuarters) {
  const std::pair<int32_t, int32_t> sizes[] = {{100, 60}, {16, 16}, {255, 40}, {1, 1}};
  for (const auto& [w, h] : sizes) {
    Stage s(Pattern(w, h, 1), Pattern(w, h, 2));
    s.asset.Mode = 5;
    s.Begin();
    for (int i = 0; i < 10; ++i) {
      const TFireSpot& f = s.transition.Fires()[size_t(i)];
      const bool right = i >= 2 && i < 6, below = i >= 4 && i < 8;
      if (i < 8) {
        EXPECT_GE(f.X, right ? w / 2 : 0) << i;
        EXPECT_LE(f.X, right ? w - 1 : std::max(0, w / 2 - 1)) << i;
        EXPECT_GE(f.Y, below ? h / 2 : 0) << i;
        EXPECT_LE(f.Y, below ? h - 1 : std::max(0, h / 2 - 1)) << i;
      }
      EXPECT_GE(f.X, 0);
      EXPECT_LE(f.X, std::max(0, w - 1));
    }
  }
}

TEST(FireRealFire, HolesUseTheRadiiOfTheFrameBeforeAndCoolingDropsAfter200) {
  const int32_t w = 260, h = 260;
  Stage s(Pattern(w, h, 1), Pattern(w, h, 2));
  s.asset.Mode = 5;
  s.Begin();
  EXPECT_EQ(s.transition.Flame().Cooling(), 4);
  // The first frame has radii 0: no hole yet, whatever the progress.
  const Picture& first = s.Frame(128);
  ExpectWhereCold(
      s, first, Pattern(w, h, 1), [](int32_t, int32_t) { return true; }, "no hole");
  EXPECT_EQ(s.transition.Fires()[0].R, s.transition.Fires()[0].RMax * 128 / 255);
  // The second frame opens the holes at the radii the first computed.
  TRegion holes, hole;
  for (const TFireSpot& f : s.transition.Fires()) {
    hole.SetEllipse(f.X - f.R, f.Y - f.R, f.X + f.R, f.Y + f.R);
    holes.Unite(hole);
  }
  const Picture& second = s.Frame(200);
  EXPECT_EQ(s.transition.Flame().Cooling(), 4);
  ExpectWhereCold(
      s, second, s.source, [&](int32_t x, int32_t y) { return holes.Contains(x, y); }, "holes");
  s.Frame(201);
  EXPECT_EQ(s.transition.Flame().Cooling(), 2);
}

TEST(FireRotation, TwoWedgesOfTheOldPictureShrinkAsTheBarTurns) {
  const int32_t w = 100, h = 60;
  Stage s(Pattern(w, h, 1), Pattern(w, h, 2));
  s.asset.Mode = 6;
  s.Begin();
  const Picture old = Pattern(w, h, 1);
  // At 0 the wedges cover the whole frame.
  ExpectWhereCold(
      s, s.Frame(0), old, [](int32_t, int32_t) { return true; }, "start");
  // At 100 the bar stands almost upright (89 degrees): the old picture remains in the upper
  // right and the lower left quarters.
  const Picture& mid = s.Frame(100);
  auto quarter = [&](bool right, bool below) {
    return [=](int32_t x, int32_t y) {
      return (right ? x >= 60 : x < 40) && (below ? y >= 35 : y < 25);
    };
  };
  ExpectWhereCold(s, mid, old, quarter(true, false), "upper right");
  ExpectWhereCold(s, mid, old, quarter(false, true), "lower left");
  ExpectWhereCold(s, mid, s.source, quarter(false, false), "upper left");
  ExpectWhereCold(s, mid, s.source, quarter(true, true), "lower right");
  // From 200 on only the new picture and the dying flames remain.
  ExpectWhereCold(
      s, s.Frame(220), s.source, [](int32_t, int32_t) { return true; }, "end");
}

TEST(FireFlameKinds, OneFlameStepPerFrameAndNoneForTheStampKinds) {
  for (int32_t mode = 0; mode <= 6; ++mode) {
    Stage s(Pattern(40, 30, 1), Pattern(40, 30, 2));
    s.asset.Mode = mode;
    s.Begin();
    const int32_t row = s.transition.Flame().NoiseRow();
    for (int32_t p : {10, 10, 10}) s.Frame(p);
    const int32_t steps = mode >= 2 ? 3 : 0;
    EXPECT_EQ(s.transition.Flame().NoiseRow(), mode >= 2 ? (row + steps) % 160 : row) << mode;
  }
}

TEST(FireFlameKinds, TheFlameTakesTheAuthorsColours) {
  Stage s(Pattern(40, 30, 1), Pattern(40, 30, 2));
  s.asset.Mode = 3;
  s.asset.StartColor = RGB(10, 200, 30);
  s.asset.EndColor = RGB(0, 0, 90);
  s.Begin();
  EXPECT_EQ(s.transition.Flame().Palette()[255], RGB(10, 200, 30));
  EXPECT_EQ(s.transition.Flame().Palette()[127], RGB(0, 0, 90));
  EXPECT_EQ(s.transition.Flame().Width(), 40);
  EXPECT_EQ(s.transition.Flame().Height(), 30);
}

}  // namespace
