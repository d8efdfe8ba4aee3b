// The vector paths of the row kernels must give exactly what the per-pixel arithmetic gives:
// runs of 4 and more take the vector path, runs of 1 the plain one.
#include "imaging/blend_rows.h"

#include <gtest/gtest.h>

#include <random>
#include <vector>

namespace {

struct Rows {
  std::vector<uint32_t> a, b, t, out;
  explicit Rows(uint32_t seed, size_t n = 37) : a(n), b(n), t(n), out(n) {
    std::mt19937 rng(seed);
    for (size_t i = 0; i < n; ++i) a[i] = rng(), b[i] = rng(), t[i] = rng(), out[i] = rng();
    a[0] = b[1] = t[2] = 0xFFFFFFFF;  // the extremes of every channel
    a[1] = b[0] = t[3] = 0;
  }
};

template <class Kernel>
void ExpectVectorEqualsScalar(Kernel kernel) {
  for (uint32_t seed = 1; seed <= 8; ++seed) {
    Rows vec(seed), one(seed);
    const int32_t n = int32_t(vec.a.size());
    kernel(vec.a.data(), vec.b.data(), vec.t.data(), vec.out.data(), n);
    for (int32_t i = 0; i < n; ++i) kernel(&one.a[i], &one.b[i], &one.t[i], &one.out[i], 1);
    ASSERT_EQ(vec.out, one.out) << "seed " << seed;
  }
}

TEST(BlendRows, MixRowForEveryWeight) {
  for (uint32_t w = 0; w <= 256; ++w) {
    ExpectVectorEqualsScalar(
        [w](auto a, auto b, auto, auto out, int32_t n) { blend::MixRow(a, b, out, n, w); });
  }
  uint32_t a = 0x11FF8000, b = 0x22000080, out = 0x33000000;
  blend::MixRow(&a, &b, &out, 1, 64);  // (ch * 192 >> 8) + (ch * 64 >> 8), fourth byte of out
  EXPECT_EQ(out, 0x33BF6020u);
}

TEST(BlendRows, MixTexturedRowForManyWeights) {
  for (uint32_t w : {0u, 1u, 100u, 255u, 256u}) {
    for (uint32_t tw = 0; tw <= 255; tw += 17) {
      ExpectVectorEqualsScalar([w, tw](auto a, auto b, auto t, auto out, int32_t n) {
        blend::MixTexturedRow(a, b, t, out, n, w, tw);
      });
    }
  }
}

TEST(BlendRows, MixByTextureRowForEveryAlpha) {
  for (uint32_t alpha = 0; alpha <= 255; ++alpha) {
    ExpectVectorEqualsScalar([alpha](auto a, auto b, auto t, auto out, int32_t n) {
      blend::MixByTextureRow(a, b, t, out, n, alpha);
    });
  }
  // Blue 255 and alpha 255 give weight 255; blue 1 and alpha 254 give (254 div 255) = 0.
  uint32_t a = 0x00000000, b = 0x00FFFFFF, t = 0x000000FF, out = 0;
  blend::MixByTextureRow(&a, &b, &t, &out, 1, 255);
  EXPECT_EQ(out, 0x00FEFEFEu);
  t = 1;
  blend::MixByTextureRow(&a, &b, &t, &out, 1, 254);
  EXPECT_EQ(out, 0u);
}

TEST(BlendRows, DrawAlphaRow) {
  ExpectVectorEqualsScalar(
      [](auto s, auto, auto, auto d, int32_t n) { blend::DrawAlphaRow(s, d, n); });
}

}  // namespace
