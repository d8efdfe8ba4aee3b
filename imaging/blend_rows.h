// Row kernels behind the compositing operations: the same per-channel arithmetic for a run of
// pixels, written with SSE2 where the platform has it (every x86-64 and our 32-bit Windows
// build) and in plain integers elsewhere. Pixels are in the row layout; channel results are
// exact integers, never rounded.
#pragma once

#include <cstdint>

namespace blend {

// out := (a * (256 - w)) >> 8 + (b * w) >> 8 per colour channel, fourth byte of out kept.
// 0 <= w <= 256.
void MixRow(const uint32_t* a, const uint32_t* b, uint32_t* out, int32_t n, uint32_t w);

// f := MixRow(a, b, w); out := (t * tw) >> 8 + (f * (255 - tw)) >> 8 per colour channel, fourth
// byte of out kept. 0 <= w <= 256, 0 <= tw <= 255.
void MixTexturedRow(const uint32_t* a, const uint32_t* b, const uint32_t* t, uint32_t* out,
                    int32_t n, uint32_t w, uint32_t tw);

// MixRow with a weight per pixel: w := (blue byte of t * alpha) div 255. 0 <= alpha <= 255.
void MixByTextureRow(const uint32_t* a, const uint32_t* b, const uint32_t* t, uint32_t* out,
                     int32_t n, uint32_t alpha);

// d := (d * (257 - w) + s * w) >> 8 per colour channel with w := fourth byte of s + 1; the
// fourth byte of d becomes 0.
void DrawAlphaRow(const uint32_t* s, uint32_t* d, int32_t n);

}  // namespace blend
