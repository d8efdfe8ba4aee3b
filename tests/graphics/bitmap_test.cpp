/*
 * Checks pixel storage and raw surface copies against small hand-computed pictures. The bitmap
 * tests write through row pointers, then resize or change the format and fetch the pointers again
 * before comparing. The surface tests wrap plain vectors as 32-bit pixels, with the stride given
 * in bytes.
 */
#include "platform/graphics/bitmap.h"

#include <gtest/gtest.h>

namespace {

TEST(Bitmap, ResizingKeepsTheTopLeftContentAndZeroesTheRest) {
  TBitmap b;
  b.SetSize(3, 2);
  b.Row32(0)[0] = 0x11223344;
  b.Row32(1)[2] = 0x55667788;
  b.SetWidth(4);
  b.SetHeight(3);
  EXPECT_EQ(b.Row32(0)[0], 0x11223344u);
  EXPECT_EQ(b.Row32(1)[2], 0x55667788u);
  EXPECT_EQ(b.Row32(1)[3], 0u);
  EXPECT_EQ(b.Row32(2)[0], 0u);
  b.SetWidth(1);
  EXPECT_EQ(b.Width(), 1);
  EXPECT_EQ(b.Row32(0)[0], 0x11223344u);
  // A negative width gives an empty bitmap, not an exception.
  b.SetSize(-4, 2);
  EXPECT_TRUE(b.Empty());
}

TEST(Bitmap, EightBitsConvertThroughThePalette) {
  TBitmap b;
  b.SetPixelFormat(TPixelFormat::pf8bit);
  b.SetSize(2, 1);
  TPalette palette{};
  palette[7] = RGB(0x10, 0x20, 0x30);
  b.SetPalette(palette);
  b.ScanLine(0)[0] = 7;
  // Entry 0 of the value-initialised palette is black, so this pixel must convert to 0.
  b.ScanLine(0)[1] = 0;
  b.SetPixelFormat(TPixelFormat::pf32bit);
  EXPECT_EQ(b.Row32(0)[0], 0x00102030u);  // blue 0x30 in the low byte
  EXPECT_EQ(b.Row32(0)[1], 0u);
}

TEST(Bitmap, TwentyFourBitsGainAZeroFourthByte) {
  TBitmap b;
  b.SetPixelFormat(TPixelFormat::pf24bit);
  b.SetSize(1, 1);
  uint8_t* p = b.ScanLine(0);
  p[0] = 1, p[1] = 2, p[2] = 3;
  b.SetPixelFormat(TPixelFormat::pf32bit);
  EXPECT_EQ(b.Row32(0)[0], 0x00030201u);
}

TEST(Bitmap, GreyPixelsBecomeTheirLevelInEightBits) {
  TBitmap b;
  b.SetPixelFormat(TPixelFormat::pf24bit);
  b.SetSize(2, 1);
  uint8_t* p = b.ScanLine(0);
  // Pixels are three bytes apart, so pixel 1 starts at p[3].
  for (int i = 0; i < 3; ++i) p[i] = 17, p[3 + i] = 183;
  b.SetPixelFormat(TPixelFormat::pf8bit);
  EXPECT_EQ(b.ScanLine(0)[0], 17);
  EXPECT_EQ(b.ScanLine(0)[1], 183);
  EXPECT_EQ(b.Palette()[183], RGB(183, 183, 183));
}

TEST(Bitmap, TransparentColorDefaultsToTheBottomLeftPixel) {
  TBitmap b;
  b.SetSize(2, 2);
  b.Row32(1)[0] = 0xAA102030;  // fourth byte ignored
  EXPECT_EQ(b.TransparentColor(), RGB(0x10, 0x20, 0x30));
  b.SetTransparentColor(RGB(1, 2, 3));
  EXPECT_EQ(b.TransparentColor(), RGB(1, 2, 3));
}

TEST(Bitmap, ChangeNotificationAndOversizeRefusal) {
  TBitmap b;
  int calls = 0;
  b.OnChange = [&](TBitmap&) { ++calls; };
  b.Changed();
  EXPECT_EQ(calls, 1);
  // 2^40 pixels would need 4 TiB at four bytes each; the refusal must leave the bitmap empty.
  EXPECT_THROW(b.SetSize(1 << 20, 1 << 20), std::bad_alloc);
  EXPECT_TRUE(b.Empty());
}

TEST(Surface, BitBltClipsToBothSurfaces) {
  std::vector<uint32_t> src(9), dst(4, 0);
  for (int i = 0; i < 9; ++i) src[i] = uint32_t(i + 1);
  TSurface s{reinterpret_cast<uint8_t*>(src.data()), 3, 3, 12};
  TSurface d{reinterpret_cast<uint8_t*>(dst.data()), 2, 2, 8};
  // Source rows 4 5 6 and 7 8 9 lose their first pixel; the third row asked for lies below both
  // surfaces.
  BitBlt(d, -1, 0, 3, 3, s, 0, 1);  // source column 0 falls left of the destination
  EXPECT_EQ(dst, (std::vector<uint32_t>{5, 6, 8, 9}));
}

TEST(Surface, StretchBltSamplesTheNearestPixel) {
  std::vector<uint32_t> src{1, 2}, dst(4, 0);
  TSurface s{reinterpret_cast<uint8_t*>(src.data()), 2, 1, 8};
  TSurface d{reinterpret_cast<uint8_t*>(dst.data()), 4, 1, 16};
  // Column x samples source column floor((x + 0.5) * 2 / 4): 0.25, 0.75, 1.25 and 1.75 give 0, 0,
  // 1, 1.
  StretchBlt(d, 0, 0, 4, 1, s, 0, 0, 2, 1);
  EXPECT_EQ(dst, (std::vector<uint32_t>{1, 1, 2, 2}));
  StretchBlt(d, 0, 0, 1, 1, s, 0, 0, 2, 1);  // shrinking samples the centre: column 1
  EXPECT_EQ(dst[0], 2u);
}

}  // namespace
