// The encoders: their bytes decode back to what went in, and they refuse what no DIB can hold.
#include <gtest/gtest.h>

#include <vector>

#include "platform/dib/dib.h"
#include "tests/dib/dib_bytes.h"

namespace {

using dibtest::Px;

uint32_t U32At(const std::vector<uint8_t>& b, size_t at) {
  return uint32_t(b[at]) | (uint32_t(b[at + 1]) << 8) | (uint32_t(b[at + 2]) << 16) |
         (uint32_t(b[at + 3]) << 24);
}

// Two rows of three pixels with distinct channels and fourth bytes.
const std::vector<uint32_t> kPixels = {Px(1, 2, 3, 0),    Px(40, 50, 60, 128), Px(7, 8, 9, 255),
                                       Px(10, 11, 12, 1), Px(13, 14, 15, 0),   Px(16, 17, 18, 77)};

TEST(DibEncode, PackedDib32RoundTripsWithFourthBytes) {
  const std::vector<uint8_t> dib = dib::EncodePackedDIB32(kPixels.data(), 3, 2);
  ASSERT_EQ(dib.size(), 40u + 24u);
  EXPECT_EQ(U32At(dib, 0), 40u);
  EXPECT_EQ(U32At(dib, 8), 2u);           // positive height: bottom-up
  EXPECT_EQ(U32At(dib, 40), kPixels[3]);  // so the bottom-left pixel comes first
  const dib::Image image = dib::DecodePackedDIB(dib.data(), dib.size());
  EXPECT_EQ(image.bits_per_pixel, 32);
  EXPECT_EQ(image.pixels, kPixels);
}

TEST(DibEncode, Bmp24DropsFourthBytesAndPadsRows) {
  const std::vector<uint8_t> file = dib::EncodeBMPFile24(kPixels.data(), 3, 2);
  EXPECT_EQ(file.size(), 14u + 40u + 2u * 12u);  // 9 bytes a row, padded to 12
  EXPECT_EQ(U32At(file, 2), file.size());
  const dib::Image image = dib::DecodeBMPFile(file.data(), file.size());
  ASSERT_EQ(image.pixels.size(), kPixels.size());
  for (size_t i = 0; i < kPixels.size(); ++i) EXPECT_EQ(image.pixels[i], kPixels[i] & 0xFFFFFF);
}

TEST(DibEncode, IndexedFilesRoundTripIndicesAndPalette) {
  std::array<uint32_t, 256> palette{};
  for (uint32_t i = 0; i < 16; ++i) palette[i] = i * 0x010203u;
  const std::vector<uint8_t> indices = {0, 1,  2,  3,  4,  5,  6,  7, 8,
                                        9, 10, 11, 12, 13, 14, 15, 1};  // 17 = 1 x 17
  for (const int bits : {4, 8}) {
    SCOPED_TRACE(bits);
    // 5 x 3 and 17 x 1: odd widths, so the last nibble or byte of a row is followed by padding.
    for (const auto& [w, h] : {std::pair{5, 3}, std::pair{17, 1}}) {
      const std::vector<uint8_t> file =
          bits == 4 ? dib::EncodeBMPFile4(indices.data(), w, h, palette, 16)
                    : dib::EncodeBMPFile8(indices.data(), w, h, palette, 16);
      const dib::Image image = dib::DecodeBMPFile(file.data(), file.size());
      EXPECT_EQ(image.bits_per_pixel, bits);
      EXPECT_EQ(image.indices, std::vector<uint8_t>(indices.begin(), indices.begin() + w * h));
      EXPECT_EQ(image.palette, palette);
      EXPECT_EQ(image.pixels[5], Px(15, 10, 5));  // colour 0x050A0F: red 0x0F
    }
  }
}

TEST(DibEncode, RefusesWhatNoDibHolds) {
  std::array<uint32_t, 256> palette{};
  const std::vector<uint8_t> indices(4, 3);
  const std::vector<uint32_t> pixels(4, 0);
  EXPECT_THROW(dib::EncodePackedDIB32(pixels.data(), 0, 1), dib::EDibError);
  EXPECT_THROW(dib::EncodeBMPFile24(pixels.data(), 1, -1), dib::EDibError);
  EXPECT_THROW(dib::EncodeBMPFile24(pixels.data(), 32769, 1), dib::EDibError);
  EXPECT_THROW(dib::EncodePackedDIB32(pixels.data(), 32768, 32768), dib::EDibError);  // > 4 GiB
  EXPECT_THROW(dib::EncodeBMPFile8(indices.data(), 2, 2, palette, 0), dib::EDibError);
  EXPECT_THROW(dib::EncodeBMPFile8(indices.data(), 2, 2, palette, 257), dib::EDibError);
  EXPECT_THROW(dib::EncodeBMPFile4(indices.data(), 2, 2, palette, 17), dib::EDibError);
  EXPECT_THROW(dib::EncodeBMPFile4(indices.data(), 2, 2, palette, 3), dib::EDibError);  // index 3
  EXPECT_NO_THROW(dib::EncodeBMPFile4(indices.data(), 2, 2, palette, 4));
}

}  // namespace
