// Decoding hand-built DIBs: every header kind, bit count and compression, checked pixel by
// pixel against values worked out by hand.
#include <gtest/gtest.h>

#include <climits>
#include <vector>

#include "platform/dib/dib.h"
#include "tests/dib/dib_bytes.h"

namespace {

using dibtest::Bytes;
using dibtest::CoreHeader;
using dibtest::FileOf;
using dibtest::InfoHeader;
using dibtest::kBitfields;
using dibtest::kRgb;
using dibtest::kRle4;
using dibtest::kRle8;
using dibtest::Px;

dib::Image Decode(const Bytes& b) {
  return dib::DecodePackedDIB(b.data.data(), b.size());
}
dib::Image DecodeFile(const Bytes& b) {
  return dib::DecodeBMPFile(b.data.data(), b.size());
}

// 3 x 2 at 24 bits: each row is 9 bytes of blue, green, red, padded to 12.
Bytes Rgb24Rows(int32_t height) {
  Bytes b = InfoHeader(3, height, 24);
  b.u8({3, 2, 1, 6, 5, 4, 9, 8, 7, 0, 0, 0});           // first row in the file
  b.u8({12, 11, 10, 15, 14, 13, 18, 17, 16, 0, 0, 0});  // second row
  return b;
}

TEST(DibDecode, TwentyFourBitRowsBottomUpAndTopDown) {
  const std::vector<uint32_t> first = {Px(1, 2, 3), Px(4, 5, 6), Px(7, 8, 9)};
  const std::vector<uint32_t> second = {Px(10, 11, 12), Px(13, 14, 15), Px(16, 17, 18)};

  const dib::Image up = Decode(Rgb24Rows(2));
  EXPECT_EQ(up.width, 3);
  EXPECT_EQ(up.height, 2);
  EXPECT_EQ(up.bits_per_pixel, 24);
  EXPECT_FALSE(up.indexed);
  // Bottom-up: the file's first row is the picture's last.
  EXPECT_EQ(std::vector<uint32_t>(up.pixels.begin(), up.pixels.begin() + 3), second);
  EXPECT_EQ(std::vector<uint32_t>(up.pixels.begin() + 3, up.pixels.end()), first);

  const dib::Image down = Decode(Rgb24Rows(-2));
  EXPECT_EQ(down.height, 2);
  EXPECT_EQ(std::vector<uint32_t>(down.pixels.begin(), down.pixels.begin() + 3), first);

  // The padding of the last row may be missing; its pixels may not.
  Bytes unpadded = Rgb24Rows(2);
  unpadded.data.resize(unpadded.size() - 3);
  EXPECT_EQ(Decode(unpadded).pixels, up.pixels);
  unpadded.data.pop_back();
  EXPECT_THROW(Decode(unpadded), dib::EDibError);
}

TEST(DibDecode, OneBitPixelsRunMostSignificantBitFirst) {
  Bytes b = InfoHeader(10, 1, 1);
  b.quad(10, 20, 30).quad(200, 100, 50);
  b.u8({0b10110000, 0b01000000, 0, 0});
  const dib::Image image = Decode(b);
  ASSERT_TRUE(image.indexed);
  EXPECT_EQ(image.indices, (std::vector<uint8_t>{1, 0, 1, 1, 0, 0, 0, 0, 0, 1}));
  EXPECT_EQ(image.palette[1], 200u | (100u << 8) | (50u << 16));  // a colour value: red low
  EXPECT_EQ(image.pixels[0], Px(200, 100, 50));
  EXPECT_EQ(image.pixels[1], Px(10, 20, 30));
}

TEST(DibDecode, ShortColourTableLeavesTheOtherEntriesBlack) {
  Bytes b = InfoHeader(3, 1, 4, kRgb, /*colors_used=*/3);
  b.quad(255, 0, 0).quad(0, 255, 0).quad(0, 0, 255);
  b.u8({0x12, 0x50, 0, 0});  // indices 1, 2, 5: the last has no entry
  const dib::Image image = Decode(b);
  EXPECT_EQ(image.indices, (std::vector<uint8_t>{1, 2, 5}));
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{Px(0, 255, 0), Px(0, 0, 255), 0}));
  EXPECT_EQ(image.palette[2], 0xFF0000u);
  for (size_t i = 3; i < 256; ++i) EXPECT_EQ(image.palette[i], 0u) << i;
}

