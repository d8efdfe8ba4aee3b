// The particle kinds: destinations (with their random draws in table order) and the frames
// composed from them.
#include <gtest/gtest.h>

#include <cmath>
#include <functional>
#include <set>

#include "platform/rtl/parallel.h"
#include "platform/rtl/random.h"
#include "tests/wind/wind_test_support.h"

namespace {

using testhost::Picture;
using windtest::Settings;
using windtest::Wind;

constexpr int32_t kPush = 2, kBlackHole = 3, kExpand = 4, kLoop = 5, kCenter = 6, kExplosion = 7;

// Starts a run so that the particle table is built, without rendering anything.
void Begin(Wind& wind, Picture old_picture) {
  wind.transition.BeginTransition(old_picture.Surface(), old_picture.width, old_picture.height,
                                  {0, 0, old_picture.width, old_picture.height});
}

TEST(WindTables, HoldQuarterDegreeCosinesAndSinesInSixteenSixteen) {
  Wind wind({});
  // The degree factor is a hair above pi/180, so 60 degrees has a cosine just under 0.5.
  struct Case {
    int index, cos, sin;
  } cases[] = {{0, 65536, 0},    {240, 32767, 56755}, {360, 0, 65536},
               {720, -65536, 0}, {1080, 0, -65536},   {1440, 65536, 0}};
  for (const Case& c : cases) {
    EXPECT_EQ(wind.transition.CosTable()[size_t(c.index)], c.cos) << c.index;
    EXPECT_EQ(wind.transition.SinTable()[size_t(c.index)], c.sin) << c.index;
  }
}

TEST(WindTables, ConstructorDoesNotDrawRandomNumbers) {
  rtl::SetRandSeed(1234);
  Wind wind({});
  EXPECT_EQ(rtl::RandSeed(), 1234u);
}

// Draws in the order of the destination table: first for X, then for Y.
int32_t Beyond(int32_t extent) {
  return extent + rtl::Random(extent);
}
int32_t Before(int32_t extent) {
  return -rtl::Random(extent);
}

TEST(WindPush, SendsEachPixelOffTheStageDrawingXThenY) {
  const int32_t w = 4, h = 3;
  const Picture old_picture = testhost::Pattern(w, h, 7);
  using Rule = std::function<TPoint(int32_t c, int32_t r)>;
  const Rule rules[8] = {
      [&](int32_t c, int32_t) {
        return TPoint{c, Before(h)};
      },
      [&](int32_t, int32_t) {
        const int32_t x = Beyond(w);
        return TPoint{x, Before(h)};
      },
      [&](int32_t, int32_t r) {
        return TPoint{Beyond(w), r};
      },
      [&](int32_t, int32_t) {
        const int32_t x = Beyond(w);
        return TPoint{x, Beyond(h)};
      },
      [&](int32_t c, int32_t) {
        return TPoint{c, Beyond(h)};
      },
      [&](int32_t, int32_t) {
        const int32_t x = Before(w);
        return TPoint{x, Beyond(h)};
      },
      [&](int32_t, int32_t r) {
        return TPoint{Before(w), r};
      },
      [&](int32_t, int32_t) {
        const int32_t x = Before(w);
        return TPoint{x, Before(h)};
      },
  };
  // The table is made in bands of rows on several threads, each row from the seed that
  // drawing in order reaches there; the generator goes on after the last particle's draws.
  rtl::SetThreadCount(3);
  for (int32_t direction = 0; direction < 8; ++direction) {
    Wind wind({kPush, direction});
    rtl::SetRandSeed(99 + uint32_t(direction));
    Begin(wind, old_picture);
    const uint32_t after = rtl::RandSeed();
    rtl::SetRandSeed(99 + uint32_t(direction));
    const auto& particles = wind.transition.Particles();
    ASSERT_EQ(particles.size(), size_t(w * h));
    for (int32_t n = 0; n < w * h; ++n) {
      const int32_t c = n % w, r = n / w;
      const TPoint to = rules[direction](c, r);
      EXPECT_EQ(particles[size_t(n)].X, to.x) << "direction " << direction << " particle " << n;
      EXPECT_EQ(particles[size_t(n)].Y, to.y) << "direction " << direction << " particle " << n;
    }
    EXPECT_EQ(rtl::RandSeed(), after) << "direction " << direction;
  }
  rtl::SetThreadCount(1);
}

TEST(WindPush, DirectionOutsideTheListKeepsEveryPixelInPlace) {
  const Picture old_picture = testhost::Pattern(5, 4, 1), new_picture = testhost::Pattern(5, 4, 2);
  for (int32_t direction : {-1, 8, 1000}) {
    Wind wind({kPush, direction});
    rtl::SetRandSeed(5);
    const auto run = wind.Run(old_picture, new_picture, {2, 128, 255});
    EXPECT_EQ(rtl::RandSeed(), 5u) << "no numbers are drawn";
    ASSERT_EQ(run.error, "");
    for (const Picture& frame : run.frames) EXPECT_SAME_PICTURE(frame, old_picture);
  }
}

TEST(WindBlackHole, TurnOfOneStepRightSeenFromTheCentreGoesToCosAndSinAsRadians) {
  // 3 x 3: centre (1, 1), radius Trunc(3 / 1.44) = 2. Along the centre row the turn is 0 (to
  // (2, 0)) except left of the centre, where it is about 180.
  Wind wind({kBlackHole});
  Begin(wind, testhost::Pattern(3, 3, 3));
  const TPoint want[9] = {{1, 1},   {1, 1}, {1, 0},  //
                          {-1, -1}, {2, 0}, {2, 0},  //
                          {1, 1},   {1, 1}, {-1, 1}};
  const auto& particles = wind.transition.Particles();
  for (size_t n = 0; n < 9; ++n) {
    EXPECT_EQ((TPoint{particles[n].X, particles[n].Y}), want[n]) << "particle " << n;
  }
}

TEST(WindExpand, SendsEachQuarterPastItsOwnCorner) {
  // Column W div 2 belongs to the right half, row H div 2 to the lower half.
  const int32_t w = 5, h = 3;
  rtl::SetThreadCount(3);
  Wind wind({kExpand});
  rtl::SetRandSeed(42);
  Begin(wind, testhost::Pattern(w, h, 4));
  const uint32_t after = rtl::RandSeed();
  rtl::SetRandSeed(42);
  const auto& particles = wind.transition.Particles();
  for (int32_t n = 0; n < w * h; ++n) {
    const int32_t c = n % w, r = n / w;
    const int32_t x = c < 2 ? -rtl::Random(200) : w + rtl::Random(200);
    const int32_t y = r < 1 ? -rtl::Random(200) : h + rtl::Random(200);
    EXPECT_EQ(particles[size_t(n)].X, x) << n;
    EXPECT_EQ(particles[size_t(n)].Y, y) << n;
  }
  EXPECT_EQ(rtl::RandSeed(), after);
  rtl::SetThreadCount(1);
}

TEST(WindCenter, SendsPixelsOutAlongTheirDirectionThroughTheFixedPointTables) {
  // 5 x 1, centre (2, 0), R = Trunc(5 / 1.44) = 3. Left of the centre the direction is a
  // hair under 180 degrees (index 719): cos -65535, so X = 2 + (-65535 * 3) div 65536 = 0.
  Wind wind({kCenter, 0, 100});
  Begin(wind, testhost::Pattern(5, 1, 5));
  const int32_t want_x[5] = {0, 0, 5, 5, 5};
  for (size_t n = 0; n < 5; ++n) {
    EXPECT_EQ(wind.transition.Particles()[n].X, want_x[n]) << n;
    EXPECT_EQ(wind.transition.Particles()[n].Y, 0) << n;
  }
}

TEST(WindLoop, MirrorsCenterAcrossTheCentreRow) {
  const Picture old_picture = testhost::Pattern(31, 17, 6);
  Wind loop({kLoop, 0, 60}), center({kCenter, 0, 60});
  Begin(loop, old_picture);
  Begin(center, old_picture);
  const auto &a = loop.transition.Particles(), &b = center.transition.Particles();
  ASSERT_EQ(a.size(), b.size());
  for (size_t n = 0; n < a.size(); ++n) {
    EXPECT_EQ(a[n].X, b[n].X) << n;
    EXPECT_EQ(a[n].Y + b[n].Y, 2 * 8) << n;
  }
}

TEST(WindLoopAndCenter, CenterKeepsTheVerticalSenseAndLoopFlipsIt) {
  // 9 x 9, centre (4, 4), R = Trunc(9 / 1.44) = 6. The pixel above the centre points a hair
  // under 270 degrees (index 1079: cos -285, sin -65535), the one below a hair under 90
  // (index 359: cos 285, sin 65535); (-65535 * 6) div 65536 = -5.
  struct Case {
    int32_t mode, column, row;
    TPoint to;
  } cases[] = {{kCenter, 4, 0, {4, -1}},
               {kCenter, 4, 8, {4, 9}},
               {kLoop, 4, 0, {4, 9}},
               {kLoop, 4, 8, {4, -1}}};
  for (const Case& c : cases) {
    Wind wind({c.mode, 0, 100});
    Begin(wind, testhost::Pattern(9, 9, 5));
    const TWindParticle& p = wind.transition.Particles()[size_t(c.row * 9 + c.column)];
    EXPECT_EQ((TPoint{p.X, p.Y}), c.to) << "mode " << c.mode << " row " << c.row;
  }
}

TEST(WindExplosion, SendsEachPixelToARandomWholeDegreeOfTheLoopCircle) {
  const int32_t w = 7, h = 4, cx = 3, cy = 2;
  const double radius = 2;  // Trunc((7 / 1.44) * 50 / 100)
  rtl::SetThreadCount(3);
  Wind wind({kExplosion, 0, 50});
  rtl::SetRandSeed(77);
  Begin(wind, testhost::Pattern(w, h, 8));
  const uint32_t after = rtl::RandSeed();
  rtl::SetRandSeed(77);
  for (int32_t n = 0; n < w * h; ++n) {
    const double e = rtl::Random(360) * 0.01745329252;
    const auto& p = wind.transition.Particles()[size_t(n)];
    EXPECT_EQ(p.X, int32_t(std::trunc(std::cos(e) * radius)) + cx) << n;
    EXPECT_EQ(p.Y, cy - int32_t(std::trunc(std::sin(e) * radius))) << n;
  }
  EXPECT_EQ(rtl::RandSeed(), after);
  rtl::SetThreadCount(1);
}

TEST(WindParticles, FramesMoveParticlesByProgressOver256OverTheNewPicture) {
  // "Center" on 5 x 1 sends the pixels to X = 0, 0, 5, 5, 5. At progress 128 they stand at
  // c + (X - c) * 128 div 256 = 0, 1 (the -0.5 truncates toward zero), 3, 4, 4: column 2 shows
  // the new picture and column 4 ends with the later particle.
  const Picture old_picture = testhost::Pattern(5, 1, 10),
                new_picture = testhost::Pattern(5, 1, 11);
  Wind wind({kCenter, 0, 100});
  const auto run = wind.Run(old_picture, new_picture, {0, 1, 2, 128});
  ASSERT_EQ(run.error, "");
  EXPECT_SAME_PICTURE(run.frames[1], old_picture);
  EXPECT_SAME_PICTURE(run.frames[2], old_picture);
  EXPECT_SAME_PICTURE(run.frames[3], old_picture);  // 2/256 of at most 3 pixels is no move
  Picture want = old_picture;
  want.At(2, 0) = new_picture.At(2, 0);
  want.At(3, 0) = old_picture.At(2, 0);
  want.At(4, 0) = old_picture.At(4, 0);
  EXPECT_SAME_PICTURE(run.frames[4], want);
}

TEST(WindParticles, AtProgressTwoTheNewPictureShowsWhereNoParticleLands) {
  // "Push" "East" on 300 x 2: destinations 300 + Random(300), so the particles of the first
  // columns move by (X - c) * 2 div 256 >= 2 and nothing lands in columns 0 and 1.
  const Picture old_picture = testhost::Pattern(300, 2, 12),
                new_picture = testhost::Pattern(300, 2, 13);
  Wind wind({kPush, 2});
  const auto run = wind.Run(old_picture, new_picture, {2});
  for (int32_t r = 0; r < 2; ++r) {
    EXPECT_EQ(run.frames[1].At(0, r), new_picture.At(0, r));
    EXPECT_EQ(run.frames[1].At(1, r), new_picture.At(1, r));
  }
}

TEST(WindParticles, ParticleEndingInRowAndColumnZeroIsDrawnThere) {
  // "Nord- West" on 1 x 1: the only particle flies to (-Random(1), -Random(1)) = (0, 0).
  const Picture old_picture(1, 1, 0x123456), new_picture(1, 1, 0x654321);
  Wind wind({kPush, 7});
  const auto run = wind.Run(old_picture, new_picture, {255});
  EXPECT_EQ(run.frames[1].At(0, 0), 0x123456u);
}

TEST(WindLoopAndCenter, FullSizeLeavesTheStageAndSizeOneGathersARing) {
  const Picture old_picture(640, 480, 0x0000FF), new_picture(640, 480, 0x00FF00);
  for (int32_t mode : {kLoop, kCenter}) {
    Wind full({mode, 0, 100});  // R = 444: every destination lies outside the stage
    EXPECT_SAME_PICTURE(full.Run(old_picture, new_picture, {255}).frames[1], new_picture);

    // R = 4: at the end the old pixels stand 1/256 of their way short of that ring.
    Wind small({mode, 0, 1});
    const Picture frame = small.Run(old_picture, new_picture, {255}).frames[1];
    int32_t old_pixels = 0;
    for (int32_t y = 0; y < 480; ++y) {
      for (int32_t x = 0; x < 640; ++x) {
        if (frame.At(x, y) != old_picture.At(x, y)) continue;
        ++old_pixels;
        EXPECT_LE(std::hypot(x - 320, y - 240), 7.0) << x << "," << y;
      }
    }
    EXPECT_GT(old_pixels, 8) << "mode " << mode;
  }
}

TEST(WindParticles, StageTooLargeForTheParticleTableIsACleanError) {
  const uint64_t limit_pixels =
      TMervoWindTransition::kMaxParticleTableBytes / sizeof(TWindParticle);
  EXPECT_NO_THROW(TMervoWindTransition::CheckParticleTableSize(1920, 1080));
  const int32_t side = TMervoWindTransition::kMaxParticleStageSide;
  EXPECT_NO_THROW(TMervoWindTransition::CheckParticleTableSize(side, 1));
  EXPECT_THROW(TMervoWindTransition::CheckParticleTableSize(1, side + 1), std::runtime_error);
  EXPECT_NO_THROW(TMervoWindTransition::CheckParticleTableSize(64, int32_t(limit_pixels / 64)));
  EXPECT_THROW(TMervoWindTransition::CheckParticleTableSize(64, int32_t(limit_pixels / 64) + 1),
               std::runtime_error);
  try {
    TMervoWindTransition::CheckParticleTableSize(40000, 40000);
    FAIL() << "no error";
  } catch (const std::runtime_error& e) {
    EXPECT_NE(std::string(e.what()).find("40000 x 40000"), std::string::npos) << e.what();
  }
}

}  // namespace
