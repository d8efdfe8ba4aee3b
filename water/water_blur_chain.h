// The chain of fades of "blur", run on one row: every step's fade of the row toward the new
// picture, by the texture's blue, one after the other while the row stays in registers.
#pragma once

#include <cstdint>

namespace water {

// One step's fade on the row at hand: the texture row it reads, the texture column under the
// row's next pixel (moved on as the row is worked through), and the fade's alpha (0 .. 255).
struct FadeStep {
  const uint32_t* texels;
  int32_t col;
  uint32_t alpha;
};

// out := o faded toward n by every step in order, each as blend::MixByTextureRow fades (weight
// (texel blue * alpha) div 255 per pixel); the fourth byte of o is kept. The texture rows are
// tex_width pixels wide and tile the row.
void FadeChainRow(const uint32_t* o, const uint32_t* n, uint32_t* out, int32_t count,
                  FadeStep* steps, int32_t step_count, int32_t tex_width);

}  // namespace water
