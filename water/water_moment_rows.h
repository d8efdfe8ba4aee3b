// Row kernels of the Water frames composed between moving pictures.
#pragma once

#include <cstdint>

namespace water {

// out[i] := covered[i] != 0 ? n[i] : o[i], all four bytes. out may be o or n.
void SelectRow(const uint8_t* covered, const uint32_t* o, const uint32_t* n, uint32_t* out,
               int32_t count);

// out[i] := last_fill[i] != 0 ? n[i] : o[i], all four bytes. out may be o or n.
void SelectFilledRow(const uint32_t* last_fill, const uint32_t* o, const uint32_t* n, uint32_t* out,
                     int32_t count);

// blend::DrawAlphaRow(s, d) for the pixels with step > last_fill[i]; the others are kept.
void DrawAlphaRowAfter(const uint32_t* s, uint32_t* d, const uint32_t* last_fill, uint32_t step,
                       int32_t count);

// For the pixels with last[i] <= seq, the trail blend of "Rain": out keeps weight[i] / 256 of
// itself and takes the rest from in, per colour channel; its fourth byte becomes 0.
void BlendTrailRowUpTo(const uint32_t* in, uint32_t* out, const uint8_t* weight,
                       const uint32_t* last, uint32_t seq, int32_t count);

}  // namespace water