TEST(DibDecode, CoreHeaderHasAFullTableOfTriples) {
  Bytes b = CoreHeader(2, 1, 8);
  for (int i = 0; i < 256; ++i) {
    if (i == 7) {
      b.u8({1, 2, 3});  // blue, green, red
    } else if (i == 200) {
      b.u8({9, 8, 7});
    } else {
      b.u8({0, 0, 0});
    }
  }
  b.u8({7, 200, 0, 0});
  const dib::Image image = Decode(b);
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{Px(3, 2, 1), Px(7, 8, 9)}));
  EXPECT_EQ(image.palette[7], 3u | (2u << 8) | (1u << 16));
  EXPECT_EQ(image.bits_per_pixel, 8);
}

struct FieldCase {
  const char* what;
  uint32_t header_size;
  int bits;
  uint32_t compression;
  std::vector<uint32_t> masks;  // after a 40-byte header, or inside a V4/V5 header
  uint32_t raw;                 // the one pixel of a 1 x 1 picture
  uint32_t expected;
};

TEST(DibDecode, SixteenAndThirtyTwoBitLayouts) {
  const FieldCase cases[] = {
      {"RGB 16 is 5-5-5: red", 40, 16, kRgb, {}, 0x7C00, Px(255, 0, 0)},
      {"RGB 16 ignores the top bit", 40, 16, kRgb, {}, 0x801F, Px(0, 0, 255)},
      {"RGB 16 scales 1 of 31 to 8", 40, 16, kRgb, {}, 0x0421, Px(8, 8, 8)},
      {"RGB 32 keeps the fourth byte", 40, 32, kRgb, {}, 0x80112233, 0x80112233},
      {"RGB 32 in a V5 header ignores its masks",
       124,
       32,
       kRgb,
       {0xFF, 0xFF00, 0xFF0000, 0},
       0x00112233,
       0x00112233},
      {"5-6-5 scales 1 of 63 to 4",
       40,
       16,
       kBitfields,
       {0xF800, 0x07E0, 0x001F},
       0x0020,
       Px(0, 4, 0)},
      {"5-6-5 white, no alpha",
       40,
       16,
       kBitfields,
       {0xF800, 0x07E0, 0x001F},
       0xFFFF,
       Px(255, 255, 255)},
      {"V4 1-5-5-5 with an alpha bit",
       108,
       16,
       kBitfields,
       {0x7C00, 0x03E0, 0x001F, 0x8000},
       0xFC00,
       Px(255, 0, 0, 255)},
      {"V4 red in the low byte, alpha mask",
       108,
       32,
       kBitfields,
       {0x000000FF, 0x0000FF00, 0x00FF0000, 0xFF000000},
       0x80332211,
       Px(0x11, 0x22, 0x33, 0x80)},
      {"V5 without alpha mask drops the fourth byte",
       124,
       32,
       kBitfields,
       {0xFF0000, 0xFF00, 0xFF, 0},
       0xAB102030,
       Px(0x10, 0x20, 0x30, 0)},
      {"10-10-10 keeps the top 8 bits",
       40,
       32,
       kBitfields,
       {0x3FF00000, 0x000FFC00, 0x000003FF},
       (0x3FFu << 20) | (0x200u << 10) | 1u,
       Px(255, 128, 0)},
  };
  for (const FieldCase& c : cases) {
    Bytes b = InfoHeader(1, 1, c.bits, c.compression, 0, 0, c.header_size,
                         c.header_size > 40 ? c.masks : std::vector<uint32_t>{});
    if (c.header_size == 40) {
      for (uint32_t m : c.masks) b.u32(m);
    }
    b.u32(c.raw);  // a 16-bit pixel and its padding, or a 32-bit pixel
    const dib::Image image = Decode(b);
    EXPECT_EQ(image.bits_per_pixel, c.bits) << c.what;
    ASSERT_EQ(image.pixels.size(), 1u) << c.what;
    EXPECT_EQ(image.pixels[0], c.expected) << c.what << std::hex << " got " << image.pixels[0];
  }
}

