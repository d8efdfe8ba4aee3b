#include "fire/flame.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <limits>
#include <stdexcept>
#include <thread>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "fire/fire_colors.h"
#include "platform/graphics/canvas.h"
#include "platform/kit/resources.h"
#include "platform/rtl/parallel.h"
#include "platform/rtl/random.h"

namespace {

constexpr int32_t kMinWidth = 10;
constexpr int32_t kMinHeight = 5;

// Any bitmap as one grey byte per pixel: through 32 bits first, so that an 8-bit picture with a
// colour palette also ends up as grey levels rather than palette indices.
void MakeGreyBytes(TBitmap& bitmap) {
  bitmap.SetPixelFormat(TPixelFormat::pf32bit);
  bitmap.SetPixelFormat(TPixelFormat::pf8bit);
}

std::unique_ptr<TBitmap> LoadNoiseResource() {
  auto noise = std::make_unique<TBitmap>();
  LoadBitmapResource("102", *noise);
  return noise;
}

// Start colour at entry 255, end colour at 127, falling toward black at 0; each channel apart.
void BuildRamp(TColor start, TColor end, TFlamePalette& palette) {
  palette.fill(0);
  for (int shift = 0; shift <= 16; shift += 8) {
    const int32_t s = int32_t((start >> shift) & 0xFF), e = int32_t((end >> shift) & 0xFF);
    for (int32_t k = 0; k < 128; ++k) {
      palette[255 - k] |= TColor(s + (e - s) * k / 128) << shift;
      palette[127 - k] |= TColor(e + (0 - e) * k / 128) << shift;
    }
  }
}

// True when the n bytes are all 0; eight at a time.
bool AllCold(const uint8_t* cells, int32_t n) {
  uint64_t any = 0;
  int32_t i = 0;
  for (; i + 32 <= n; i += 32) {
    uint64_t four[4];
    std::memcpy(four, cells + i, sizeof four);
    any |= four[0] | four[1] | four[2] | four[3];
    if (any != 0) return false;
  }
  for (; i < n; ++i) any |= cells[i];
  return any == 0;
}

// One row of Propagate: each heat less its texture sample shifted right by `shift`, stopping at
// 0. The texture repeats across the row, one stretch of its width at a time.
void CoolRow(const uint8_t* from, const uint8_t* noise, uint8_t* to, int32_t width,
             int32_t noise_width, int32_t shift) {
  for (int32_t x0 = 0; x0 < width; x0 += noise_width) {
    const int32_t n = std::min(noise_width, width - x0);
    for (int32_t i = 0; i < n; ++i) {
      const uint8_t heat = from[x0 + i], cooling = uint8_t(noise[i] >> shift);
      to[x0 + i] = heat > cooling ? uint8_t(heat - cooling) : 0;
    }
  }
}

}  // namespace

TCustomFlame::TCustomFlame() : TCustomFlame(LoadNoiseResource()) {}

TCustomFlame::TCustomFlame(std::unique_ptr<TBitmap> noise) : FNoise(std::move(noise)) {
  if (!FNoise || FNoise->Empty()) throw std::invalid_argument("The flame needs a noise texture");
  MakeGreyBytes(*FNoise);
  BuildPalette();
  // The mode says edges while the circle is installed; every user picks a mode with SetMode
  // before stepping, so the pair is only ever seen before that call.
  OnSeed = [this] { SeedCircle(); };
  OnPropagate = [this] { Propagate(); };
}

TCustomFlame::~TCustomFlame() = default;

void TCustomFlame::SetWidth(int32_t width) {
  FWidth = std::max(kMinWidth, width);
  Rebuild();
}

void TCustomFlame::SetHeight(int32_t height) {
  FHeight = std::max(kMinHeight, height);
  Rebuild();
  FNoiseRow = rtl::Random(FHeight);
}

