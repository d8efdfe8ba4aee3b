// TCustomFlame and TFlame: a fire simulation on a grid of 8-bit heat values.
//
// Each step seeds hot cells (OnSeed), smooths the grid in place, and moves it two rows up while
// cooling it by a scrolling noise texture (OnPropagate). DrawOnto blends the grid over a 32-bit
// image through a 256-colour palette, each cell with its heat as the opacity, so cold cells leave
// the image alone and the hottest ones cover it.
//
// The grid is an 8-bit bitmap (row 0 at the top). Its columns and rows have floors of 10 and 5;
// it is absent until a size is set, and every size change rebuilds it cold.
#pragma once

#include <array>
#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/types.h"

using TFlamePalette = std::array<TColor, 256>;  // colour values, red in the low byte

class TCustomFlame {
 public:
  // Loads the cooling texture from the library's bitmap resource "102"; raises EResNotFound
  // when the resource table does not hold it.
  TCustomFlame();
  // Uses `noise` as the cooling texture instead (tests, or a caller with a texture of its own).
  // Only its grey levels count: it is converted to 8 bits, one grey byte per pixel. An empty
  // texture raises std::invalid_argument.
  explicit TCustomFlame(std::unique_ptr<TBitmap> noise);
  virtual ~TCustomFlame();
  TCustomFlame(const TCustomFlame&) = delete;
  TCustomFlame& operator=(const TCustomFlame&) = delete;

  // ---- size: FWidth := max(10, w), FHeight := max(5, h); each rebuilds the grid cold ----
  void SetWidth(int32_t width);
  // Also picks a random starting row of the noise texture: Random(FHeight).
  void SetHeight(int32_t height);
  int32_t Width() const { return FWidth; }
  int32_t Height() const { return FHeight; }

  // ---- colours: both 0 select the built-in fire colours, otherwise a ramp from the start
  // colour (heat 255) through the end colour (heat 127) toward black ----
  void SetStartColor(TColor color);
  void SetEndColor(TColor color);
  TColor StartColor() const { return FStartColor; }
  TColor EndColor() const { return FEndColor; }
  const TFlamePalette& Palette() const { return FPalette; }

  // The noise sample is shifted right by the cooling (0 .. 10) before it is subtracted: a
  // larger value cools less and makes taller flames.
  void SetCooling(int32_t cooling);
  int32_t Cooling() const { return FCooling; }

  // 0 SeedNone, 1 SeedEdges, 2 SeedCircle, 3 SeedText, 4 SeedBitmap; installs that generator as
  // OnSeed. Mode 4 also sizes the grid to the source bitmap, when there is one. Other values
  // are only recorded.
  void SetMode(int32_t mode);
  int32_t Mode() const { return FMode; }

  // Settings of the seed generators.
  void SetIntensity(int32_t intensity) { FIntensity = intensity; }  // spread of the seed heat
  void SetSide(uint8_t side) { FSide = side; }           // 0 bottom, 1 left, 2 top, 3 right
  void SetSource(TBitmap* source) { FSource = source; }  // borrowed; the bitmap seed's picture
  void SetText(const std::string& text) { FText = text; }
  void SetFontName(const std::string& name) { FFontName = name; }
  void SetFontSize(int32_t points) { FFontSize = points; }
  void SetFontStyle(uint8_t style) { FFontStyle = style; }  // TFontStyle bits