// An 8-bit RLE picture whose palette entry 0 is not black, so that skipped pixels show.
Bytes Rle8(int32_t width, int32_t height, std::initializer_list<int> stream,
           uint32_t size_image = 0) {
  Bytes b = InfoHeader(width, height, 8, kRle8, 5, size_image);
  b.quad(9, 9, 9).quad(255, 0, 0).quad(0, 255, 0).quad(0, 0, 255).quad(1, 2, 3);
  return b.u8(stream);
}

TEST(DibDecode, Rle8RunsDeltaEndOfLineAndSkippedPixels) {
  const Bytes b = Rle8(6, 3,
                       {
                           3, 1,              // three of index 1
                           0, 3, 2, 3, 4, 0,  // absolute 2, 3, 4 and a pad byte
                           0, 0,              // end of line
                           0, 2, 2, 1,        // two right, one up
                           2, 3,              // two of index 3
                           0, 1,              // end of bitmap
                       });
  const dib::Image image = Decode(b);
  const uint32_t red = Px(255, 0, 0), green = Px(0, 255, 0), blue = Px(0, 0, 255);
  const std::vector<uint32_t> expected = {
      0,   0,   blue, blue,  0,    0,           // top row: file row 2
      0,   0,   0,    0,     0,    0,           // file row 1, never written
      red, red, red,  green, blue, Px(1, 2, 3)  // bottom row: file row 0
  };
  EXPECT_EQ(image.pixels, expected);
  EXPECT_EQ(image.indices, (std::vector<uint8_t>{0, 0, 3, 3, 0, 0, 0, 0, 0, 0, 0, 0,  //
                                                 1, 1, 1, 2, 3, 4}));
  EXPECT_EQ(image.palette[0], 0x090909u);  // still there for whoever draws the indices
}

TEST(DibDecode, Rle4NibblesAndPaddedAbsoluteRuns) {
  Bytes b = InfoHeader(11, 1, 4, kRle4);
  for (int i = 0; i < 16; ++i) b.quad(i, 0, 0);
  b.u8({
      3, 0x12,                    // 1, 2, 1: the two nibbles alternate
      0, 3, 0xAB, 0xC0,           // absolute A, B, C in two bytes: no pad
      0, 5, 0x12, 0x34, 0x50, 0,  // absolute 1..5 in three bytes and a pad
      0, 0, 0, 1,                 // end of line, end of bitmap
  });
  const dib::Image image = Decode(b);
  EXPECT_EQ(image.indices, (std::vector<uint8_t>{1, 2, 1, 10, 11, 12, 1, 2, 3, 4, 5}));
  EXPECT_EQ(image.pixels[3], Px(10, 0, 0));
}

// ImageMagick pads each row's runs to a multiple of four pixels: the pixels past the row are
// dropped, and the next row starts after the end of line as usual.
TEST(DibDecode, RleRunsPastTheRowDropTheirLastPixels) {
  const dib::Image rle8 = Decode(Rle8(2, 2,
                                      {
                                          3, 1,              // 1, 1 and one past the row
                                          0, 0,              // end of line
                                          0, 3, 2, 3, 4, 0,  // 2, 3 and 4 past the row
                                          0, 1,              // end of bitmap
                                      }));
  EXPECT_EQ(rle8.indices, (std::vector<uint8_t>{2, 3, 1, 1}));
  EXPECT_EQ(rle8.pixels,
            (std::vector<uint32_t>{Px(0, 255, 0), Px(0, 0, 255), Px(255, 0, 0), Px(255, 0, 0)}));

  Bytes rle4 = InfoHeader(3, 2, 4, kRle4);
  for (int i = 0; i < 16; ++i) rle4.quad(i, 0, 0);
  rle4.u8({
      4,
      0x12,
      0,
      0,  // 1, 2, 1 and a 2 past the row
      0,
      4,
      0xAB,
      0xCD,
      0,
      0,  // absolute A, B, C and a D past the row
      0,
      1,
  });
  EXPECT_EQ(Decode(rle4).indices, (std::vector<uint8_t>{10, 11, 12, 1, 2, 1}));
  // Past the picture's last row is still a lie.
  EXPECT_THROW(Decode(Rle8(2, 1, {4, 1, 0, 0, 2, 1})), dib::EDibError);
}