void TCustomFlame::Rebuild() {
  FBuffer.reset();
  auto grid = std::make_unique<TBitmap>();
  grid->SetPixelFormat(TPixelFormat::pf8bit);
  grid->SetTransparent(false);
  grid->SetSize(FWidth, FHeight);  // new cells are 0
  TPalette colours{};
  for (size_t i = 0; i < colours.size(); ++i) colours[i] = FPalette[i] & 0xFFFFFF;
  grid->SetPalette(colours);
  FBuffer = std::move(grid);
  FRowSums.assign(size_t(FWidth), 0);
  FChainSums.assign(size_t(FWidth), 0);
  FChainCells.assign(size_t(FWidth), 0);
  const int32_t strips = (FWidth - 2 + kSmoothStripColumns - 1) / kSmoothStripColumns;
  FStrips.reset(new TSmoothStrip[size_t(std::max(strips, 0))]);
  const int32_t chunks = (FHeight - 2 + kPropagateChunkRows - 1) / kPropagateChunkRows;
  FCarryRows.assign(size_t(chunks) * 2 * size_t(FWidth), 0);
}

void TCustomFlame::SetStartColor(TColor color) {
  FStartColor = color;
  BuildPalette();
}

void TCustomFlame::SetEndColor(TColor color) {
  FEndColor = color;
  BuildPalette();
}

void TCustomFlame::BuildPalette() {
  if (FStartColor != 0 || FEndColor != 0) {
    BuildRamp(FStartColor, FEndColor, FPalette);
  } else {
    FPalette = FireColors;
  }
  BuildBlendTable();
}

void TCustomFlame::BuildBlendTable() {
  for (uint32_t h = 0; h < 256; ++h) {
    const uint32_t colour = ColorToPixel(FPalette[h] & 0xFFFFFF);  // blue low, fourth byte 0
    if (colour == 0) {
      FBlend[h] = {0, 0, 256, 0xFFFFFFFFu};
      continue;
    }
    FBlend[h] = {(colour & 0x00FF00FFu) * h, ((colour >> 8) & 0x00FF00FFu) * h, 255 - h,
                 0x00FFFFFFu};
  }
  // The same, a 16-bit value per byte of the pixel (blue, green, red, fourth byte).
  for (uint32_t h = 0; h < 256; ++h) {
    const TCellBlend& b = FBlend[h];
    const uint32_t premultiplied[4] = {b.red_blue & 0xFFFF, b.fourth_green & 0xFFFF,
                                       b.red_blue >> 16, b.fourth_green >> 16};
    TWideBlend& wide = FWideBlend[h];
    for (int i = 0; i < 4; ++i) {
      wide.weight[i] = uint16_t(b.weight);
      wide.colour[i] = uint16_t(premultiplied[i]);
    }
    wide.keep = b.keep;
  }
}

void TCustomFlame::SetCooling(int32_t cooling) {
  FCooling = std::clamp(cooling, 0, 10);
}

void TCustomFlame::SetMode(int32_t mode) {
  using Seed = void (TCustomFlame::*)();
  static constexpr Seed kSeeds[5] = {&TCustomFlame::SeedNone, &TCustomFlame::SeedEdges,
                                     &TCustomFlame::SeedCircle, &TCustomFlame::SeedText,
                                     &TCustomFlame::SeedBitmap};
  FMode = mode;
  if (mode < 0 || mode > 4) return;  // only recorded
  const Seed seed = kSeeds[mode];
  OnSeed = [this, seed] { (this->*seed)(); };
  if (mode == 4 && FSource) {  // the grid takes the size of the picture it stamps
    SetWidth(FSource->Width());
    SetHeight(FSource->Height());
  }
}

void TCustomFlame::Step() {
  if (!HasGrid()) return;
  if (OnSeed) OnSeed();
  Smooth();
  if (OnPropagate) OnPropagate();
}

