// The flame simulation: sizes, palettes, the passes of a step, drawing, plotting and lines, and
// the seed generators, on small grids whose every cell is worked out by hand.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <utility>

#include "fire/fire_colors.h"
#include "platform/rtl/parallel.h"
#include "platform/rtl/random.h"
#include "tests/fire/fire_test_support.h"

namespace {

using firetest::Cells;
using firetest::ColdNoiseFlame;
using firetest::Noise;
using firetest::SetCell;
using Grid = std::vector<std::vector<int>>;

Grid Zeros(int32_t w, int32_t h) {
  return Grid(size_t(h), std::vector<int>(size_t(w), 0));
}

// The cells holding heat, as (x, y).
std::set<std::pair<int, int>> HotCells(TFlame& flame) {
  std::set<std::pair<int, int>> hot;
  for (int32_t y = 0; y < flame.Height(); ++y) {
    for (int32_t x = 0; x < flame.Width(); ++x) {
      if (flame.Cell(x, y) != 0) hot.insert({x, y});
    }
  }
  return hot;
}

TEST(FlameSettings, SizesAndCoolingKeepTheirLimits) {
  TFlame flame(Noise({{0}}));
  EXPECT_EQ(flame.Buffer(), nullptr);
  flame.SetWidth(3);
  flame.SetHeight(0);
  EXPECT_EQ(flame.Width(), 10);
  EXPECT_EQ(flame.Height(), 5);
  ASSERT_NE(flame.Buffer(), nullptr);
  EXPECT_EQ(flame.Buffer()->PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(flame.Buffer()->Width(), 10);
  EXPECT_EQ(flame.Buffer()->Height(), 5);
  flame.SetWidth(37);
  EXPECT_EQ(flame.Width(), 37);

  const std::pair<int32_t, int32_t> cooling[] = {{12, 10}, {-1, 0}, {0, 0}, {10, 10}, {4, 4}};
  for (const auto& [asked, kept] : cooling) {
    flame.SetCooling(asked);
    EXPECT_EQ(flame.Cooling(), kept) << asked;
  }
}

TEST(FlameSettings, ConstructorLoadsTheNoiseResourceAsGreyBytes) {
  TFlame flame;
  const TBitmap& noise = flame.Noise();
  EXPECT_EQ(noise.Width(), 204);
  EXPECT_EQ(noise.Height(), 160);
  EXPECT_EQ(noise.PixelFormat(), TPixelFormat::pf8bit);
  int lo = 255, hi = 0;
  for (int32_t y = 0; y < noise.Height(); ++y) {
    for (int32_t x = 0; x < noise.Width(); ++x) {
      lo = std::min<int>(lo, noise.ScanLine(y)[x]);
      hi = std::max<int>(hi, noise.ScanLine(y)[x]);
    }
  }
  // Soft grey blobs on a dark ground, within the grey levels the texture is drawn with.
  EXPECT_GE(lo, 17);
  EXPECT_LE(hi, 183);
  EXPECT_LT(lo, hi);
  EXPECT_THROW(TFlame(std::make_unique<TBitmap>()), std::invalid_argument);
}

TEST(FlameSettings, DefaultsBeforeAnyMode) {
  TFlame flame(Noise({{0}}));
  EXPECT_EQ(flame.Mode(), 1);
  EXPECT_EQ(flame.Cooling(), 6);
  EXPECT_EQ(flame.StartColor(), 0u);
  EXPECT_EQ(flame.EndColor(), 0u);
  // Step before any size does nothing; so does a step with one size only.
  flame.Step();
  EXPECT_EQ(flame.Buffer(), nullptr);
  flame.SetWidth(20);
  flame.Step();
  EXPECT_TRUE(flame.Buffer()->Empty());
}

TEST(FlamePalette, BuiltInFireColours) {
  struct Entry {
    int i;
    TColor colour;
  };
  const Entry entries[] = {{0, RGB(0, 0, 0)},
                           {64, RGB(96, 9, 1)},
                           {128, RGB(192, 78, 16)},
                           {170, RGB(255, 182, 49)},
                           {255, RGB(255, 255, 252)}};
  TFlame flame(Noise({{0}}));
  for (const Entry& e : entries) {
    EXPECT_EQ(FireColors[size_t(e.i)] & 0xFFFFFF, e.colour) << e.i;
    EXPECT_EQ(FireColors[size_t(e.i)] >> 24, uint32_t(e.i / 2)) << e.i;
    EXPECT_EQ(flame.Palette()[size_t(e.i)] & 0xFFFFFF, e.colour) << e.i;
  }
  // The grid bitmap carries the same colours, without the weights.
  flame.SetWidth(10);
  EXPECT_EQ(flame.Buffer()->Palette()[170], RGB(255, 182, 49));
}

TEST(FlamePalette, CustomRampFromStartThroughEndTowardBlack) {
  TFlame flame(Noise({{0}}));
  flame.SetStartColor(RGB(200, 100, 0));
  flame.SetEndColor(RGB(100, 50, 255));
  const TFlamePalette& p = flame.Palette();
  EXPECT_EQ(p[255], RGB(200, 100, 0));
  EXPECT_EQ(p[127], RGB(100, 50, 255));
  // k = 64 past the start: S + trunc((E - S) * 64 / 128) per channel.
  EXPECT_EQ(p[191], RGB(150, 75, 127));
  // k = 64 below the end: E + trunc(-E * 64 / 128).
  EXPECT_EQ(p[63], RGB(50, 25, 128));
  // The truncation keeps entry 0 off black: 1 for channels 1..128, 2 for 129..255.
  flame.SetEndColor(RGB(1, 128, 129));
  EXPECT_EQ(flame.Palette()[0], RGB(1, 1, 2));
  EXPECT_EQ(flame.Palette()[0] >> 24, 0u);
}

TEST(FlamePalette, OneCustomColourIsEnoughAndTwoBlacksRestoreTheDefault) {
  TFlame flame(Noise({{0}}));
  flame.SetEndColor(RGB(0, 0, 40));
  EXPECT_EQ(flame.Palette()[255], RGB(0, 0, 0));  // the start colour, black
  EXPECT_EQ(flame.Palette()[127], RGB(0, 0, 40));
  flame.SetEndColor(0);
  EXPECT_EQ(flame.Palette(), FireColors);
  flame.SetStartColor(RGB(9, 0, 0));
  EXPECT_EQ(flame.Palette()[255], RGB(9, 0, 0));
  EXPECT_EQ(flame.Palette()[100], 0u);  // the lower half ramps down from a black end colour
}

TEST(FlameSmooth, WorksInPlaceLeftToRightTopToBottom) {
  auto flame = ColdNoiseFlame(10, 6);
  SetCell(*flame, 3, 2, 100);
  SetCell(*flame, 3, 3, 200);
  flame->Smooth();
  // Worked by hand: each cell is the sum of its new left and upper neighbours and its old right
  // and lower ones, shifted right by 2; its own old value takes no part.
  Grid want = Zeros(10, 6);
  want[1] = {0, 0, 0, 25, 6, 1, 0, 0, 0, 0};
  want[2] = {0, 0, 25, 62, 17, 4, 1, 0, 0, 0};
  want[3] = {0, 0, 56, 29, 11, 3, 1, 0, 0, 0};
  want[4] = {0, 0, 14, 10, 5, 2, 0, 0, 0, 0};
  EXPECT_EQ(Cells(*flame), want);
}

// The smoothing as one plain loop over the cells, for checking the row code on every width.
void SmoothByTheRule(Grid& g) {
  const size_t w = g[0].size(), h = g.size();
  for (size_t y : {size_t(0), size_t(1), h - 2, h - 1}) std::fill(g[y].begin(), g[y].end(), 0);
  for (size_t y = 1; y + 2 <= h; ++y) g[y][0] = g[y][w - 1] = 0;
  for (size_t y = 1; y + 2 <= h; ++y) {
    for (size_t x = 1; x + 2 <= w; ++x) {
      g[y][x] = (g[y][x - 1] + g[y][x + 1] + g[y - 1][x] + g[y + 1][x]) >> 2;
    }
  }
}

TEST(FlameSmooth, EveryWidthMatchesThePlainRule) {
  rtl::SetRandSeed(5);
  for (int32_t w = 10; w <= 29; ++w) {
    auto flame = ColdNoiseFlame(w, 7);
    for (int32_t y = 0; y < 7; ++y) {
      for (int32_t x = 0; x < w; ++x) SetCell(*flame, x, y, uint8_t(rtl::Random(256)));
    }
    Grid want = Cells(*flame);
    SmoothByTheRule(want);
    flame->Smooth();
    EXPECT_EQ(Cells(*flame), want) << w;
  }
}

// Moving every row two up, each cell cooled by the texture sample of its old row, by one plain
// loop: what Propagate does after it has advanced the texture's row.
void PropagateByTheRule(Grid& g, const TBitmap& noise, int32_t noise_row, int32_t cooling) {
  for (size_t y = 2; y < g.size(); ++y) {
    const uint8_t* n = noise.ScanLine(int32_t((y + size_t(noise_row)) % size_t(noise.Height())));
    for (size_t x = 0; x < g[y].size(); ++x) {
      g[y - 2][x] = std::max(0, g[y][x] - (n[x % size_t(noise.Width())] >> cooling));
    }
  }
}

// A grid of random heats, the same for every thread count.
void FillRandomly(TFlame& flame, uint32_t seed) {
  rtl::SetRandSeed(seed);
  for (int32_t y = 0; y < flame.Height(); ++y) {
    for (int32_t x = 0; x < flame.Width(); ++x) SetCell(flame, x, y, uint8_t(rtl::Random(256)));
  }
}

TEST(FlameOnThreads, SmoothPropagateAndStepFollowThePlainRulesOnAnyNumberOfThreads) {
  // Wide grids cut Smooth into several strips of columns, tall ones Propagate into several
  // chunks of rows; the odd sizes leave a short last strip and chunk.
  struct Size {
    int32_t w, h;
  };
  for (const Size size : {Size{2001, 41}, Size{333, 203}, Size{75, 9}}) {
    for (int32_t threads : {1, 2, 7}) {
      rtl::SetThreadCount(threads);
      TFlame flame;  // the library's own texture
      flame.SetWidth(size.w);
      flame.SetHeight(size.h);
      flame.SetCooling(1);
      FillRandomly(flame, 77);
      Grid want = Cells(flame);
      SmoothByTheRule(want);
      flame.Smooth();
      ASSERT_EQ(Cells(flame), want) << size.w << "x" << size.h << " on " << threads;
      const int32_t noise_row = (flame.NoiseRow() + 1) % flame.Noise().Height();
      PropagateByTheRule(want, flame.Noise(), noise_row, 1);
      flame.Propagate();
      ASSERT_EQ(Cells(flame), want) << size.w << "x" << size.h << " on " << threads;
      // A step without seeds is the two passes one after the other, however it runs them.
      flame.SetMode(0);
      FillRandomly(flame, 78);
      want = Cells(flame);
      SmoothByTheRule(want);
      PropagateByTheRule(want, flame.Noise(), (flame.NoiseRow() + 1) % flame.Noise().Height(), 1);
      flame.Step();
      ASSERT_EQ(Cells(flame), want) << size.w << "x" << size.h << " step on " << threads;
    }
  }
  rtl::SetThreadCount(1);
}

TEST(FlameSmooth, HeatOnTheBordersIsClearedBeforeItSpreads) {
  auto flame = ColdNoiseFlame(12, 8);
  for (int32_t x = 0; x < 12; ++x) {
    for (int32_t y : {0, 1, 6, 7}) SetCell(*flame, x, y, 255);
  }
  for (int32_t y = 0; y < 8; ++y) {
    SetCell(*flame, 0, y, 255);
    SetCell(*flame, 11, y, 255);
  }
  flame->Smooth();
  EXPECT_EQ(Cells(*flame), Zeros(12, 8));
}

TEST(FlamePropagate, MovesTwoRowsUpCoolingByTheScrollingTexture) {
  TFlame flame(Noise({{64, 128, 255}, {0, 32, 96}}));
  flame.SetWidth(10);
  flame.SetHeight(5);
  flame.SetCooling(1);
  for (int32_t y = 0; y < 5; ++y) {
    for (int32_t x = 0; x < 10; ++x) SetCell(flame, x, y, uint8_t(100 + y));
  }
  const int32_t row = flame.NoiseRow();
  flame.Propagate();
  EXPECT_EQ(flame.NoiseRow(), (row + 1) % 2);
  // The texture's samples shifted by the cooling: {32, 64, 127} and {0, 16, 48}, repeating
  // across the row every 3 columns; subtraction stops at 0.
  const int cooling[2][3] = {{32, 64, 127}, {0, 16, 48}};
  for (int32_t y = 2; y < 5; ++y) {
    const int* n = cooling[(y + flame.NoiseRow()) % 2];
    for (int32_t x = 0; x < 10; ++x) {
      EXPECT_EQ(flame.Cell(x, y - 2), std::max(0, 100 + y - n[x % 3])) << x << "," << y;
    }
  }
  // The two bottom rows keep what they held.
  EXPECT_EQ(flame.Cell(4, 3), 103);
  EXPECT_EQ(flame.Cell(4, 4), 104);
}

TEST(FlameStep, SeedsSmoothsThenPropagatesAndLeavesTheBordersCold) {
  auto flame = ColdNoiseFlame(16, 12);
  int calls = 0;
  flame->OnSeed = [&] {
    ++calls;
    flame->Plot(6, 6, 200);
  };
  flame->Step();
  EXPECT_EQ(calls, 1);
  // The seed was smoothed, then lifted by two rows: the hottest cells sit two rows higher.
  EXPECT_GT(flame->Cell(6, 4), 0);
  EXPECT_EQ(flame->Cell(6, 11), 0);  // the bottom row; the row above keeps what Smooth left
  for (int32_t y = 0; y < 12; ++y) {
    EXPECT_EQ(flame->Cell(0, y), 0);
    EXPECT_EQ(flame->Cell(15, y), 0);
  }
}

// The plain formula of the blend, per pixel, for checking the row code.
uint32_t BlendedPixel(uint32_t pixel, TColor c, uint32_t h) {
  if ((c & 0xFFFFFF) == 0) return pixel;
  auto ch = [&](uint32_t colour, uint32_t old) { return (colour * h + old * (255 - h)) >> 8; };
  return ch(GetBValue(c), pixel & 0xFF) | (ch(GetGValue(c), (pixel >> 8) & 0xFF) << 8) |
         (ch(GetRValue(c), (pixel >> 16) & 0xFF) << 16);
}

TEST(FlameDrawOnto, HandWorkedPixels) {
  auto flame = ColdNoiseFlame(10, 5);
  SetCell(*flame, 1, 0, 255);
  SetCell(*flame, 2, 0, 128);
  TBitmap dest;
  dest.SetSize(3, 1);
  dest.Row32(0)[0] = 0x4D1E140Au;  // heat 0: untouched, fourth byte too
  dest.Row32(0)[1] = 0x77FFFFFFu;
  dest.Row32(0)[2] = 0x4D1E140Au;  // red 30, green 20, blue 10
  flame->DrawOnto(dest);
  EXPECT_EQ(dest.Row32(0)[0], 0x4D1E140Au);
  // Heat 255, colour (255, 255, 252): (c * 255 + pixel * 0) >> 8.
  EXPECT_EQ(dest.Row32(0)[1], 0x00FEFEFBu);
  // Heat 128, colour (192, 78, 16) over (30, 20, 10): red (192 * 128 + 30 * 127) >> 8 = 110,
  // green 48, blue 12.
  EXPECT_EQ(dest.Row32(0)[2], 0x006E300Cu);
}

TEST(FlameDrawOnto, EveryHeatOverAPatternMatchesThePlainFormula) {
  // Tall enough for the rows to be shared out among several threads.
  for (int32_t threads : {1, 2, 7}) {
    rtl::SetThreadCount(threads);
    for (TColor start : {TColor(0), RGB(255, 40, 0)}) {
      auto flame = ColdNoiseFlame(300, 70);
      flame->SetStartColor(start);
      flame->SetEndColor(start ? RGB(0, 0, 90) : 0);
      for (int32_t y = 0; y < 70; ++y) {
        for (int32_t x = 0; x < 300; ++x) {
          // Runs of cold cells between the heats, so both the skipping and the blending are used.
          const int32_t v = (x / 9) % 3 == 0 ? 0 : (x * 7 + y * 31) % 256;
          SetCell(*flame, x, y, uint8_t(v));
        }
      }
      testhost::Picture picture = testhost::Pattern(301, 69, 7);  // a column wider, a row lower
      TBitmap dest;
      testhost::ToBitmap(picture, dest);
      flame->DrawOnto(dest);
      for (int32_t y = 0; y < 69; ++y) {
        for (int32_t x = 0; x < 301; ++x) {
          const uint32_t want =
              x < 300 ? BlendedPixel(picture.At(x, y), flame->Palette()[flame->Cell(x, y)],
                                     flame->Cell(x, y))
                      : picture.At(x, y);
          ASSERT_EQ(dest.Row32(y)[x], want)
              << x << "," << y << " start " << start << " on " << threads;
        }
      }
    }
  }
  rtl::SetThreadCount(1);
}

TEST(FlameDrawOnto, RowsInBandsMatchTheWholeDraw) {
  // A flame of 12 x 7 cells over a picture one row lower: bands of any size, clipped at either
  // end, give the whole draw; rows outside a band stay as they were.
  auto flame = ColdNoiseFlame(12, 7);
  for (int32_t y = 0; y < 7; ++y) {
    for (int32_t x = 0; x < 12; ++x) SetCell(*flame, x, y, uint8_t((x * 37 + y * 11) % 256));
  }
  const testhost::Picture picture = testhost::Pattern(12, 6, 3);
  TBitmap whole;
  testhost::ToBitmap(picture, whole);
  flame->DrawOnto(whole);
  for (int32_t band : {1, 2, 4, 5, 100}) {
    TBitmap banded;
    testhost::ToBitmap(picture, banded);
    flame->DrawOntoRows(banded, -band, band);  // wholly above: nothing
    flame->DrawOntoRows(banded, 6, band);      // below the picture: nothing
    flame->DrawOntoRows(banded, 0, -3);        // no rows: nothing
    ASSERT_EQ(banded.Row32(0)[5], picture.At(5, 0)) << band;
    for (int32_t first = 0; first < 6; first += band) flame->DrawOntoRows(banded, first, band);
    for (int32_t y = 0; y < 6; ++y) {
      for (int32_t x = 0; x < 12; ++x) ASSERT_EQ(banded.Row32(y)[x], whole.Row32(y)[x]) << band;
    }
  }
}

TEST(FlameDrawOnto, BlackCustomEntriesAreSkippedButADimEndColourDarkensColdCells) {
  auto flame = ColdNoiseFlame(10, 5);
  TBitmap dest;
  dest.SetSize(1, 1);
  flame->SetStartColor(RGB(255, 0, 0));  // end colour black: entries 0 .. 127 are black
  dest.Row32(0)[0] = 0x11C8C8C8u;
  flame->DrawOnto(dest);
  EXPECT_EQ(dest.Row32(0)[0], 0x11C8C8C8u);
  flame->SetEndColor(RGB(0, 0, 1));  // entry 0 becomes (0, 0, 1): cold cells blend by weight 0
  flame->DrawOnto(dest);
  EXPECT_EQ(dest.Row32(0)[0], 0x00C7C7C7u);  // (200 * 255) >> 8 = 199, one step darker a draw
  flame->DrawOnto(dest);
  EXPECT_EQ(dest.Row32(0)[0], 0x00C6C6C6u);
}

TEST(FlamePlot, WritesWholeTwoByTwoBlocksOnly) {
  auto flame = ColdNoiseFlame(10, 5);
  flame->Plot(9, 1, 200);  // last column: the block would not fit
  flame->Plot(3, 4, 200);  // last row
  flame->Plot(-1, 1, 200);
  flame->Plot(3, -1, 200);
  EXPECT_EQ(Cells(*flame), Zeros(10, 5));
  flame->Plot(8, 3, 300);  // the bottom-right block that still fits; heat clamped to 255
  flame->Plot(0, 0, -5);   // clamped to 0
  Grid want = Zeros(10, 5);
  want[3][8] = want[3][9] = want[4][8] = want[4][9] = 255;
  EXPECT_EQ(Cells(*flame), want);
}

TEST(FlameLine, EachCaseOfTheWalkEitherWay) {
  struct Case {
    const char* name;
    int x1, y1, x2, y2;
    std::vector<std::pair<int, int>> plots;  // the 2 x 2 blocks, worked by hand
  };
  const Case cases[] = {
      {"horizontal", 1, 1, 4, 1, {{1, 1}, {2, 1}, {3, 1}, {4, 1}}},
      {"vertical", 2, 3, 2, 1, {{2, 1}, {2, 2}, {2, 3}}},
      {"point", 5, 5, 5, 5, {{5, 5}}},
      {"diagonal", 1, 1, 3, 3, {{1, 1}, {2, 1}, {2, 2}, {3, 2}, {3, 3}, {4, 3}}},
      {"diagonal up", 1, 3, 3, 1, {{1, 3}, {2, 3}, {2, 2}, {3, 2}, {3, 1}, {4, 1}}},
      {"shallow", 0, 0, 4, 2, {{0, 0}, {1, 0}, {2, 1}, {3, 1}, {4, 2}}},
      {"steep", 0, 0, 2, 4, {{0, 0}, {0, 1}, {1, 2}, {1, 3}, {2, 4}}},
      {"steep up", 0, 4, 2, 0, {{0, 4}, {0, 3}, {1, 2}, {1, 1}, {2, 0}}},
  };
  for (const Case& c : cases) {
    auto want = ColdNoiseFlame(12, 8);
    for (const auto& [x, y] : c.plots) want->Plot(x, y, 90);
    auto forward = ColdNoiseFlame(12, 8);
    forward->Line(c.x1, c.y1, c.x2, c.y2, 90);
    EXPECT_EQ(Cells(*forward), Cells(*want)) << c.name;
    auto backward = ColdNoiseFlame(12, 8);
    backward->Line(c.x2, c.y2, c.x1, c.y1, 90);
    EXPECT_EQ(Cells(*backward), Cells(*want)) << c.name << " reversed";
  }
}

TEST(FlameLine, ClampsHeatAndIgnoresWhatLiesOffTheGrid) {
  auto flame = ColdNoiseFlame(10, 5);
  flame->Line(-1000, -1000, 1000, 1000, 70);
  flame->Line(-1000000, 2, 2000000000, 2, 999);
  flame->Line(4, -2147483647, 4, 2147483647, 255);
  for (int32_t x = 0; x < 10; ++x) EXPECT_EQ(flame->Cell(x, 2), 255) << x;
  EXPECT_EQ(flame->Cell(0, 0), 70);  // the far diagonal passes through the grid
}

TEST(FlameSeeds, ModesInstallTheirGenerators) {
  auto flame = ColdNoiseFlame(20, 12);
  flame->SetMode(0);
  flame->Step();
  EXPECT_TRUE(HotCells(*flame).empty());
  flame->SetMode(1);
  EXPECT_EQ(flame->Mode(), 1);
  flame->Step();
  EXPECT_FALSE(HotCells(*flame).empty());
  flame->SetMode(9);  // only recorded: the edges keep burning
  EXPECT_EQ(flame->Mode(), 9);
  flame->OnSeed();
  EXPECT_NE(flame->Cell(5, flame->Height() - 3), 0);
}

TEST(FlameSeeds, EdgeBandsDrawOneHeatPerCellRowByRow) {
  struct Band {
    uint8_t side;
    int top, bottom, left, right;
  };
  // A 12 x 10 grid: W - 2 = 10, H - 2 = 8.
  const Band bands[] = {{0, 4, 7, 2, 10}, {1, 2, 8, 2, 6}, {2, 2, 5, 2, 10}, {3, 2, 8, 6, 10}};
  for (const Band& b : bands) {
    auto flame = ColdNoiseFlame(12, 10);
    flame->SetSide(b.side);
    flame->SetIntensity(40);
    rtl::SetRandSeed(1234);
    flame->SeedEdges();
    rtl::SetRandSeed(1234);
    Grid want = Zeros(12, 10);
    for (int y = b.top; y <= b.bottom; ++y) {
      for (int x = b.left; x <= b.right; ++x) want[size_t(y)][size_t(x)] = rtl::Random(40) + 215;
    }
    EXPECT_EQ(Cells(*flame), want) << int(b.side);
  }
  // On the lowest grid the bands stay inside it; an unknown side seeds nothing.
  for (uint8_t side : {0, 2, 4}) {
    auto flame = ColdNoiseFlame(10, 5);
    flame->SetSide(side);
    flame->SeedEdges();
    EXPECT_EQ(HotCells(*flame).empty(), side == 4) << int(side);
  }
}

TEST(FlameSeeds, CircleFillsTheDiscOfTheWalk) {
  auto flame = ColdNoiseFlame(10, 12);  // side 0: left 2, radius 3, bottom 9, centre (5, 6)
  flame->SeedCircle();
  // Walked by hand: the spans of the quarter-circle walk and their mirrored rows.
  const int spans[][3] = {{2, 4, 6}, {3, 3, 7}, {4, 2, 8}, {5, 2, 8}, {6, 1, 9},
                          {7, 2, 8}, {8, 2, 8}, {9, 3, 7}, {10, 4, 6}};
  std::set<std::pair<int, int>> want;
  for (const auto& s : spans) {
    for (int x = s[1]; x <= s[2]; ++x) want.insert({x, s[0]});
  }
  EXPECT_EQ(HotCells(*flame), want);
  for (const auto& [x, y] : want) {
    EXPECT_GE(flame->Cell(x, y), 175);
    EXPECT_LE(flame->Cell(x, y), 254);
  }
  // Every side stays inside the grid and never seeds row 0, even where its disc reaches past.
  for (uint8_t side : {1, 2, 3, 7}) {
    auto other = ColdNoiseFlame(30, 6);
    other->SetSide(side);
    other->SeedCircle();
    for (int32_t x = 0; x < 30; ++x) EXPECT_EQ(other->Cell(x, 0), 0) << int(side);
    EXPECT_EQ(HotCells(*other).empty(), side == 7) << int(side);
  }
}

TEST(FlameSeeds, BitmapStampsItsNonBlackPixelsAboveTheBottomRow) {
  auto flame = ColdNoiseFlame(10, 5);
  flame->SeedBitmap();  // no source: nothing
  EXPECT_TRUE(HotCells(*flame).empty());
  testhost::Picture picture(3, 2, 0);
  picture.At(0, 0) = 0x00000040;  // blue 64: (64 >> 2) + 127 = 143
  picture.At(1, 0) = 0x00FF0000;  // red only, blue 0: 127
  picture.At(2, 1) = 0x000000FF;  // blue 255: 190
  TBitmap source;
  testhost::ToBitmap(picture, source);
  flame->SetSource(&source);
  SetCell(*flame, 1, 3, 9);  // under a black pixel: kept
  flame->SeedBitmap();
  // Source row r lands on grid row H - source height + r - 1 = 2 + r.
  Grid want = Zeros(10, 5);
  want[2][0] = 143;
  want[2][1] = 127;
  want[3][1] = 9;
  want[3][2] = 190;
  EXPECT_EQ(Cells(*flame), want);

  // A source taller than the grid never writes row 0, nor the bottom row (its last source row
  // lands on H - 2); mode 4 sizes the grid to the source.
  testhost::Picture tall(12, 30, 0x00FFFFFF);
  TBitmap tall_source;
  testhost::ToBitmap(tall, tall_source);
  flame->SetSource(&tall_source);
  flame->SetMode(4);
  EXPECT_EQ(flame->Width(), 12);
  EXPECT_EQ(flame->Height(), 30);
  flame->SetHeight(8);
  flame->SeedBitmap();
  for (int32_t x = 0; x < 12; ++x) {
    EXPECT_EQ(flame->Cell(x, 0), 0);
    EXPECT_EQ(flame->Cell(x, 6), 190);
    EXPECT_EQ(flame->Cell(x, 7), 0);
  }
}

TEST(FlameSeeds, TextBurnsItsGlyphsAtFullHeatRoughlyCentred) {
  auto flame = ColdNoiseFlame(200, 80);
  flame->SetFontSize(24);
  flame->SeedText();
  int left = 200, right = -1, top = 80, bottom = -1;
  for (int32_t y = 0; y < 80; ++y) {
    for (int32_t x = 0; x < 200; ++x) {
      const int v = flame->Cell(x, y);
      ASSERT_TRUE(v == 0 || v == 255) << x << "," << y << " holds " << v;
      if (v == 255 && (x || y)) {
        left = std::min(left, x), right = std::max(right, x);
        top = std::min(top, y), bottom = std::max(bottom, y);
      }
    }
  }
  EXPECT_EQ(flame->Cell(0, 0), 255);
  ASSERT_GE(right, left);
  EXPECT_NEAR(left, 199 - right, 4);
  EXPECT_NEAR(top, 79 - bottom, 12);  // the line box is centred; glyphs sit on the baseline
}

}  // namespace