TEST(DibDecode, RleStreamThatStopsBetweenCommandsEndsTheBitmap) {
  const dib::Image image = Decode(Rle8(2, 1, {2, 1}));
  EXPECT_EQ(image.indices, (std::vector<uint8_t>{1, 1}));
  // biSizeImage bounds the stream: the run after it is not read.
  const dib::Image bounded = Decode(Rle8(2, 1, {1, 1, 1, 2}, 2));
  EXPECT_EQ(bounded.indices, (std::vector<uint8_t>{1, 0}));
}

TEST(DibDecode, FileHeaderPixelOffsetIsHonoured) {
  // Six junk bytes between the header and the pixels.
  Bytes dib = InfoHeader(1, 1, 24);
  dib.u8({0xEE, 0xEE, 0xEE, 0xEE, 0xEE, 0xEE}).u8({30, 20, 10, 0});
  EXPECT_EQ(DecodeFile(FileOf(dib, 14 + 40 + 6)).pixels, (std::vector<uint32_t>{Px(10, 20, 30)}));

  // An 8-bit picture that claims 256 colours but whose pixels start after two of them.
  Bytes cut = InfoHeader(3, 1, 8);
  cut.quad(1, 1, 1).quad(2, 2, 2).u8({1, 0, 5, 0});
  const dib::Image image = DecodeFile(FileOf(cut, 14 + 40 + 8));
  EXPECT_EQ(image.pixels, (std::vector<uint32_t>{Px(2, 2, 2), Px(1, 1, 1), 0}));
  EXPECT_EQ(image.palette[2], 0u);
}

TEST(DibDecode, PixelLimitIsCheckedBeforeDecoding) {
  const Bytes b = Rgb24Rows(2);
  EXPECT_THROW(dib::DecodePackedDIB(b.data.data(), b.size(), 5), dib::EDibError);
  EXPECT_EQ(dib::DecodePackedDIB(b.data.data(), b.size(), 6).pixels.size(), 6u);
  const Bytes f = FileOf(b, 14 + 40);
  EXPECT_THROW(dib::DecodeBMPFile(f.data.data(), f.size(), 5), dib::EDibError);
}

struct Lie {
  const char* what;
  Bytes bytes;
  bool file = false;
};

std::vector<Lie> Lies() {
  const Bytes pixel = Bytes().u8({1, 2, 3, 0});
  auto info = [&](int32_t w, int32_t h, int bits, uint32_t compression = kRgb) {
    return InfoHeader(w, h, bits, compression).append(pixel);
  };
  Bytes mask_gap = InfoHeader(1, 1, 16, kBitfields);
  mask_gap.u32(0x0F0F).u32(0x00F0).u32(0).append(pixel);
  Bytes mask_outside = InfoHeader(1, 1, 16, kBitfields);
  mask_outside.u32(0x10000).u32(0x00F0).u32(0).append(pixel);
  Bytes short_table = InfoHeader(1, 1, 8);
  short_table.zeros(10);
  const Bytes valid = Rgb24Rows(2);
  Bytes too_few = valid;
  too_few.data.resize(40 + 13);  // the two rows need 12 + 9 bytes
  Bytes not_bm = FileOf(valid, 54);
  not_bm.data[1] = 'X';
  return {
      {"no bytes", Bytes()},
      {"a header size and nothing else", Bytes().u32(40)},
      {"header size 64", InfoHeader(1, 1, 24, kRgb, 0, 0, 64).append(pixel)},
      {"header size 16", Bytes().u32(16).zeros(12).append(pixel)},
      {"width 0", info(0, 1, 24)},
      {"negative width", info(-1, 1, 24)},
      {"width 32769", info(32769, 1, 24)},
      {"core width 40000", CoreHeader(40000, 1, 24).append(pixel)},
      {"height 0", info(1, 0, 24)},
      {"height 32769", info(1, 32769, 24)},
      {"height -32769", info(1, -32769, 24)},
      {"height INT_MIN", info(1, INT_MIN, 24)},
      {"bit count 2", info(1, 1, 2)},
      {"bit count 0", info(1, 1, 0)},
      {"bit count 64", info(1, 1, 64)},
      {"core header at 16 bits", CoreHeader(1, 1, 16).append(pixel)},
      {"JPEG compression", info(1, 1, 24, 4)},
      {"compression 6", info(1, 1, 32, 6)},
      {"RLE8 at 4 bits", info(1, 1, 4, kRle8)},
      {"RLE4 at 8 bits", info(1, 1, 8, kRle4)},
      {"top-down RLE", InfoHeader(2, -1, 8, kRle8, 1).quad(1, 1, 1).u8({2, 0, 0, 1})},
      {"bit fields at 24 bits", info(1, 1, 24, kBitfields)},
      {"bit masks past the end", InfoHeader(1, 1, 16, kBitfields).u32(0xF800)},
      {"bit mask with gaps", mask_gap},
      {"bit mask outside a 16-bit pixel", mask_outside},
      {"3 colours at 1 bit", InfoHeader(1, 1, 1, kRgb, 3).zeros(16)},
      {"colour table past the end", short_table},
      {"colour count overflowing", InfoHeader(1, 1, 24, kRgb, 0xFFFFFFFF).append(pixel)},
      {"more pixels than bytes", too_few},
      {"32768 x 32768 from 16 bytes", InfoHeader(32768, 32768, 32).zeros(16)},
      {"RLE delta right past the row", Rle8(2, 2, {0, 2, 3, 0})},
      {"RLE delta up past the image", Rle8(2, 2, {0, 2, 0, 3})},
      {"RLE end of line past the image", Rle8(2, 1, {0, 0, 0, 0, 0, 1})},
      {"RLE pixels above the last row", Rle8(2, 1, {0, 0, 1, 1})},
      {"RLE command cut short", Rle8(2, 1, {1})},
      {"RLE delta cut short", Rle8(2, 1, {0, 2, 1})},
      {"RLE absolute run cut short", Rle8(4, 1, {0, 4, 1, 2})},
      {"RLE4 absolute run cut short", InfoHeader(4, 1, 4, kRle4, 1).quad(1, 1, 1).u8({0, 4, 1})},
      {"RLE size past the end", Rle8(2, 1, {2, 1}, 100)},
      {"file shorter than its header", Bytes().u8({'B', 'M', 0, 0}), true},
      {"file without BM", not_bm, true},
      {"pixel offset 13", FileOf(valid, 13), true},
      {"pixel offset inside the header", FileOf(valid, 14 + 20), true},
      {"pixel offset past the end", FileOf(valid, 14 + uint32_t(valid.size()) + 1), true},
  };
}

