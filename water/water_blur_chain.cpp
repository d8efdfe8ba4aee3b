#include "water/water_blur_chain.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace water {
namespace {

// The channel arithmetic of blend::MixByTextureRow, pixel by pixel.
inline uint32_t Scale(uint32_t p, uint32_t w) {
  const uint32_t rb = (((p & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
  const uint32_t g = (((p & 0xFF00u) * w) >> 8) & 0xFF00u;
  return rb | g;
}
inline uint32_t Div255(uint32_t x) {
  return (x + 1 + (x >> 8)) >> 8;
}

#if defined(__SSE2__)
inline __m128i Load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline __m128i Lo(__m128i v) {
  return _mm_unpacklo_epi8(v, _mm_setzero_si128());
}
inline __m128i Hi(__m128i v) {
  return _mm_unpackhi_epi8(v, _mm_setzero_si128());
}
inline __m128i Mul8(__m128i x, __m128i w) {
  return _mm_srli_epi16(_mm_mullo_epi16(x, w), 8);
}
// Per-pixel 16-bit weights (one per 32-bit lane) over the channel lanes of two pixels.
inline __m128i SpreadLo(__m128i w) {
  return _mm_shuffle_epi32(_mm_unpacklo_epi16(w, w), 0xA0);
}
inline __m128i SpreadHi(__m128i w) {
  return _mm_shuffle_epi32(_mm_unpackhi_epi16(w, w), 0xA0);
}
// (texel blue * alpha) div 255 in the low half of each pixel's lane, the high half 0.
inline __m128i Weights(__m128i texels, __m128i alpha) {
  const __m128i blue = _mm_set1_epi32(0xFF), one = _mm_set1_epi16(1);
  const __m128i x = _mm_mullo_epi16(_mm_and_si128(texels, blue), alpha);
  return _mm_and_si128(
      _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(x, one), _mm_srli_epi16(x, 8)), 8), blue);
}
// a := (a * (256 - w)) >> 8 + (b * w) >> 8 per 16-bit channel lane.
inline __m128i Fade(__m128i a, __m128i b, __m128i w) {
  return _mm_add_epi16(Mul8(a, _mm_sub_epi16(_mm_set1_epi16(256), w)), Mul8(b, w));
}
#endif

}  // namespace

void FadeChainRow(const uint32_t* o, const uint32_t* n, uint32_t* out, int32_t count,
                  FadeStep* steps, int32_t step_count, int32_t tex_width) {
  int32_t x = 0;
#if defined(__SSE2__)
  constexpr int32_t kBlock = 8;
  const __m128i fourth = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; x + kBlock <= count; x += kBlock) {
    // Eight pixels in four registers of two pixels' channels each, kept across the steps.
    const __m128i o0 = Load(o + x), o1 = Load(o + x + 4);
    const __m128i n0 = Load(n + x), n1 = Load(n + x + 4);
    __m128i a0 = Lo(o0), a1 = Hi(o0), a2 = Lo(o1), a3 = Hi(o1);
    const __m128i b0 = Lo(n0), b1 = Hi(n0), b2 = Lo(n1), b3 = Hi(n1);
    for (int32_t s = 0; s < step_count; ++s) {
      FadeStep& step = steps[s];
      uint32_t wrapped[kBlock];
      const uint32_t* t = step.texels + step.col;
      if (step.col + kBlock > tex_width) {
        for (int32_t i = 0, c = step.col; i < kBlock; ++i, c = c + 1 == tex_width ? 0 : c + 1) {
          wrapped[i] = step.texels[c];
        }
        t = wrapped;
      }
      step.col += kBlock;
      while (step.col >= tex_width) step.col -= tex_width;
      const __m128i alpha = _mm_set1_epi16(int16_t(step.alpha));
      const __m128i w0 = Weights(Load(t), alpha), w1 = Weights(Load(t + 4), alpha);
      a0 = Fade(a0, b0, SpreadLo(w0));
      a1 = Fade(a1, b1, SpreadHi(w0));
      a2 = Fade(a2, b2, SpreadLo(w1));
      a3 = Fade(a3, b3, SpreadHi(w1));
    }
    // The channels stay within 0 .. 255, so packing keeps them; the fourth byte is o's.
    const __m128i r0 = _mm_packus_epi16(a0, a1), r1 = _mm_packus_epi16(a2, a3);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_andnot_si128(fourth, r0), _mm_and_si128(fourth, o0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4),
                     _mm_or_si128(_mm_andnot_si128(fourth, r1), _mm_and_si128(fourth, o1)));
  }
#endif
  for (; x < count; ++x) {
    uint32_t v = o[x];
    for (int32_t s = 0; s < step_count; ++s) {
      FadeStep& step = steps[s];
      const uint32_t w = Div255((step.texels[step.col] & 0xFF) * step.alpha);
      v = Scale(v, 256 - w) + Scale(n[x], w);
      step.col = step.col + 1 == tex_width ? 0 : step.col + 1;
    }
    out[x] = v | (o[x] & 0xFF000000u);
  }
}

}  // namespace water
