// The particle table of a run: one particle per pixel of the old picture, row by row, each
// holding where that pixel flies to. Filled once when the run starts, read every frame.
//
// A frame reads the whole table, so its size is much of a frame's memory traffic. When every
// destination of the run fits 16 bits a particle takes 4 bytes (X in the low half, Y in the
// high half); a run with a destination beyond that keeps 8 bytes per particle. Either way
// the destinations, and so the frames, are the same.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/types.h"

// One pixel of the old picture on its way: its destination in result-image pixels. Particle n
// belongs to pixel (n mod W, n div W) and carries that pixel of the old image.
struct TWindParticle {
  int32_t X;
  int32_t Y;
};
static_assert(sizeof(TWindParticle) == 8, "a wide particle takes 8 bytes");

class TWindParticleTable {
 public:
  // Sizes the table for a width x height stage and fills it row by row with
  // destination(column, row), called once per pixel in that order (it may draw random numbers).
  template <class Destination>
  void Fill(int32_t width, int32_t height, Destination destination);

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
  // Moves the first `filled` particles to the wide table, from which the rest are filled.
  void Widen(size_t filled);

  int32_t width_ = 0, height_ = 0;
  bool keeps_rows_ = true;
  std::vector<uint32_t> packed_;     // X in the low 16 bits, Y in the high 16, both signed
  std::vector<TWindParticle> wide_;  // only for a run with a destination beyond 16 bits
};

template <class Destination>
void TWindParticleTable::Fill(int32_t width, int32_t height, Destination destination) {
  Begin(width, height);
  size_t n = 0;
  for (int32_t r = 0; r < height_; ++r) {
    for (int32_t c = 0; c < width_; ++c, ++n) {
      const TPoint to = destination(c, r);
      keeps_rows_ = keeps_rows_ && to.y == r;
      if (wide_.empty() && !Fits(to)) Widen(n);
      if (wide_.empty()) {
        packed_[n] = Pack(to);
      } else {
        wide_[n] = {to.x, to.y};
      }
    }
  }
}
