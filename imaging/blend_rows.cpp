#include "imaging/blend_rows.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace blend {
namespace {

constexpr uint32_t kFourth = 0xFF000000u;

// (channel * w) >> 8 for the three colour channels of p, fourth byte 0. Red and blue sit 16 bits
// apart, so one multiplication serves both without spilling into each other (255 * 256 < 2^16).
inline uint32_t Scale(uint32_t p, uint32_t w) {
  const uint32_t rb = (((p & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const uint32_t g = (((p & 0xFF00u) * w) >> 8) & 0xFF00u;
  return rb | g;
}

inline uint32_t Mix(uint32_t a, uint32_t b, uint32_t w) {
  return Scale(a, 256 - w) + Scale(b, w);
}

// x div 255 for 0 <= x <= 65025, without a division.
inline uint32_t Div255(uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}

#if defined(__SSE2__)
// Two pixels' channels widened to 16-bit lanes and back.
inline __m128i Lo(__m128i v) {
  return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
inline __m128i Hi(__m128i v) {
  return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}
// (x * w) >> 8 per 16-bit lane; exact since x <= 255 and w <= 256.
inline __m128i Mul8(__m128i x, __m128i w) {
  return _mm_srli_epi16(_mm_mullo_epi16(x, w), 8);
}
inline __m128i Load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
// The colour bytes of `colour` with the fourth bytes of `keep`.
inline __m128i KeepFourth(__m128i colour, __m128i keep) {
  const __m128i mask = _mm_set1_epi32(int32_t(kFourth));
  return _mm_or_si128(_mm_andnot_si128(mask, colour), _mm_and_si128(mask, keep));
}
// Per-pixel 16-bit weights (one per 32-bit lane) spread over the four channel lanes of the low
// and the high two pixels.
inline __m128i SpreadLo(__m128i w) {
  return _mm_shuffle_epi32(_mm_unpacklo_epi16(w, w), 0xA0);
}
inline __m128i SpreadHi(__m128i w) {
  return _mm_shuffle_epi32(_mm_unpackhi_epi16(w, w), 0xA0);
}
#endif

}  // namespace

void MixRow(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t n, uint32_t w) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i wa = _mm_set1_epi16(int16_t(256 - w)), wb = _mm_set1_epi16(int16_t(w));
  for (; i + 4 <= n; i += 4) {
    const __m128i va = Load(a + i), vb = Load(b + i);
    const __m128i lo = _mm_add_epi16(Mul8(Lo(va), wa), Mul8(Lo(vb), wb));
    const __m128i hi = _mm_add_epi16(Mul8(Hi(va), wa), Mul8(Hi(vb), wb));
    Store(out + i, KeepFourth(_mm_packus_epi16(lo, hi), Load(out + i)));
  }
#endif
  for (; i < n; ++i) out[i] = Mix(a[i], b[i], w) | (out[i] & kFourth);
}

void MixTexturedRow(const uint32_t* a, const uint32_t* b, const uint32_t* t, uint32_t* out,
                    int32_t n, uint32_t w, uint32_t tw) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i wa = _mm_set1_epi16(int16_t(256 - w)), wb = _mm_set1_epi16(int16_t(w));
  const __m128i wt = _mm_set1_epi16(int16_t(tw)), wf = _mm_set1_epi16(int16_t(255 - tw));
  for (; i + 4 <= n; i += 4) {
    const __m128i va = Load(a + i), vb = Load(b + i), vt = Load(t + i);
    const __m128i flo = _mm_add_epi16(Mul8(Lo(va), wa), Mul8(Lo(vb), wb));
    const __m128i fhi = _mm_add_epi16(Mul8(Hi(va), wa), Mul8(Hi(vb), wb));
    const __m128i lo = _mm_add_epi16(Mul8(Lo(vt), wt), Mul8(flo, wf));
    const __m128i hi = _mm_add_epi16(Mul8(Hi(vt), wt), Mul8(fhi, wf));
    Store(out + i, KeepFourth(_mm_packus_epi16(lo, hi), Load(out + i)));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t f = Mix(a[i], b[i], w);
    out[i] = Scale(t[i], tw) + Scale(f, 255 - tw) + (out[i] & kFourth);
  }
}

void MixByTextureRow(const uint32_t* a, const uint32_t* b, const uint32_t* t, uint32_t* out,
                     int32_t n, uint32_t alpha) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i blue = _mm_set1_epi32(0xFF), va16 = _mm_set1_epi16(int16_t(alpha));
  const __m128i one = _mm_set1_epi16(1), full = _mm_set1_epi16(256);
  for (; i + 4 <= n; i += 4) {
    // w = (blue * alpha) div 255 in the low 16 bits of each pixel's lane (the high half is 0).
    const __m128i x = _mm_mullo_epi16(_mm_and_si128(Load(t + i), blue), va16);
    const __m128i wv = _mm_and_si128(
        _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8), blue);
    const __m128i wlo = SpreadLo(wv), whi = SpreadHi(wv);
    const __m128i va = Load(a + i), vb = Load(b + i);
    const __m128i lo = _mm_add_epi16(Mul8(Lo(va), _mm_sub_epi16(full, wlo)), Mul8(Lo(vb), wlo));
    const __m128i hi = _mm_add_epi16(Mul8(Hi(va), _mm_sub_epi16(full, whi)), Mul8(Hi(vb), whi));
    Store(out + i, KeepFourth(_mm_packus_epi16(lo, hi), Load(out + i)));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t w = Div255((t[i] & 0xFF) * alpha);
    out[i] = Mix(a[i], b[i], w) | (out[i] & kFourth);
  }
}

void DrawAlphaRow(const uint32_t* s, uint32_t* d, int32_t n) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i one = _mm_set1_epi16(1), w257 = _mm_set1_epi16(257);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
  for (; i + 4 <= n; i += 4) {
    const __m128i vs = Load(s + i), vd = Load(d + i);
    const __m128i wv = _mm_add_epi16(_mm_srli_epi32(vs, 24), one);  // 1 .. 256 per pixel
    const __m128i wlo = SpreadLo(wv), whi = SpreadHi(wv);
    // d * (257 - w) + s * w stays within 16 bits (at most 255 * 257).
    const __m128i lo =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(Lo(vd), _mm_sub_epi16(w257, wlo)),
                                     _mm_mullo_epi16(Lo(vs), wlo)),
                       8);
    const __m128i hi =
        _mm_srli_epi16(_mm_add_epi16(_mm_mullo_epi16(Hi(vd), _mm_sub_epi16(w257, whi)),
                                     _mm_mullo_epi16(Hi(vs), whi)),
                       8);
    Store(d + i, _mm_and_si128(_mm_packus_epi16(lo, hi), colour));
  }
#endif
  for (; i < n; ++i) {
    const uint32_t w = (s[i] >> 24) + 1;
    const uint32_t rb =
        (((d[i] & 0xFF00FFu) * (257 - w) + (s[i] & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t g = (((d[i] & 0xFF00u) * (257 - w) + (s[i] & 0xFF00u) * w) >> 8) & 0xFF00u;
    d[i] = rb | g;
  }
}

}  // namespace blend