void TCustomFlame::Smooth() {
  if (!HasGrid()) return;
  const int32_t w = FWidth, h = FHeight;
  for (int32_t y : {0, 1, h - 2, h - 1}) std::memset(FBuffer->ScanLine(y), 0, size_t(w));
  // The pass runs in place, left to right and top to bottom, so a cell needs the new values of
  // its left neighbour and of the cell above, and the old values of the others. The inner
  // columns are cut into strips and the rows into blocks; a tile (strip, block) is ready once
  // its strip has done the block above and the strip to its left has done this block. The
  // strip to its right then cannot have started the block, so the old right neighbours are
  // still in place. Threads take whichever tile is ready, so one that is held up stalls only
  // the tiles that wait for it. Every cell is computed by the same rule whatever the cut and
  // the order, so the bytes never depend on them.
  const int32_t strips = (w - 2 + kSmoothStripColumns - 1) / kSmoothStripColumns;
  const int32_t blocks = (h - 2 + kSmoothBlockRows - 1) / kSmoothBlockRows;
  for (int32_t i = 0; i < strips; ++i) {
    FStrips[size_t(i)].done.store(0, std::memory_order_relaxed);
    FStrips[size_t(i)].claimed.store(0, std::memory_order_relaxed);
  }
  auto tile = [&](int32_t strip, int32_t block) {
    const int32_t x0 = 1 + strip * kSmoothStripColumns;
    const int32_t x1 = std::min(w - 1, x0 + kSmoothStripColumns);
    const int32_t y0 = 1 + block * kSmoothBlockRows;
    const int32_t y1 = std::min(h - 1, y0 + kSmoothBlockRows);
    for (int32_t y = y0; y < y1; ++y) {
      uint8_t* row = FBuffer->ScanLine(y);
      // The first and last columns are cleared before they take part.
      if (strip == 0) row[0] = 0;
      if (strip == strips - 1) row[w - 1] = 0;
      SmoothRowSpan(y, x0, x1);
    }
  };
  rtl::ParallelFor(std::min(rtl::ThreadCount(), strips), 1, [&](int32_t, int32_t) {
    for (int idle = 0;;) {
      bool finished = true, worked = false;
      for (int32_t i = 0; i < strips; ++i) {
        TSmoothStrip& strip = FStrips[size_t(i)];
        const int32_t block = strip.done.load(std::memory_order_acquire);
        if (block == blocks) continue;
        finished = false;
        if (strip.claimed.load(std::memory_order_relaxed) != block) continue;  // being done
        if (i > 0 && FStrips[size_t(i) - 1].done.load(std::memory_order_acquire) <= block) {
          continue;  // the strip to the left has not done this block yet
        }
        int32_t expected = block;
        if (!strip.claimed.compare_exchange_strong(expected, block + 1,
                                                   std::memory_order_acq_rel)) {
          continue;
        }
        tile(i, block);
        strip.done.store(block + 1, std::memory_order_release);
        worked = true;
      }
      if (finished) return;
      if (worked) {
        idle = 0;
      } else if (++idle > 64) {
        std::this_thread::yield();
      }
    }
  });
}

