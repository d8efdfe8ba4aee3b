#include "wind/wind_particle_table.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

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

#if defined(__SSE2__)
// LandingRow of a packed row, four particles at a time, for a stage whose sides fit 16 bits;
// returns how many particles it did (the rest of the row is left to the plain loop). Three
// 32-bit multiplies a particle are slow in SSE2, but every factor here fits 16 bits, so each
// product is one multiply-add of 16-bit pairs: a particle's (X, Y) times (progress, 0) is
// X * progress, times (0, progress) Y * progress, and a landing place's (x, y) times (1, w) is
// y * w + x. The way X * progress - c * progress is (X - c) * progress exactly; off the stage
// x and y may not fit 16 bits, and the place made of them is masked away.
int32_t PackedLandingRowFourAtATime(const uint32_t* particle, int32_t r, int32_t w, int32_t h,
                                    int32_t progress, int32_t* lands_at) {
  const __m128i by_progress_x = _mm_set1_epi32(progress);
  const __m128i by_progress_y = _mm_set1_epi32(progress << 16);
  const __m128i row_way = _mm_set1_epi32(r * progress), row = _mm_set1_epi32(r);
  const __m128i round_up = _mm_set1_epi32(255);
  const __m128i last_x = _mm_set1_epi32(w - 1), last_y = _mm_set1_epi32(h - 1);
  const __m128i place = _mm_set1_epi32(1 | (w << 16)), low_half = _mm_set1_epi32(0xFFFF);
  const __m128i four = _mm_set1_epi32(4), four_ways = _mm_set1_epi32(4 * progress);
  __m128i column = _mm_setr_epi32(0, 1, 2, 3);
  __m128i column_way = _mm_setr_epi32(0, progress, 2 * progress, 3 * progress);
  // The quotient way / 256 truncated toward zero: a negative way is raised by 255 first.
  auto moved = [&](__m128i from, __m128i way) {
    const __m128i raised = _mm_add_epi32(way, _mm_and_si128(_mm_srai_epi32(way, 31), round_up));
    return _mm_add_epi32(from, _mm_srai_epi32(raised, 8));
  };
  int32_t c = 0;
  for (; c + 4 <= w; c += 4) {
    const __m128i to = _mm_loadu_si128(reinterpret_cast<const __m128i*>(particle + c));
    const __m128i x = moved(column, _mm_sub_epi32(_mm_madd_epi16(to, by_progress_x), column_way));
    const __m128i y = moved(row, _mm_sub_epi32(_mm_madd_epi16(to, by_progress_y), row_way));
    const __m128i outside = _mm_or_si128(
        _mm_or_si128(x, y), _mm_or_si128(_mm_sub_epi32(last_x, x), _mm_sub_epi32(last_y, y)));
    const __m128i off = _mm_srai_epi32(outside, 31);  // all ones when outside
    const __m128i xy = _mm_or_si128(_mm_and_si128(x, low_half), _mm_slli_epi32(y, 16));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(lands_at + c),
                     _mm_or_si128(_mm_madd_epi16(xy, place), off));
    column = _mm_add_epi32(column, four);
    column_way = _mm_add_epi32(column_way, four_ways);
  }
  return c;
}
#endif

}  // namespace

void TWindParticleTable::Begin(int32_t width, int32_t height) {
  width_ = width > 0 && height > 0 ? width : 0;
  height_ = width > 0 && height > 0 ? height : 0;
  // Only one of the two tables is kept, so a packed run does not hold a wide run's memory.
  wide_.clear();
  wide_.shrink_to_fit();
  packed_.resize(size());
  keeps_rows_ = true;
}

void TWindParticleTable::Widen() {
  // The packed table goes first, so that the run never holds both.
  packed_.clear();
  packed_.shrink_to_fit();
  wide_.resize(size());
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
  int32_t c = 0;
#if defined(__SSE2__)
  if (w <= INT16_MAX && h <= INT16_MAX)
    c = PackedLandingRowFourAtATime(particle, r, w, h, progress, lands_at);
#endif
  for (; c < w; ++c) {
    // Each half sign-extended by shifts.
    const int32_t x = int32_t(particle[c] << 16) >> 16, y = int32_t(particle[c]) >> 16;
    lands_at[c] = LandingPixel(Along(c, x, progress), Along(r, y, progress), w, h);
  }
}
