// The particle table of a run: one particle per pixel of the old picture, row by row, each
// holding where that pixel flies to. Filled once when the run starts, in bands of rows on the
// engine's threads, and read every frame.
//
// A frame reads the whole table, so its size is much of a frame's memory traffic. When every
// destination of the run fits 16 bits a particle takes 4 bytes (X in the low half, Y in the
// high half); a run with a destination beyond that keeps 8 bytes per particle. Either way
// the destinations, and so the frames, are the same.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/types.h"
#include "platform/rtl/parallel.h"
#include "platform/rtl/zeroed_allocator.h"

// One pixel of the old picture on its way: its destination in result-image pixels. Particle n
// belongs to pixel (n mod W, n div W) and carries that pixel of the old image.
struct TWindParticle {
  int32_t X;
  int32_t Y;
};
static_assert(sizeof(TWindParticle) == 8, "a wide particle takes 8 bytes");

class TWindParticleTable {
 public:
  // Sizes the table for a width x height stage and fills it: row(r, to) puts the destination of
  // each pixel of row r into to[0 .. width - 1]. Rows are made in bands on the engine's threads,
  // so row() must make row r from r alone (random draws from the seed that drawing in order
  // would have reached at the row: wind_draws.h), and may be called twice for a row.
  template <class Row>
  void Fill(int32_t width, int32_t height, Row row);

  int32_t Width() const { return width_; }
  int32_t Height() const { return height_; }
  // One particle per pixel, read like a vector of destinations.
  size_t size() const { return size_t(width_) * size_t(height_); }
  // True when every destination is held in 16 bits a coordinate.
  bool Packed() const { return !packed_.empty() || wide_.empty(); }
  // True when every particle's destination lies in its own row (Y = r): such particles never
  // leave their row, so each row can be laid on its own.
  bool KeepsRows() const { return keeps_rows_; }
  // Particle n's destination.
  TWindParticle operator[](size_t n) const;
  // The whole table as destinations, for tests.
  std::vector<TWindParticle> Unpacked() const;

  // Where each particle of row r lands at `progress` in the pixels of the table's stage
  // (y * width + x), or -1 off the stage. Each moves (X - c) * progress / 256 and
  // (Y - r) * progress / 256 from its pixel (c, r), truncated toward zero.
  void LandingRow(int32_t r, int32_t progress, int32_t* lands_at) const;

 private:
  static bool Fits(const TPoint& to) {
    return to.x >= INT16_MIN && to.x <= INT16_MAX && to.y >= INT16_MIN && to.y <= INT16_MAX;
  }
  static uint32_t Pack(const TPoint& to) {
    return uint32_t(uint16_t(to.x)) | uint32_t(uint16_t(to.y)) << 16;
  }
  static TWindParticle Unpack(uint32_t packed) {
    return {int16_t(uint16_t(packed)), int16_t(uint16_t(packed >> 16))};
  }
  void Begin(int32_t width, int32_t height);
  // Swaps the packed table for a wide one of the same size.
  void Widen();

  int32_t width_ = 0, height_ = 0;
  bool keeps_rows_ = true;
  // Every particle is written by Fill: the tables' memory is not cleared first.
  std::vector<uint32_t, rtl::ZeroedAllocator<uint32_t>> packed_;  // X low 16 bits, Y high 16
  std::vector<TWindParticle, rtl::ZeroedAllocator<TWindParticle>> wide_;  // beyond 16 bits
};

template <class Row>
void TWindParticleTable::Fill(int32_t width, int32_t height, Row row) {
  Begin(width, height);
  // Packed first; should a destination not fit, every row is made again into the wide table.
  std::atomic<bool> fits{true}, keeps_rows{true};
  rtl::ParallelForShared(height_, 1, 4, [&](int32_t begin, int32_t end) {
    std::vector<TPoint> to(static_cast<size_t>(width_));
    bool band_fits = true, band_keeps_rows = true;
    for (int32_t r = begin; r < end; ++r) {
      row(r, to.data());
      uint32_t* const packed = packed_.data() + size_t(r) * size_t(width_);
      for (int32_t c = 0; c < width_; ++c) {
        band_fits = band_fits && Fits(to[size_t(c)]);
        band_keeps_rows = band_keeps_rows && to[size_t(c)].y == r;
        packed[c] = Pack(to[size_t(c)]);
      }
    }
    if (!band_fits) fits = false;
    if (!band_keeps_rows) keeps_rows = false;
  });
  keeps_rows_ = keeps_rows;
  if (fits) return;
  Widen();
  rtl::ParallelForShared(height_, 1, 4, [&](int32_t begin, int32_t end) {
    std::vector<TPoint> to(static_cast<size_t>(width_));
    for (int32_t r = begin; r < end; ++r) {
      row(r, to.data());
      TWindParticle* const wide = wide_.data() + size_t(r) * size_t(width_);
      for (int32_t c = 0; c < width_; ++c) wide[c] = {to[size_t(c)].x, to[size_t(c)].y};
    }
  });
}