void TCustomFlame::SmoothRowSpan(int32_t y, int32_t x0, int32_t x1) {
  // With k(x) the sum of the three neighbours other than the left one the row is the chain
  // c(x) = (c(x - 1) + k(x)) >> 2, computed exactly in four strands at once:
  //   c(x) = (c(x - 4) + k(x - 3) + 4 k(x - 2) + 16 k(x - 1) + 64 k(x)) >> 8,
  // since shifting by 2 four times is shifting by 8, and a whole number added before an inner
  // shift is four times that number added before the next. The sums fill rows of 16-bit values
  // in loops the compiler vectorises; the chain then moves four cells per step, their 16-bit
  // values side by side in one 64-bit word (no value reaches 65536, so none spills into its
  // neighbour). The scratch rows are indexed by column: a strip touches only its own columns.
  uint8_t* row = FBuffer->ScanLine(y);
  const uint8_t* up = FBuffer->ScanLine(y - 1);
  const uint8_t* down = FBuffer->ScanLine(y + 1);
  // Where the row, its neighbours on either end and the rows above and below are all cold, the
  // chain stays 0: the row is left as it is.
  if (AllCold(row + x0 - 1, x1 - x0 + 2) && AllCold(up + x0, x1 - x0) &&
      AllCold(down + x0, x1 - x0)) {
    return;
  }
  uint16_t* k = FRowSums.data();
  uint16_t* m = FChainSums.data();
  uint16_t* c = FChainCells.data();
  for (int32_t x = x0; x < x1; ++x) k[x] = uint16_t(row[x + 1] + up[x] + down[x]);
  for (int32_t x = x0 + 4; x < x1; ++x) {
    m[x] = uint16_t(k[x - 3] + 4 * k[x - 2] + 16 * k[x - 1] + 64 * k[x]);
  }
  // The chain starts from the left neighbour's new value, in the row itself.
  const int32_t plain_end = std::min(x0 + 4, x1);
  uint32_t previous = row[x0 - 1];
  for (int32_t x = x0; x < plain_end; ++x) c[x] = uint16_t(previous = (previous + k[x]) >> 2);
  int32_t x = plain_end;
  if (x + 3 < x1) {
    uint64_t strands;
    std::memcpy(&strands, c + x - 4, sizeof strands);
    for (; x + 3 < x1; x += 4) {
      uint64_t sums;
      std::memcpy(&sums, m + x, sizeof sums);
      strands = ((strands + sums) >> 8) & 0x00FF00FF00FF00FFull;
      std::memcpy(c + x, &strands, sizeof strands);
    }
  }
  for (; x < x1; ++x) c[x] = uint16_t((c[x - 1] + k[x]) >> 2);
  for (int32_t i = x0; i < x1; ++i) row[i] = uint8_t(c[i]);
}

void TCustomFlame::Propagate() {
  if (!HasGrid()) return;
  const int32_t noise_width = FNoise->Width(), noise_height = FNoise->Height();
  const int32_t shift = FCooling;
  FNoiseRow = (FNoiseRow + 1) % noise_height;
  // Row y moves to row y - 2 in place. On several threads the rows written are cut into chunks
  // of a fixed size; a chunk's first two rows are still to be read by the chunk above it, so
  // they are written to the chunk's carry rows and copied into place once every chunk is done.
  const int32_t outputs = FHeight - 2;
  const int32_t chunks = (outputs + kPropagateChunkRows - 1) / kPropagateChunkRows;
  const int32_t width = FWidth;
  const int32_t noise_row = FNoiseRow;
  auto cool_row = [this, width, noise_width, noise_height, noise_row, shift](int32_t y,
                                                                             uint8_t* to) {
    CoolRow(FBuffer->ScanLine(y), FNoise->ScanLine((y + noise_row) % noise_height), to, width,
            noise_width, shift);
  };
  rtl::ParallelFor(chunks, 1, [&](int32_t begin, int32_t end) {
    for (int32_t chunk = begin; chunk < end; ++chunk) {
      const int32_t first = chunk * kPropagateChunkRows;
      const int32_t last = std::min(outputs, first + kPropagateChunkRows);
      for (int32_t r = first; r < last; ++r) {
        const bool carried = chunk > 0 && r < first + 2;
        uint8_t* to = carried ? CarryRow(chunk, r - first) : FBuffer->ScanLine(r);
        cool_row(r + 2, to);
      }
    }
  });
  for (int32_t chunk = 1; chunk < chunks; ++chunk) {
    const int32_t first = chunk * kPropagateChunkRows;
    for (int32_t r = first; r < std::min(outputs, first + 2); ++r) {
      std::memcpy(FBuffer->ScanLine(r), CarryRow(chunk, r - first), size_t(width));
    }
  }
}

