// The chain of fades of "blur" on one row against the fades worked out one by one, channel by
// channel, on rows and textures whose widths fall on and off the kernel's blocks.
#include "water/water_blur_chain.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace {

// A step of the chain: the texture row's offset and the alpha.
struct Step {
  int32_t col;
  uint32_t alpha;
};

uint32_t Mix(uint32_t seed) {
  seed ^= seed >> 13;
  seed *= 0x5BD1E995u;
  return seed ^ (seed >> 15);
}

// Every fade in order: a := a * (256 - w) / 256 + n * w / 256 per channel, whole numbers, with
// w = texel blue * alpha / 255; the fourth byte of o stays.
std::vector<uint32_t> Expected(const std::vector<uint32_t>& o, const std::vector<uint32_t>& n,
                               const std::vector<uint32_t>& texels,
                               const std::vector<Step>& steps) {
  std::vector<uint32_t> out(o.size());
  const size_t tw = texels.size();
  for (size_t x = 0; x < o.size(); ++x) {
    uint32_t channel[3];
    for (int c = 0; c < 3; ++c) channel[c] = (o[x] >> (8 * c)) & 0xFF;
    for (const Step& s : steps) {
      const uint32_t blue = texels[(size_t(s.col) + x) % tw] & 0xFF;
      const uint32_t w = blue * s.alpha / 255;
      for (int c = 0; c < 3; ++c) {
        channel[c] = channel[c] * (256 - w) / 256 + ((n[x] >> (8 * c)) & 0xFF) * w / 256;
      }
    }
    out[x] = (o[x] & 0xFF000000u) | channel[2] << 16 | channel[1] << 8 | channel[0];
  }
  return out;
}

TEST(BlurChain, EveryStepFadesEveryPixelInOrder) {
  struct Case {
    int32_t count, tex_width, steps;
  };
  // Rows shorter than, equal to and longer than the blocks of eight and sixteen, with tails;
  // textures of one texel, narrower than a block, as wide as one, between, and wider than the
  // row.
  const Case cases[] = {{1, 1, 3},    {7, 3, 5},     {8, 8, 1},  {9, 13, 40},  {23, 5, 17},
                        {64, 64, 60}, {37, 100, 33}, {16, 2, 0}, {47, 17, 21}, {61, 29, 9}};
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message()
                 << c.count << " pixels, texture " << c.tex_width << ", " << c.steps << " steps");
    std::vector<uint32_t> o(size_t(c.count)), n(size_t(c.count)), texels(size_t(c.tex_width));
    for (size_t i = 0; i < o.size(); ++i) {
      o[i] = Mix(uint32_t(i) * 3 + 1);
      n[i] = Mix(uint32_t(i) * 7 + 1000);
    }
    // Blues from 0 to 255 among the texels, 255 included.
    for (size_t i = 0; i < texels.size(); ++i)
      texels[i] = Mix(uint32_t(i) + 77) | (i == 0 ? 0xFF : 0);
    std::vector<Step> steps;
    for (int32_t s = 0; s < c.steps; ++s) {
      steps.push_back({int32_t(Mix(uint32_t(s) + 5) % uint32_t(c.tex_width)),
                       s == 0 ? 255u : Mix(uint32_t(s) + 9) % 256});
    }
    std::vector<uint16_t> entries(size_t(std::max(c.steps, 1)) *
                                  size_t(water::FadeWeights::Stride(c.tex_width, c.count)));
    water::FadeWeights weights(entries.data(), c.tex_width, c.count);
    for (int32_t s = 0; s < c.steps; ++s) {
      weights.Fill(s, texels.data(), steps[size_t(s)].col, steps[size_t(s)].alpha);
    }
    const std::vector<uint32_t> expected = Expected(o, n, texels, steps);
    // The 128-bit blocks always; the 256-bit ones too where the processor has them.
    for (const bool wide : {false, water::WideRegistersAvailable()}) {
      std::vector<uint32_t> out(o.size(), 0xDEADBEEFu);
      water::FadeChainRow(o.data(), n.data(), out.data(), c.count, weights, c.steps, wide);
      EXPECT_EQ(out, expected) << (wide ? "wide" : "narrow");
      // In place, as the chain goes on from a row that a share of the steps left.
      std::vector<uint32_t> row = o;
      water::FadeChainRow(row.data(), n.data(), row.data(), c.count, weights, c.steps, wide);
      EXPECT_EQ(row, expected) << (wide ? "wide" : "narrow");
    }
  }
}

}  // namespace
