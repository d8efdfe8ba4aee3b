#include "water/water_blur_chain.h"

// The 256-bit chain needs a compiler that builds single functions for such processors and asks
// the processor at run time. Not on Windows, where such a function's spills need a stack
// alignment that compilers there do not always keep; the 128-bit chain gives the same bytes.
#if defined(__SSE2__) && defined(__GNUC__) && (defined(__x86_64__) || defined(__i386__)) && \
    !defined(_WIN32)
#define WATER_CHAIN_AVX2 1
#else
#define WATER_CHAIN_AVX2 0
#endif

#if defined(__SSE2__)
#include <emmintrin.h>
#endif
#if WATER_CHAIN_AVX2
#include <immintrin.h>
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
// Eight pixels as three registers, one per colour channel, each channel of a pixel in the high
// byte of the pixel's 16-bit lane (the value times 256). The chain then spends one lane per
// channel and one weight per pixel.
struct Channels {
  __m128i c0, c1, c2;
};
inline Channels Split(__m128i lo, __m128i hi) {
  const __m128i byte = _mm_set1_epi32(0xFF);
  auto channel = [&](int shift) {
    const __m128i l = _mm_and_si128(_mm_srli_epi32(lo, shift), byte);
    const __m128i h = _mm_and_si128(_mm_srli_epi32(hi, shift), byte);
    return _mm_slli_epi16(_mm_packs_epi32(l, h), 8);
  };
  return {channel(0), channel(8), channel(16)};
}
// The eight pixels back, each with the fourth byte of `fourth_lo` / `fourth_hi`.
inline void Join(const Channels& c, __m128i fourth_lo, __m128i fourth_hi, uint32_t* out) {
  const __m128i top = _mm_set1_epi32(int32_t(0xFF000000u));
  const __m128i first_two = _mm_or_si128(_mm_srli_epi16(c.c0, 8), c.c1);
  const __m128i third = _mm_srli_epi16(c.c2, 8);
  const __m128i lo = _mm_unpacklo_epi16(first_two, third);
  const __m128i hi = _mm_unpackhi_epi16(first_two, third);
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                   _mm_or_si128(lo, _mm_and_si128(fourth_lo, top)));
  _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 4),
                   _mm_or_si128(hi, _mm_and_si128(fourth_hi, top)));
}
// With a and b times 256: (a * (256 - w)) >> 8 + (b * w) >> 8, times 256 again. The high half
// of a 16-bit product of x * 256 and w is exactly (x * w) >> 8, and the sum stays within 255.
inline __m128i Fade(__m128i a, __m128i b, __m128i w, __m128i keep) {
  return _mm_slli_epi16(_mm_add_epi16(_mm_mulhi_epu16(a, keep), _mm_mulhi_epu16(b, w)), 8);
}
#endif