void TCustomFlame::DrawOnto(TBitmap& dest) {
  DrawOntoRows(dest, 0, std::numeric_limits<int32_t>::max());
}

void TCustomFlame::DrawOntoRows(TBitmap& dest, int32_t first, int32_t count) {
  if (!FBuffer) return;
  dest.SetPixelFormat(TPixelFormat::pf32bit);
  const int32_t rows = std::min(FHeight, dest.Height()), cols = std::min(FWidth, dest.Width());
  const int32_t from = std::max(first, 0);
  const int32_t to = int32_t(std::min<int64_t>(int64_t(first) + std::max(count, 0), rows));
  // Runs of cold cells are common; when cold is see-through, eight of them are skipped at once.
  const bool cold_is_clear = LeavesPixel(0);
  // BlendPixel works on two channels at a time in 16-bit halves of a 32-bit value: red and
  // blue, then the fourth byte and green. No half can carry into the next, since
  // colour * h + pixel * (255 - h) and pixel * 256 stay below 65536.
  rtl::ParallelFor(to - from, kDrawBandRows, [&](int32_t begin, int32_t end) {
    for (int32_t y = from + begin; y < from + end; ++y) {
      DrawRow(FBuffer->ScanLine(y), dest.Row32(y), cols, cold_is_clear);
    }
  });
}

#if defined(__SSE2__)
inline void TCustomFlame::DrawFour(const uint8_t* heat, uint32_t* pixels) const {
  // BlendPixel's arithmetic on four pixels, a byte to each 16-bit lane: pixel * weight plus the
  // premultiplied colour stays below 65536, so no lane carries into the next.
  const TWideBlend& b0 = FWideBlend[heat[0]];
  const TWideBlend& b1 = FWideBlend[heat[1]];
  const TWideBlend& b2 = FWideBlend[heat[2]];
  const TWideBlend& b3 = FWideBlend[heat[3]];
  auto lanes = [](const uint16_t* a, const uint16_t* b) {
    return _mm_unpacklo_epi64(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(a)),
                              _mm_loadl_epi64(reinterpret_cast<const __m128i*>(b)));
  };
  const __m128i zero = _mm_setzero_si128();
  const __m128i four = _mm_loadu_si128(reinterpret_cast<const __m128i*>(pixels));
  __m128i lo = _mm_unpacklo_epi8(four, zero), hi = _mm_unpackhi_epi8(four, zero);
  lo = _mm_mullo_epi16(lo, lanes(b0.weight, b1.weight));
  hi = _mm_mullo_epi16(hi, lanes(b2.weight, b3.weight));
  lo = _mm_srli_epi16(_mm_add_epi16(lo, lanes(b0.colour, b1.colour)), 8);
  hi = _mm_srli_epi16(_mm_add_epi16(hi, lanes(b2.colour, b3.colour)), 8);
  const __m128i keep =
      _mm_setr_epi32(int32_t(b0.keep), int32_t(b1.keep), int32_t(b2.keep), int32_t(b3.keep));
  const __m128i out = _mm_and_si128(_mm_packus_epi16(lo, hi), keep);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(pixels), out);
}
#endif

void TCustomFlame::DrawRow(const uint8_t* heat, uint32_t* pixels, int32_t cols,
                           bool cold_is_clear) const {
  int32_t x = 0;
  for (; x + 8 <= cols; x += 8) {
    uint64_t eight;
    std::memcpy(&eight, heat + x, sizeof eight);
    if (cold_is_clear && eight == 0) continue;
#if defined(__SSE2__)
    DrawFour(heat + x, pixels + x);
    DrawFour(heat + x + 4, pixels + x + 4);
#else
    for (int32_t k = 0; k < 8; ++k) pixels[x + k] = BlendPixel(pixels[x + k], heat[x + k]);
#endif
  }
  for (; x < cols; ++x) pixels[x] = BlendPixel(pixels[x], heat[x]);
}

