// The chain of fades of "blur", run on one row: every step's fade of the row toward the new
// picture, by the texture's blue, one after the other while the row stays in registers.
#pragma once

#include <cstdint>

namespace water {

// The weights of a row's fades, laid out for the chain: for each step, one entry per texture
// column the row starts on and beyond, each entry the weight (texel blue * alpha) div 255. The
// entries of a step run from the texture column under the row's first pixel; there are
// min(texture width, row width) + kPad of them, so that any sixteen pixels read sixteen entries in
// a row.
class FadeWeights {
 public:
  static constexpr int32_t kPad = 16;
  // `entries` holds step_capacity * Stride(tex_width, count) values.
  FadeWeights(uint16_t* entries, int32_t tex_width, int32_t count)
      : entries_(entries), tex_width_(tex_width), stride_(Stride(tex_width, count)) {}
  static int32_t Stride(int32_t tex_width, int32_t count) {
    return (tex_width < count ? tex_width : count) + kPad;
  }

  // Step s fades by `alpha` (0 .. 255) with the texture row `texels`, its column `col` under the
  // row's first pixel.
  void Fill(int32_t s, const uint32_t* texels, int32_t col, uint32_t alpha);

  const uint16_t* Step(int32_t s) const { return entries_ + int64_t(s) * stride_; }
  int32_t TexWidth() const { return tex_width_; }

 private:
  uint16_t* entries_;
  int32_t tex_width_, stride_;
};

// True when the processor has 256-bit integer registers (and this build can use them).
bool WideRegistersAvailable();

// out := o faded toward n by steps 0 .. step_count - 1 of `weights` in order, each fade
// a := (a * (256 - w)) >> 8 + (n * w) >> 8 per colour channel; the fourth byte of o is kept.
// out may be o. `wide` uses the 256-bit registers (only where they are available); the bytes
// are the same either way.
void FadeChainRow(const uint32_t* o, const uint32_t* n, uint32_t* out, int32_t count,
                  const FadeWeights& weights, int32_t step_count,
                  bool wide = WideRegistersAvailable());

}  // namespace water
