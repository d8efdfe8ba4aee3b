#include "imaging/color_alpha.h"

#include <gtest/gtest.h>

namespace {

TEST(ColorAlpha, SetAlphaKeepsTheLowByteOfItsArgument) {
  TColorAlpha c;
  c.Color = 0x12345678;
  c.SetAlpha(300);
  EXPECT_EQ(c.Color, 0x2C345678u);  // 300 and 255 = 44
  EXPECT_EQ(c.GetAlpha(), 44u);
  EXPECT_EQ(c.GetRed(), 0x34u);
}

TEST(ColorAlpha, BlendWeightsTheArgumentByAlpha) {
  TColorAlpha c;
  c.Color = 0x00FF8040;
  EXPECT_EQ(c.Blend(0x00000000), 0x00FF8040u);  // alpha 0: the held colour, alpha byte 0
  c.SetAlpha(255);
  // 255/256 of the argument plus 1/256 of the held colour: (255 * 0 + 1 * 255) >> 8 = 0.
  EXPECT_EQ(c.Blend(0x00000000), 0x00000000u);
  // (255 * 255 + held) >> 8: 255 for a held 255, 254 for held 0x80 and 0x40.
  EXPECT_EQ(c.Blend(0x00FFFFFF), 0x00FFFEFEu);
  c.SetAlpha(128);
  EXPECT_EQ(c.Blend(0x00000000), 0x007F4020u);  // (128 * v) >> 8
}

TEST(ColorAlpha, BrightnessAndContrastPerChannelClamped) {
  TColorAlpha c;
  c.Color = 0x7FC80A80;
  c.ApplyBrightnessContrast(0, 0);
  EXPECT_EQ(c.Color, 0x7FC80A80u);
  c.ApplyBrightnessContrast(0, 255);
  // 200 -> 272 -> 255; 10 -> 10 - 118 = -108 -> 0; 128 stays; alpha kept.
  EXPECT_EQ(c.Color, 0x7FFF0080u);
  c.Color = 0x00646464;  // grey 100
  c.ApplyBrightnessContrast(-40, -2);
  // 100 + ((100 - 128) * -2) div 255 - 40 = 100 + 0 - 40 = 60 (56 div 255 truncates to 0)
  EXPECT_EQ(c.Color, 0x003C3C3Cu);
}

}  // namespace
