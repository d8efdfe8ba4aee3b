#include "water/water_moment_rows.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace water {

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
    const __m128i vo = _mm_loadu_si128(reinterpret_cast<const __m128i*>(o + i));
    const __m128i vn = _mm_loadu_si128(reinterpret_cast<const __m128i*>(n + i));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out + i),
                     _mm_or_si128(_mm_and_si128(take_new, vn), _mm_andnot_si128(take_new, vo)));
  }
#endif
  for (; i < count; ++i) out[i] = covered[i] ? n[i] : o[i];
}

}  // namespace water
