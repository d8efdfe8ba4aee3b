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
inline __m128i Load(const void* p) {
  return _mm_loadu_si128(static_cast<const __m128i*>(p));
}
// The channels of two pixels, each in the high byte of its 16-bit lane (the value times 256).
inline __m128i LoHigh(__m128i v) {
  return _mm_unpacklo_epi8(_mm_setzero_si128(), v);
}
inline __m128i HiHigh(__m128i v) {
  return _mm_unpackhi_epi8(_mm_setzero_si128(), v);
}
// With a and b times 256: (a * (256 - w)) >> 8 + (b * w) >> 8, times 256 again. The high half
// of a 16-bit product of x * 256 and w is exactly (x * w) >> 8, and the sum stays within 255.
inline __m128i Fade(__m128i a, __m128i b, __m128i w) {
  const __m128i keep = _mm_sub_epi16(_mm_set1_epi16(256), w);
  return _mm_slli_epi16(_mm_add_epi16(_mm_mulhi_epu16(a, keep), _mm_mulhi_epu16(b, w)), 8);
}
#endif

}  // namespace

void FadeWeights::Fill(int32_t s, const uint32_t* texels, int32_t col, uint32_t alpha) {
  uint16_t* lanes = lanes_ + int64_t(s) * stride_ * 4;
  for (int32_t i = 0; i < stride_; ++i) {
    const uint16_t w = uint16_t(Div255((texels[col] & 0xFF) * alpha));
    lanes[4 * i] = lanes[4 * i + 1] = lanes[4 * i + 2] = lanes[4 * i + 3] = w;
    col = col + 1 == tex_width_ ? 0 : col + 1;
  }
}

void FadeChainRow(const uint32_t* o, const uint32_t* n, uint32_t* out, int32_t count,
                  const FadeWeights& weights, int32_t step_count) {
  const int32_t tex_width = weights.TexWidth();
  // The entry under pixel x is x mod tex_width.
  int32_t x = 0, entry = 0;
#if defined(__SSE2__)
  constexpr int32_t kBlock = 8;
  const __m128i fourth = _mm_set1_epi32(int32_t(0xFF000000u));
  for (; x + kBlock <= count; x += kBlock) {
    // Eight pixels in four registers of two pixels' channels each, kept across the steps.
    const __m128i o0 = Load(o + x), o1 = Load(o + x + 4);
    const __m128i n0 = Load(n + x), n1 = Load(n + x + 4);
    __m128i a0 = LoHigh(o0), a1 = HiHigh(o0), a2 = LoHigh(o1), a3 = HiHigh(o1);
    const __m128i b0 = LoHigh(n0), b1 = HiHigh(n0), b2 = LoHigh(n1), b3 = HiHigh(n1);
    for (int32_t s = 0; s < step_count; ++s) {
      const uint16_t* w = weights.Step(s) + 4 * entry;
      a0 = Fade(a0, b0, Load(w));
      a1 = Fade(a1, b1, Load(w + 8));
      a2 = Fade(a2, b2, Load(w + 16));
      a3 = Fade(a3, b3, Load(w + 24));
    }
    entry += kBlock;
    while (entry >= tex_width) entry -= tex_width;
    // The channels stay within 0 .. 255, so packing keeps them; the fourth byte is o's.
    const __m128i r0 = _mm_packus_epi16(_mm_srli_epi16(a0, 8), _mm_srli_epi16(a1, 8));
    const __m128i r1 = _mm_packus_epi16(_mm_srli_epi16(a2, 8), _mm_srli_epi16(a3, 8));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x),
                     _mm_or_si128(_mm_andnot_si128(fourth, r0), _mm_and_si128(fourth, o0)));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x + 4),
                     _mm_or_si128(_mm_andnot_si128(fourth, r1), _mm_and_si128(fourth, o1)));
  }
#endif
  for (; x < count; ++x) {
    uint32_t v = o[x];
    for (int32_t s = 0; s < step_count; ++s) {
      const uint32_t w = weights.Step(s)[4 * entry];
      v = Scale(v, 256 - w) + Scale(n[x], w);
    }
    out[x] = v | (o[x] & 0xFF000000u);
    entry = entry + 1 == tex_width ? 0 : entry + 1;
  }
}

}  // namespace water
