// "Sand" and "SideWind": frames that build on the previous one, checked against a model of the
// draws in their stated order, and a few hand-worked properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <set>

#include "platform/rtl/random.h"
#include "tests/wind/wind_test_support.h"

namespace {

using testhost::Picture;
using windtest::Settings;
using windtest::Wind;

constexpr int32_t kSand = 0, kSideWind = 1;

// ---- "Sand" -------------------------------------------------------------------------------

std::array<uint32_t, 256> ModelSandPalette() {
  std::array<uint32_t, 256> palette{};
  for (uint32_t& p : palette) {
    const uint32_t q = uint32_t(rtl::Random(90));
    p = (80 + q) | (120 + q) << 8 | (140 + q) << 16;  // as a row pixel: blue low
  }
  return palette;
}

// One "Sand" frame, drawing in the stated order: per row Random(64), then one Random(256) per
// position from left to right, positions past the right edge included.
void ModelSandFrame(Picture& result, const Picture& new_picture,
                    const std::array<uint32_t, 256>& palette, int32_t p) {
  const int32_t w = result.width;
  if (p >= 128) result = new_picture;
  const int32_t reach = p < 128 ? w * p / 127 : w * (p - 127) / 127;
  for (int32_t r = 0; r < result.height; ++r) {
    const int32_t ragged = rtl::Random(64) + reach;
    const int32_t from = p < 128 ? 0 : ragged, to = p < 128 ? ragged : w - 1;
    for (int32_t x = from; x <= to; ++x) {
      const uint32_t sand = palette[size_t(rtl::Random(256))];
      if (x < w) result.At(x, r) = sand;
    }
  }
}

TEST(WindSand, FramesFollowTheDrawsRowByRowOverTheWholeRun) {
  const Picture old_picture = testhost::Pattern(130, 3, 1),
                new_picture = testhost::Pattern(130, 3, 2);
  const std::vector<int32_t> progress = {0, 40, 127, 128, 200, 254, 255};
  Wind wind({kSand});
  rtl::SetRandSeed(2024);
  const auto run = wind.Run(old_picture, new_picture, progress);
  ASSERT_EQ(run.error, "");

  rtl::SetRandSeed(2024);
  const auto palette = ModelSandPalette();
  Picture want = old_picture;
  for (size_t i = 0; i < progress.size(); ++i) {
    ModelSandFrame(want, new_picture, palette, progress[i]);
    EXPECT_SAME_PICTURE(run.frames[i + 1], want) << "progress " << progress[i];
  }
}

TEST(WindSand, PaletteIsLightBrownAndProgress127IsAllSand) {
  Wind wind({kSand});
  const Picture old_picture = testhost::Pattern(40, 20, 3), new_picture(40, 20, 0);
  const auto run = wind.Run(old_picture, new_picture, {127, 255});
  std::set<uint32_t> sand;
  for (uint32_t c : wind.transition.SandColors()) {
    const uint32_t r = c & 0xFF, g = (c >> 8) & 0xFF, b = (c >> 16) & 0xFF;
    EXPECT_EQ(c >> 24, 0u);
    EXPECT_EQ(r - 140, g - 120);
    EXPECT_EQ(r - 140, b - 80);
    EXPECT_LT(r - 140, 90u);
    sand.insert(b | g << 8 | r << 16);
  }
  for (uint32_t pixel : run.frames[1].pixels) EXPECT_TRUE(sand.count(pixel)) << std::hex << pixel;
  EXPECT_SAME_PICTURE(run.frames[2], new_picture);  // no sand is left at the end
}

TEST(WindSand, AtProgress128TheNewPictureShowsUpToARaggedBorder) {
  // W = 254: the border lies between columns 254 div 127 = 2 and 2 + 63.
  const Picture old_picture = testhost::Pattern(254, 50, 4), new_picture(254, 50, 0x010203);
  Wind wind({kSand});
  const Picture frame = wind.Run(old_picture, new_picture, {128}).frames[1];
  for (int32_t r = 0; r < 50; ++r) {
    for (int32_t x = 0; x < 254; ++x) {
      const bool is_new = frame.At(x, r) == 0x010203u;
      if (x < 2) {
        EXPECT_TRUE(is_new) << x << "," << r;
      } else if (x > 65) {
        EXPECT_FALSE(is_new) << x << "," << r;
      }
    }
  }
}

// ---- "SideWind" ---------------------------------------------------------------------------

uint32_t ModelGetPixel(const Picture& p, int32_t x, int32_t y) {
  if (x < 0 || y < 0 || x >= p.width || y >= p.height) return 0;
  return p.At(x, y);
}

// The sample's bytes weighted by a = min(255, its fourth byte + 4k) over the result's pixel:
// (existing * a + sample * (255 - a)) >> 8 for every byte, the fourth one included (whose
// "sample" is a itself).
void ModelDust(Picture& result, const Picture& old_picture, int32_t sx, int32_t sy, int32_t dx,
               int32_t dy, int32_t k) {
  if (dx < 0 || dy < 0 || dx >= result.width || dy >= result.height) return;
  const uint32_t s = ModelGetPixel(old_picture, sx, sy);
  const uint32_t a = std::min<uint32_t>(255, (s >> 24) + 4 * uint32_t(k));
  const uint32_t sample[4] = {s & 0xFF, (s >> 8) & 0xFF, (s >> 16) & 0xFF, a};
  uint32_t& d = result.At(dx, dy);
  uint32_t out = 0;
  for (int i = 0; i < 4; ++i) {
    const uint32_t e = (d >> (8 * i)) & 0xFF;
    out |= ((e * a + sample[i] * (255 - a)) >> 8) << (8 * i);
  }
  d = out;
}

void ModelCopy(Picture& result, const Picture& from, int32_t r, int32_t x0, int32_t x1) {
  for (int32_t x = std::max(x0, 0); x < std::min(x1, result.width); ++x) {
    result.At(x, r) = from.At(x, r);
  }
}

// One "SideWind" frame, straight from the description of the kind.
void ModelSideWindFrame(Picture& res, const Picture& old_p, const Picture& new_p, int32_t dir,
                        int32_t p) {
  const int32_t w = res.width, h = res.height;
  if (dir == 0 || dir == 4) {
    const int32_t edge = dir == 0 ? h * (255 - p) / 255 : h * p / 255;
    for (int32_t r = dir == 0 ? edge : 0; r < (dir == 0 ? h : edge); ++r) {
      ModelCopy(res, new_p, r, 0, w);
    }
    for (int32_t c = 0; c < w; ++c) {
      for (int32_t k = 1; k <= 64; ++k) {
        int32_t sx, sy;
        if (dir == 0) {
          const int32_t a = rtl::Random(4), b = rtl::Random(4);
          sx = c - a + b;
          sy = edge + rtl::Random(64);
        } else {
          sy = edge - rtl::Random(64);
          const int32_t a = rtl::Random(4), b = rtl::Random(4);
          sx = c - a + b;
        }
        ModelDust(res, old_p, sx, sy, c, dir == 0 ? edge - k : edge + k, k);
      }
    }
    return;
  }
  const bool from_left = dir <= 3;
  const bool diagonal = dir % 2 == 1;
  const int32_t edge = (diagonal ? 2 : 1) * w * (from_left ? p : 255 - p) / 255;
  for (int32_t r = 0; r < h; ++r) {
    int32_t shift = 0;
    if (dir == 1 || dir == 5) shift = -w + r;
    if (dir == 3 || dir == 7) shift = -r;
    const int32_t f = shift + edge;
    if (from_left) {
      ModelCopy(res, new_p, r, 0, f);
    } else {
      ModelCopy(res, new_p, r, f, w);
    }
    for (int32_t k = 1; k <= 64; ++k) {
      const int32_t a = rtl::Random(4), b = rtl::Random(4);
      const int32_t sy = r - a + b;
      const int32_t sx = f - rtl::Random(64);
      ModelDust(res, old_p, sx, sy, f + k, r, k);
    }
  }
}

TEST(WindSideWind, FramesFollowTheDrawsAndBuildOnEachOtherInEveryDirection) {
  // Wider than the dust band in one direction and narrower in the other, fourth bytes set so
  // that the alpha sum and the blend of the fourth byte show.
  const Picture old_picture = testhost::MakePicture(70, 9, [](int32_t x, int32_t y) {
    return uint32_t(x * 3 + y * 29) * 0x010307u | (uint32_t(x) << 26);
  });
  const Picture new_picture = testhost::Pattern(70, 9, 5);
  const std::vector<int32_t> progress = {0, 3, 100, 180, 254, 255};
  for (int32_t direction = 0; direction < 8; ++direction) {
    Wind wind({kSideWind, direction});
    rtl::SetRandSeed(300 + uint32_t(direction));
    const auto run = wind.Run(old_picture, new_picture, progress);
    ASSERT_EQ(run.error, "");

    rtl::SetRandSeed(300 + uint32_t(direction));
    Picture want = old_picture;
    for (size_t i = 0; i < progress.size(); ++i) {
      ModelSideWindFrame(want, old_picture, new_picture, direction, progress[i]);
      EXPECT_SAME_PICTURE(run.frames[i + 1], want)
          << "direction " << direction << " progress " << progress[i];
    }
  }
}

TEST(WindSideWind, RowOffsetsSlantTheDiagonalFronts) {
  const Picture old_picture = testhost::Pattern(5, 4, 6);
  const std::vector<int32_t> straight = {0, 0, 0, 0}, from_left_of_the_image = {-5, -4, -3, -2},
                             leaning_left = {0, -1, -2, -3};
  const std::vector<int32_t>* want[8] = {
      &straight, &from_left_of_the_image, &straight, &leaning_left,
      &straight, &from_left_of_the_image, &straight, &leaning_left};
  for (int32_t direction = 0; direction < 8; ++direction) {
    Wind wind({kSideWind, direction});
    Picture snapshot = old_picture;
    wind.transition.BeginTransition(snapshot.Surface(), 5, 4, {0, 0, 5, 4});
    EXPECT_EQ(wind.transition.RowShift(), *want[direction]) << "direction " << direction;
  }
}

TEST(WindSideWind, EastAtTheStartDarkensTheColumnsNextToTheLeftEdge) {
  // The front stands at column 0 and copies nothing; the dust is sampled at or left of the
  // image, so mostly black, and most opaque at column 1 (alpha 4) where white becomes at most 3
  // unless the sample happened to be the white column 0.
  const Picture white(100, 30, 0xFFFFFF), new_picture(100, 30, 0x00FF00);
  Wind wind({kSideWind, 2});
  const Picture frame = wind.Run(white, new_picture, {0}).frames[1];
  int32_t black_at_column_1 = 0;
  for (int32_t r = 0; r < 30; ++r) {
    EXPECT_EQ(frame.At(0, r), 0xFFFFFFu);
    if ((frame.At(1, r) & 0xFFFFFF) == 0x030303) ++black_at_column_1;
    EXPECT_EQ(frame.At(70, r), 0xFFFFFFu);  // beyond the 64 dust columns
    for (int32_t x = 0; x < 100; ++x) EXPECT_NE(frame.At(x, r), 0x00FF00u);
  }
  EXPECT_GT(black_at_column_1, 20);
}

TEST(WindSideWind, DiagonalFrontCrossesAWideStageCompletely) {
  // At the start no row shows the new picture, at the end every row does. The fronts from the
  // right lay their dust on the new picture's side, so there the first 64 columns may still
  // carry dust in the last frame.
  const Picture old_picture(80, 30, 0x112233), new_picture(80, 30, 0x00FF00);
  for (int32_t direction : {1, 3, 5, 7}) {
    Wind wind({kSideWind, direction});
    const auto run = wind.Run(old_picture, new_picture, {0, 255});
    for (uint32_t pixel : run.frames[1].pixels) ASSERT_NE(pixel, 0x00FF00u) << direction;
    if (direction <= 3) {
      EXPECT_SAME_PICTURE(run.frames[2], new_picture) << direction;
    }
    for (int32_t r = 0; r < 30; ++r) {
      for (int32_t x = 65; x < 80; ++x) {
        ASSERT_EQ(run.frames[2].At(x, r), 0x00FF00u) << direction << ": " << x << "," << r;
      }
    }
  }
}

TEST(WindSideWind, DirectionOutsideTheListDrawsNothing) {
  const Picture old_picture = testhost::Pattern(20, 10, 7),
                new_picture = testhost::Pattern(20, 10, 8);
  for (int32_t direction : {-1, 8}) {
    Wind wind({kSideWind, direction});
    for (const Picture& frame : wind.Run(old_picture, new_picture, {10, 255}).frames) {
      EXPECT_SAME_PICTURE(frame, old_picture);
    }
  }
}

// ---- every kind -----------------------------------------------------------------------------

TEST(WindKinds, ModeOutsideTheListKeepsTheOldPicture) {
  const Picture old_picture = testhost::Pattern(16, 16, 9),
                new_picture = testhost::Pattern(16, 16, 10);
  for (int32_t mode : {-1, 8, 42}) {
    Wind wind({mode});
    const auto run = wind.Run(old_picture, new_picture, {1, 128, 255});
    ASSERT_EQ(run.error, "");
    for (const Picture& frame : run.frames) EXPECT_SAME_PICTURE(frame, old_picture);
    EXPECT_SAME_PICTURE(run.final_stage, new_picture);
  }
}

TEST(WindKinds, EveryKindAndDirectionRunsOnTinyAndOddStages) {
  const TRect stages[] = {{0, 0, 1, 1},  {0, 0, 16, 16}, {0, 0, 100, 60},
                          {0, 0, 3, 70}, {0, 0, 0, 4},   {0, 0, 5, 0}};
  for (const TRect& stage : stages) {
    const Picture old_picture = testhost::Pattern(stage.right, stage.bottom, 11);
    const Picture new_picture = testhost::Pattern(stage.right, stage.bottom, 12);
    for (int32_t mode = 0; mode < 8; ++mode) {
      for (int32_t direction = 0; direction < 8; ++direction) {
        for (int32_t size : {1, 100}) {
          Wind wind({mode, direction, size});
          const auto run = wind.Run(old_picture, new_picture, testhost::StepTimes(255, 30));
          ASSERT_EQ(run.error, "") << mode << "/" << direction;
          EXPECT_TRUE(run.finished.back());
          EXPECT_SAME_PICTURE(run.final_stage, new_picture);
        }
      }
    }
  }
}

TEST(WindKinds, StoredSizesOutsideTheDialogRangeStaySafe) {
  const Picture old_picture = testhost::Pattern(16, 9, 13),
                new_picture = testhost::Pattern(16, 9, 14);
  for (int32_t mode : {5, 6, 7}) {
    for (int32_t size : {0, -100, 2147483647, -2147483647 - 1}) {
      Wind wind({mode, 0, size});
      EXPECT_EQ(wind.Run(old_picture, new_picture, {2, 128, 255}).error, "") << size;
    }
  }
}

TEST(WindKinds, ANewRunRebuildsTheTablesForItsStage) {
  Wind wind({4});
  const Picture a = testhost::Pattern(8, 8, 15), b = testhost::Pattern(3, 2, 16);
  EXPECT_EQ(wind.Run(a, a, {128}).error, "");
  EXPECT_EQ(wind.transition.Particles().size(), 64u);
  const auto run = wind.Run(b, b, {0, 255});
  EXPECT_EQ(run.error, "");
  EXPECT_EQ(wind.transition.Particles().size(), 6u);
  EXPECT_SAME_PICTURE(run.frames[1], b);
}

}  // namespace