  // One simulation step: OnSeed, Smooth, OnPropagate. Does nothing before the grid has both
  // sizes.
  void Step();
  // Blends the grid over `dest` (set to 32 bits), both anchored at the top-left corner. A cell
  // whose palette colour is 0 leaves its pixel alone; any other cell of heat h turns each
  // channel into (colour * h + pixel * (255 - h)) >> 8 and the fourth byte into 0.
  void DrawOnto(TBitmap& dest);
  // DrawOnto for rows first .. first + count - 1 only, so that a caller can lay the flame over
  // a band of rows it has just drawn, while the band is still in the cache.
  void DrawOntoRows(TBitmap& dest, int32_t first, int32_t count);
  // One pixel (row layout) as DrawOnto leaves it under a cell of the given heat.
  uint32_t BlendPixel(uint32_t pixel, uint8_t heat) const {
    const TCellBlend& b = FBlend[heat];
    const uint32_t red_blue = ((pixel & 0x00FF00FFu) * b.weight + b.red_blue) >> 8;
    const uint32_t fourth_green = ((pixel >> 8) & 0x00FF00FFu) * b.weight + b.fourth_green;
    return ((red_blue & 0x00FF00FFu) | (fourth_green & 0xFF00FF00u)) & b.keep;
  }
  // True when a cell of that heat leaves its pixel as it is (its palette colour is black).
  bool LeavesPixel(uint8_t heat) const { return FBlend[heat].keep == 0xFFFFFFFFu; }
  // Heat v, clamped to 0 .. 255, into the 2 x 2 cells at (x, y); nothing unless the whole block
  // fits in the grid.
  void Plot(int32_t x, int32_t y, int32_t v);
  // A line of 2 x 2 blocks; the same cells whichever end comes first.
  void Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t v);

  // The passes of a step, callable on their own.
  void Smooth();
  void Propagate();
  // The seed generators.
  void SeedNone() {}
  void SeedEdges();
  void SeedCircle();
  void SeedText();
  void SeedBitmap();

  std::function<void()> OnSeed;
  std::function<void()> OnPropagate;

  // The heat grid (nullptr before a size is set), its cell at (x, y), and the cooling texture.
  TBitmap* Buffer() { return FBuffer.get(); }
  uint8_t Cell(int32_t x, int32_t y) const { return FBuffer->ScanLine(y)[x]; }
  const TBitmap& Noise() const { return *FNoise; }
  int32_t NoiseRow() const { return FNoiseRow; }

 protected:
  // How one palette entry blends a pixel: each channel times `weight` plus the entry's colour
  // times its heat (premultiplied, two channels to a value: red and blue, fourth byte and
  // green), shifted back by 8, and the result masked with `keep`. A black entry has weight 256,
  // adds nothing and keeps all four bytes, which leaves the pixel exactly as it was; any other
  // clears the fourth byte.
  struct TCellBlend {
    uint32_t red_blue;
    uint32_t fourth_green;
    uint32_t weight;
    uint32_t keep;
  };

  // The cut of the passes into work for the engine's threads (none of it changes a byte):
  // Smooth's tiles of a strip of columns by a block of rows, Propagate's chunks of rows,
  // DrawOnto's bands.
  static constexpr int32_t kSmoothStripColumns = 256;
  static constexpr int32_t kSmoothBlockRows = 16;
  static constexpr int32_t kPropagateChunkRows = 32;
  static constexpr int32_t kDrawBandRows = 16;

  void Rebuild();
  void BuildPalette();
  void BuildBlendTable();
  // Random(FIntensity) + 255 - FIntensity, as a byte.
  uint8_t SeedHeat();
  bool HasGrid() const { return FBuffer && !FBuffer->Empty(); }
  void PlotCell(int64_t x, int64_t y, uint8_t v);
  // One row of DrawOnto, and four of its pixels at once.
  void DrawRow(const uint8_t* heat, uint32_t* pixels, int32_t cols, bool cold_is_clear) const;
  void DrawFour(const uint8_t* heat, uint32_t* pixels) const;
  // Smooth of columns x0 .. x1 - 1 of row y (inner columns only), its left neighbour done.
  void SmoothRowSpan(int32_t y, int32_t x0, int32_t x1);
  // Propagate's stand-in for row `row` (0 or 1) of a chunk.
  uint8_t* CarryRow(int32_t chunk, int32_t row) {
    return &FCarryRows[(size_t(chunk) * 2 + size_t(row)) * size_t(FWidth)];
  }
  // Fills the columns L + R - x .. L + R + x of rows B - R - y and B - R + y of the disc.
  void SeedCircleSpan(int32_t left, int32_t radius, int32_t bottom, int32_t x, int32_t y);

  std::unique_ptr<TBitmap> FBuffer;
  int32_t FHeight = 0;
  int32_t FWidth = 0;
  std::unique_ptr<TBitmap> FNoise;
  int32_t FNoiseRow = 0;
  TFlamePalette FPalette{};
  TColor FStartColor = 0;
  TColor FEndColor = 0;
  int32_t FMode = 1;
  int32_t FIntensity = 80;
  TBitmap* FSource = nullptr;
  int32_t FCooling = 6;
  std::string FText = "Text";
  int32_t FFontSize = 36;
  std::string FFontName = "comic sans ms";
  uint8_t FFontStyle = 0;
  uint8_t FSide = 0;

  std::array<TCellBlend, 256> FBlend{};
  // FBlend with a 16-bit value per byte of the pixel, for blending four pixels at once.
  struct alignas(8) TWideBlend {
    uint16_t weight[4];
    uint16_t colour[4];
    uint32_t keep;
  };
  std::array<TWideBlend, 256> FWideBlend{};
  // Smooth's per-row scratch, one entry per column: the neighbour sums, the sums of four of
  // them, and the new cells.
  std::vector<uint16_t> FRowSums;
  std::vector<uint16_t> FChainSums;
  std::vector<uint16_t> FChainCells;
  // Smooth's strips of columns: how many blocks of rows each has done, and has been taken on.
  struct alignas(64) TSmoothStrip {
    std::atomic<int32_t> done{0};
    std::atomic<int32_t> claimed{0};
  };
  std::unique_ptr<TSmoothStrip[]> FStrips;
  // Propagate's carry rows, two per chunk.
  std::vector<uint8_t> FCarryRows;
};

// The flame the renderer creates; TCustomFlame carries everything.
class TFlame : public TCustomFlame {
 public:
  using TCustomFlame::TCustomFlame;
};