TEST(DibDecode, LiesAreRefused) {
  for (const Lie& lie : Lies()) {
    SCOPED_TRACE(lie.what);
    if (lie.file) {
      EXPECT_THROW(DecodeFile(lie.bytes), dib::EDibError);
    } else {
      EXPECT_THROW(Decode(lie.bytes), dib::EDibError);
    }
  }
}

// Every prefix of a valid picture either decodes or is refused; under AddressSanitizer this also
// shows that no prefix is read past its end.
TEST(DibDecode, TruncatedPicturesNeverReadPastTheEnd) {
  Bytes bitfields = InfoHeader(2, 2, 16, kBitfields);
  bitfields.u32(0xF800).u32(0x07E0).u32(0x001F).u32(0x12345678).u32(0x9ABCDEF0);
  Bytes rle4 = InfoHeader(6, 2, 4, kRle4, 2);
  rle4.quad(1, 2, 3).quad(4, 5, 6).u8({0, 5, 0x10, 0x10, 0x10, 0, 0, 0, 0, 2, 1, 0, 1, 0x11});
  Bytes one_bit = CoreHeader(9, 2, 1);
  one_bit.u8({0, 0, 0, 255, 255, 255}).u8({0xA5, 0x80, 0, 0, 0x5A, 0x00, 0, 0});
  const std::vector<Bytes> pictures = {
      Rgb24Rows(2), bitfields, rle4, one_bit,
      Rle8(6, 3, {3, 1, 0, 3, 2, 3, 4, 0, 0, 0, 0, 2, 2, 1, 2, 3, 0, 1})};
  for (const Bytes& whole : pictures) {
    EXPECT_NO_THROW(Decode(whole));
    for (size_t n = 0; n < whole.size(); ++n) {
      // A copy of exactly n bytes, so that reading byte n is a heap overflow.
      const std::vector<uint8_t> prefix(whole.data.begin(), whole.data.begin() + long(n));
      try {
        dib::DecodePackedDIB(prefix.data(), prefix.size());
      } catch (const dib::EDibError&) {
      }
    }
  }
}

}  // namespace