void TCustomFlame::PlotCell(int64_t x, int64_t y, uint8_t v) {
  if (!FBuffer) return;
  if (y < 0 || y >= int64_t(FBuffer->Height()) - 1) return;
  if (x < 0 || x >= int64_t(FBuffer->Width()) - 1) return;
  uint8_t* row = FBuffer->ScanLine(int32_t(y));
  uint8_t* below = FBuffer->ScanLine(int32_t(y + 1));
  row[x] = row[x + 1] = below[x] = below[x + 1] = v;
}

void TCustomFlame::Plot(int32_t x, int32_t y, int32_t v) {
  PlotCell(x, y, uint8_t(std::clamp(v, 0, 255)));
}

void TCustomFlame::Line(int32_t x1, int32_t y1, int32_t x2, int32_t y2, int32_t v) {
  const uint8_t heat = uint8_t(std::clamp(v, 0, 255));
  int64_t ax = x1, ay = y1, bx = x2, by = y2;  // 64 bits: no end point makes a delta overflow
  if (ax > bx) {
    std::swap(ax, bx);
    std::swap(ay, by);
  }
  const int64_t dx = bx - ax, dy = std::abs(ay - by);
  const int64_t step = ay < by ? 1 : -1;
  // Straight lines only walk the part that can touch the grid; the cells are the same.
  const int64_t cols = FBuffer ? FBuffer->Width() : 0, rows = FBuffer ? FBuffer->Height() : 0;
  if (dy == 0) {
    for (int64_t x = std::max<int64_t>(ax, -1); x <= std::min(bx, cols); ++x) {
      PlotCell(x, ay, heat);
    }
  } else if (dx == 0) {
    const int64_t top = std::max<int64_t>(std::min(ay, by), -1);
    const int64_t bottom = std::min(std::max(ay, by), rows);
    for (int64_t y = top; y <= bottom; ++y) PlotCell(ax, y, heat);
  } else if (dx == dy) {
    int64_t y = ay;
    for (int64_t x = ax; x <= bx; ++x, y += step) {
      PlotCell(x, y, heat);
      PlotCell(x + 1, y, heat);
    }
  } else if (dx > dy) {
    int64_t e = 0, y = ay;
    for (int64_t x = ax; x <= ax + dx; ++x) {
      PlotCell(x, y, heat);
      e += dy;
      if (e >= dx) {
        e -= dx;
        y += step;
      }
    }
  } else {
    int64_t e = 0, x = ax, y = ay;
    for (int64_t n = 0; n <= dy; ++n) {
      PlotCell(x, y, heat);
      y += step;
      e += dx;
      if (e >= dy) {
        e -= dy;
        ++x;
      }
    }
  }
}

uint8_t TCustomFlame::SeedHeat() {
  return uint8_t(rtl::Random(FIntensity) + 255 - FIntensity);
}

void TCustomFlame::SeedEdges() {
  if (!HasGrid()) return;
  const int32_t w = FWidth, h = FHeight;
  struct Band {
    int32_t top, bottom, left, right;  // all inclusive
  };
  Band band;
  switch (FSide) {
    case 0:
      band = {h - 6, h - 3, 2, w - 2};
      break;
    case 1:
      band = {2, h - 2, 2, 6};
      break;
    case 2:
      band = {2, 5, 2, w - 2};
      break;
    case 3:
      band = {2, h - 2, w - 6, w - 2};
      break;
    default:
      return;
  }
  // On the lowest grids the bottom and top bands would reach past the grid: only the rows that
  // exist are seeded.
  band.top = std::max(band.top, 0);
  band.bottom = std::min(band.bottom, h - 1);
  for (int32_t y = band.top; y <= band.bottom; ++y) {
    uint8_t* row = FBuffer->ScanLine(y);
    for (int32_t x = band.left; x <= band.right; ++x) row[x] = SeedHeat();
  }
}

