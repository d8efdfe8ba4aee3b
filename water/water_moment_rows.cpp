#include "water/water_moment_rows.h"

#include <algorithm>
#include <cstring>

#include "imaging/blend_rows.h"
#include "imaging/color_alpha.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace water {
namespace {

// out[i] := take[i] ? b[i] : a[i] for pixels whose lane mask take[i] is all ones or zero.
#if defined(__SSE2__)
inline __m128i Load(const uint32_t* p) {
  return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void Store(uint32_t* p, __m128i v) {
  _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}
inline __m128i Pick(__m128i take, __m128i a, __m128i b) {
  return _mm_or_si128(_mm_and_si128(take, b), _mm_andnot_si128(take, a));
}
#endif

}  // namespace

void SelectRow(const uint8_t* covered, const uint32_t* o, const uint32_t* n, uint32_t* out,
               int32_t count) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128();
  for (; i + 4 <= count; i += 4) {
    int32_t flags;
    std::memcpy(&flags, covered + i, sizeof flags);
    // One byte per pixel widened to a lane of all ones where it is set.
    const __m128i bytes = _mm_unpacklo_epi8(_mm_cvtsi32_si128(flags), zero);
    const __m128i take_new =
        _mm_xor_si128(_mm_cmpeq_epi32(_mm_unpacklo_epi16(bytes, zero), zero), _mm_set1_epi32(-1));
    Store(out + i, Pick(take_new, Load(o + i), Load(n + i)));
  }
#endif
  for (; i < count; ++i) out[i] = covered[i] ? n[i] : o[i];
}

void SelectFilledRow(const uint32_t* last_fill, const uint32_t* o, const uint32_t* n, uint32_t* out,
                     int32_t count) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), ones = _mm_set1_epi32(-1);
  for (; i + 4 <= count; i += 4) {
    const __m128i take_new = _mm_xor_si128(_mm_cmpeq_epi32(Load(last_fill + i), zero), ones);
    Store(out + i, Pick(take_new, Load(o + i), Load(n + i)));
  }
#endif
  for (; i < count; ++i) out[i] = last_fill[i] ? n[i] : o[i];
}

void DrawAlphaRowAfter(const uint32_t* s, uint32_t* d, const uint32_t* last_fill, uint32_t step,
                       int32_t count) {
  // The blend itself is the drop image's own kernel, on a copy, so the bytes are the same.
  constexpr int32_t kChunk = 64;
  uint32_t blended[kChunk];
  for (int32_t at = 0; at < count; at += kChunk) {
    const int32_t n = std::min(kChunk, count - at);
    std::copy(d + at, d + at + n, blended);
    blend::DrawAlphaRow(s + at, blended, n);
    const uint32_t* filled = last_fill + at;
    uint32_t* out = d + at;
    int32_t i = 0;
#if defined(__SSE2__)
    // Steps stay below 2^31, so the signed comparison orders them.
    const __m128i now = _mm_set1_epi32(int32_t(step));
    for (; i + 4 <= n; i += 4) {
      const __m128i take = _mm_cmpgt_epi32(now, Load(filled + i));
      Store(out + i, Pick(take, Load(out + i), Load(blended + i)));
    }
#endif
    for (; i < n; ++i) out[i] = step > filled[i] ? blended[i] : out[i];
  }
}

void BlendTrailRowUpTo(const uint32_t* in, uint32_t* out, const uint8_t* weight,
                       const uint32_t* last, uint32_t seq, int32_t count) {
  int32_t i = 0;
#if defined(__SSE2__)
  const __m128i zero = _mm_setzero_si128(), full = _mm_set1_epi16(256);
  const __m128i colour = _mm_set1_epi32(0x00FFFFFF), now = _mm_set1_epi32(int32_t(seq) + 1);
  for (; i + 4 <= count; i += 4) {
    int32_t bytes;
    std::memcpy(&bytes, weight + i, sizeof bytes);
    // The four weights in 16-bit lanes, then each spread over its pixel's four channel lanes.
    const __m128i w = _mm_unpacklo_epi8(_mm_cvtsi32_si128(bytes), zero);
    const __m128i wlo = _mm_shuffle_epi32(_mm_unpacklo_epi16(w, w), 0x50);
    const __m128i whi = _mm_shuffle_epi32(_mm_unpacklo_epi16(w, w), 0xFA);
    const __m128i vo = Load(out + i), vi = Load(in + i);
    // out * w + in * (256 - w) stays within 16 bits (at most 255 * 256).
    const __m128i lo = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(vo, zero), wlo),
                      _mm_mullo_epi16(_mm_unpacklo_epi8(vi, zero), _mm_sub_epi16(full, wlo))),
        8);
    const __m128i hi = _mm_srli_epi16(
        _mm_add_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(vo, zero), whi),
                      _mm_mullo_epi16(_mm_unpackhi_epi8(vi, zero), _mm_sub_epi16(full, whi))),
        8);
    const __m128i blended = _mm_and_si128(_mm_packus_epi16(lo, hi), colour);
    // Steps stay below 2^31, so the signed comparison orders them.
    Store(out + i, Pick(_mm_cmpgt_epi32(now, Load(last + i)), vo, blended));
  }
#endif
  for (; i < count; ++i) {
    if (last[i] > seq) continue;
    TColorAlpha color;
    color.Color = in[i];
    color.SetAlpha(weight[i]);
    out[i] = color.Blend(out[i]);
  }
}

}  // namespace water