#if WATER_CHAIN_AVX2
// The same chain sixteen pixels at a time in the processor's 256-bit registers, for the
// processors that have them; the rest of the row is left to the narrower blocks.
#define WATER_AVX2 __attribute__((target("avx2")))
struct WideChannels {
  __m256i c0, c1, c2;
};
WATER_AVX2 inline __m256i WideLoad(const void* p) {
  return _mm256_loadu_si256(static_cast<const __m256i*>(p));
}
// Pixels 0-7 in `first`, 8-15 in `second`. The packs work within each half of a register, so
// the halves are paired first (0-3 with 8-11, 4-7 with 12-15) to keep the pixels in order.
WATER_AVX2 inline WideChannels WideSplit(__m256i first, __m256i second) {
  const __m256i lo = _mm256_permute2x128_si256(first, second, 0x20);
  const __m256i hi = _mm256_permute2x128_si256(first, second, 0x31);
  const __m256i byte = _mm256_set1_epi32(0xFF);
  WideChannels c;
  c.c0 = _mm256_slli_epi16(
      _mm256_packs_epi32(_mm256_and_si256(lo, byte), _mm256_and_si256(hi, byte)), 8);
  c.c1 = _mm256_slli_epi16(_mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(lo, 8), byte),
                                              _mm256_and_si256(_mm256_srli_epi32(hi, 8), byte)),
                           8);
  c.c2 = _mm256_slli_epi16(_mm256_packs_epi32(_mm256_and_si256(_mm256_srli_epi32(lo, 16), byte),
                                              _mm256_and_si256(_mm256_srli_epi32(hi, 16), byte)),
                           8);
  return c;
}
WATER_AVX2 inline __m256i WideFade(__m256i a, __m256i b, __m256i w, __m256i keep) {
  return _mm256_slli_epi16(_mm256_add_epi16(_mm256_mulhi_epu16(a, keep), _mm256_mulhi_epu16(b, w)),
                           8);
}
WATER_AVX2 void FadeWideBlocks(const uint32_t* o, const uint32_t* n, uint32_t* out, int32_t count,
                               const FadeWeights& weights, int32_t step_count, int32_t& x,
                               int32_t& entry) {
  constexpr int32_t kBlock = 16;
  const int32_t tex_width = weights.TexWidth();
  const __m256i full = _mm256_set1_epi16(256);
  const __m256i top = _mm256_set1_epi32(int32_t(0xFF000000u));
  for (; x + kBlock <= count; x += kBlock) {
    const __m256i o0 = WideLoad(o + x), o1 = WideLoad(o + x + 8);
    WideChannels a = WideSplit(o0, o1);
    const WideChannels b = WideSplit(WideLoad(n + x), WideLoad(n + x + 8));
    for (int32_t s = 0; s < step_count; ++s) {
      const __m256i w = WideLoad(weights.Step(s) + entry), keep = _mm256_sub_epi16(full, w);
      a.c0 = WideFade(a.c0, b.c0, w, keep);
      a.c1 = WideFade(a.c1, b.c1, w, keep);
      a.c2 = WideFade(a.c2, b.c2, w, keep);
    }
    entry += kBlock;
    while (entry >= tex_width) entry -= tex_width;
    const __m256i first_two = _mm256_or_si256(_mm256_srli_epi16(a.c0, 8), a.c1);
    const __m256i third = _mm256_srli_epi16(a.c2, 8);
    // Pixels 0-3 and 8-11, then 4-7 and 12-15, put back in order.
    const __m256i lo = _mm256_unpacklo_epi16(first_two, third);
    const __m256i hi = _mm256_unpackhi_epi16(first_two, third);
    const __m256i r0 = _mm256_permute2x128_si256(lo, hi, 0x20);
    const __m256i r1 = _mm256_permute2x128_si256(lo, hi, 0x31);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x),
                        _mm256_or_si256(r0, _mm256_and_si256(o0, top)));
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x + 8),
                        _mm256_or_si256(r1, _mm256_and_si256(o1, top)));
  }
}
#undef WATER_AVX2
#endif

}  // namespace

bool WideRegistersAvailable() {
#if WATER_CHAIN_AVX2
  static const bool available = __builtin_cpu_supports("avx2");
  return available;
#else
  return false;
#endif
}

void FadeWeights::Fill(int32_t s, const uint32_t* texels, int32_t col, uint32_t alpha) {
  uint16_t* entries = entries_ + int64_t(s) * stride_;
  for (int32_t i = 0; i < stride_; ++i) {
    entries[i] = uint16_t(Div255((texels[col] & 0xFF) * alpha));
    col = col + 1 == tex_width_ ? 0 : col + 1;
  }
}

void FadeChainRow(const uint32_t* o, const uint32_t* n, uint32_t* out, int32_t count,
                  const FadeWeights& weights, int32_t step_count, bool wide) {
  const int32_t tex_width = weights.TexWidth();
  // The entry under pixel x is x mod tex_width.
  int32_t x = 0, entry = 0;
#if WATER_CHAIN_AVX2
  if (wide) FadeWideBlocks(o, n, out, count, weights, step_count, x, entry);
#else
  (void)wide;
#endif
#if defined(__SSE2__)
  constexpr int32_t kBlock = 8;
  const __m128i full = _mm_set1_epi16(256);
  for (; x + kBlock <= count; x += kBlock) {
    // Eight pixels, kept in registers across the steps.
    const __m128i o0 = Load(o + x), o1 = Load(o + x + 4);
    Channels a = Split(o0, o1);
    const Channels b = Split(Load(n + x), Load(n + x + 4));
    for (int32_t s = 0; s < step_count; ++s) {
      const __m128i w = Load(weights.Step(s) + entry), keep = _mm_sub_epi16(full, w);
      a.c0 = Fade(a.c0, b.c0, w, keep);
      a.c1 = Fade(a.c1, b.c1, w, keep);
      a.c2 = Fade(a.c2, b.c2, w, keep);
    }
    entry += kBlock;
    while (entry >= tex_width) entry -= tex_width;
    Join(a, o0, o1, out + x);
  }
#endif
  for (; x < count; ++x) {
    uint32_t v = o[x];
    for (int32_t s = 0; s < step_count; ++s) {
      const uint32_t w = weights.Step(s)[entry];
      v = Scale(v, 256 - w) + Scale(n[x], w);
    }
    out[x] = v | (o[x] & 0xFF000000u);
    entry = entry + 1 == tex_width ? 0 : entry + 1;
  }
}

}  // namespace water
