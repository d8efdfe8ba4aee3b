#include "wind/wind_particle_table.h"

namespace {

// `from` plus (to - from) * progress / 256, the quotient truncated toward zero as the division
// of a signed number is; in shifts, so that the compiler turns a row of them into vector code.
// 32 bits suffice: the stage's sides and the destinations are bounded so that every distance
// (to - from) * 255 does.
inline int32_t Along(int32_t from, int32_t to, int32_t progress) {
  const int32_t way = (to - from) * progress;
  return from + ((way + ((way >> 31) & 255)) >> 8);
}

// A landing pixel of a w x h stage, or -1 when (x, y) is off it. Branch-free, so that a row
// of them becomes vector code.
inline int32_t LandingPixel(int32_t x, int32_t y, int32_t w, int32_t h) {
  const int32_t off = (x | y | (w - 1 - x) | (h - 1 - y)) >> 31;  // all ones when outside
  // Off the stage the product may wrap; it is masked away then.
  return int32_t(uint32_t(y) * uint32_t(w) + uint32_t(x)) | off;
}

}  // namespace

void TWindParticleTable::Begin(int32_t width, int32_t height) {
  width_ = width > 0 && height > 0 ? width : 0;
  height_ = width > 0 && height > 0 ? height : 0;
  // Only one of the two tables is kept, so a packed run does not hold a wide run's memory.
  wide_.clear();
  wide_.shrink_to_fit();
  packed_.resize(size());
}

void TWindParticleTable::Widen(size_t filled) {
  wide_.resize(size());
  for (size_t n = 0; n < filled; ++n) wide_[n] = Unpack(packed_[n]);
  packed_.clear();
  packed_.shrink_to_fit();
}

TWindParticle TWindParticleTable::operator[](size_t n) const {
  return wide_.empty() ? Unpack(packed_[n]) : wide_[n];
}

std::vector<TWindParticle> TWindParticleTable::Unpacked() const {
  std::vector<TWindParticle> all(size());
  for (size_t n = 0; n < all.size(); ++n) all[n] = (*this)[n];
  return all;
}

void TWindParticleTable::LandingRow(int32_t r, int32_t progress, int32_t* lands_at) const {
  const int32_t w = width_, h = height_;
  const size_t row = size_t(r) * size_t(w);
  if (!wide_.empty()) {
    const TWindParticle* particle = wide_.data() + row;
    for (int32_t c = 0; c < w; ++c) {
      lands_at[c] =
          LandingPixel(Along(c, particle[c].X, progress), Along(r, particle[c].Y, progress), w, h);
    }
    return;
  }
  const uint32_t* particle = packed_.data() + row;
  for (int32_t c = 0; c < w; ++c) {
    // Each half sign-extended by shifts, which vector code does in one step.
    const int32_t x = int32_t(particle[c] << 16) >> 16, y = int32_t(particle[c]) >> 16;
    lands_at[c] = LandingPixel(Along(c, x, progress), Along(r, y, progress), w, h);
  }
}