void TCustomFlame::SeedCircleSpan(int32_t left, int32_t radius, int32_t bottom, int32_t x,
                                  int32_t y) {
  const int32_t centre_x = left + radius, centre_y = bottom - radius;
  const int32_t from = std::max(0, centre_x - x), to = std::min(FWidth - 1, centre_x + x);
  for (int32_t row : {centre_y - y, centre_y + y}) {
    if (row < 1 || row > FHeight - 1) continue;  // row 0 is never seeded
    uint8_t* cells = FBuffer->ScanLine(row);
    for (int32_t c = from; c <= to; ++c) cells[c] = SeedHeat();
  }
}

void TCustomFlame::SeedCircle() {
  if (!HasGrid()) return;
  const int32_t w = FWidth, h = FHeight;
  int32_t left, right, bottom;
  switch (FSide) {
    case 0:
      left = 2, right = w - 2, bottom = h - 3;
      break;
    case 1:
      left = 2, right = h - 4, bottom = h - 2;
      break;
    case 2:
      left = 2, right = w - 2, bottom = w - 2;
      break;
    case 3:
      left = w - h + 4, right = w - 2, bottom = h - 2;
      break;
    default:
      return;  // no side: no disc
  }
  const int32_t r = (right - left) / 2;
  auto span = [&](int32_t x, int32_t y) { SeedCircleSpan(left, r, bottom, x, y); };
  // A quarter-circle walk from the top of the disc to its right end; each position fills the
  // spans of its row and the mirrored row, and of the neighbouring positions.
  int32_t x = 0, y = r;
  span(0, r);
  do {
    const double d = std::sqrt(double(x + 1) * (x + 1) + double(y - 1) * (y - 1)) - r;
    if (std::fabs(d) < 0.5) {
      ++x, --y;
      span(x, y + 1), span(x, y), span(x - 1, y);
    } else if (d > 0) {
      --y;
      span(x, y), span(x - 1, y), span(x + 1, y);
    } else {
      ++x;
      span(x, y), span(x, y + 1), span(x, y - 1);
    }
  } while ((x < r || y > 0) && y >= -r);  // the walk always ends by y = -1; the bound is a guard
}

void TCustomFlame::SeedText() {
  if (!HasGrid()) return;
  FBuffer->ScanLine(0)[0] = 255;
  TCanvas& canvas = FBuffer->Canvas();
  canvas.Font.Name = FFontName;
  canvas.Font.Size = FFontSize;
  canvas.Font.Style = FFontStyle;
  canvas.Font.Color = FBuffer->Palette()[255];
  canvas.TransparentBackground = true;
  const uint32_t layout = DT_CENTER | DT_WORDBREAK;
  TRect measured{0, 0, FWidth, FHeight};
  canvas.DrawText(FText, measured, layout | DT_CALCRECT);
  TRect box{0, (FHeight - measured.Height()) / 2, FWidth, FHeight};
  canvas.DrawText(FText, box, layout);
}

void TCustomFlame::SeedBitmap() {
  if (!HasGrid() || !FSource) return;  // without a source there is nothing to stamp
  FSource->SetPixelFormat(TPixelFormat::pf32bit);
  const int32_t source_height = FSource->Height();
  const int32_t cols = std::min(FWidth, FSource->Width());
  for (int32_t r = 0; r < source_height; ++r) {
    const int32_t t = FHeight - source_height + r - 1;
    if (t <= 0 || t >= FHeight) continue;
    const uint32_t* pixels = FSource->Row32(r);
    uint8_t* cells = FBuffer->ScanLine(t);
    for (int32_t x = 0; x < cols; ++x) {
      if ((pixels[x] & 0xFFFFFF) != 0) cells[x] = uint8_t(((pixels[x] & 0xFF) >> 2) + 127);
    }
  }
}
