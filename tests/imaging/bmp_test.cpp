#include "imaging/bmp.h"

#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>
#include <vector>

#include "platform/rtl/parallel.h"

namespace {

// A 32-bit bitmap of w x h pixels, every pixel `fill` (row layout).
void Make(TBitmap& b, int w, int h, uint32_t fill) {
  b.SetPixelFormat(TPixelFormat::pf32bit);
  b.SetSize(w, h);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) b.Row32(y)[x] = fill;
  }
}

uint32_t Grey(uint32_t v, uint32_t fourth = 0) {
  return fourth << 24 | v << 16 | v << 8 | v;
}

TEST(BmpPixels, SetPixelIsTheInverseOfGetPixel) {
  TBmp b;
  b.SetSize(2, 2);
  b.SetPixel(1, 0, 0x80112233);
  EXPECT_EQ(b.Row32(0)[1], 0x80332211u);  // blue 0x11, green 0x22, red 0x33, fourth 0x80
  EXPECT_EQ(b.GetPixel(1, 0), 0x80112233u);
  EXPECT_EQ(b.GetPixel(-1, 0), 0u);
  b.SetPixel(2, 0, 0xFFFFFFFF);  // outside: nothing happens
  EXPECT_EQ(b.GetPixel(0, 0), 0u);
}

TEST(BmpPixels, BlendPixelWeightsAddUpTo255) {
  TBmp b;
  Make(b, 1, 1, 0x40C8C8C8);
  b.BlendPixel(0, 0, 0x00C86432);  // top byte 0: (255 * new) >> 8
  EXPECT_EQ(b.GetPixel(0, 0), 0x00C76331u);
  Make(b, 1, 1, 0x40C8C8C8);
  b.BlendPixel(0, 0, 0xFF000000);  // top byte 255: the old pixel keeps 255/256
  EXPECT_EQ(b.Row32(0)[0], 0x3FC7C7C7u);
}

TEST(BmpCompositing, DrawToClipsAndSkipsTheColourKey) {
  TBmp src(true), dest(false);
  src.SetSize(8, 1);
  for (int x = 0; x < 8; ++x) src.Row32(0)[x] = 0x01000000u | uint32_t(x + 1);
  src.Row32(0)[6] = 0x00000001;  // same colour as the key (bottom-left pixel), other fourth byte
  Make(dest, 3, 1, 0xDEAD);
  bmp::DrawTo(src, -5, 0, dest);
  EXPECT_EQ(dest.Row32(0)[0], 0x01000006u);  // source column 5
  EXPECT_EQ(dest.Row32(0)[1], 0xDEADu);      // column 6 matches the key: skipped
  EXPECT_EQ(dest.Row32(0)[2], 0x01000008u);
  src.SetTransparent(false);
  bmp::DrawTo(src, -5, 0, dest);
  EXPECT_EQ(dest.Row32(0)[1], 0x00000001u);
}

TEST(BmpCompositing, DrawAlphaByTheSourcesFourthByte) {
  TBmp src, dest;
  src.SetSize(3, 1);
  src.Row32(0)[0] = 0xFF102030;  // opaque: exactly the source
  src.Row32(0)[1] = 0x00FFFFFF;  // fourth byte 0: exactly the destination
  src.Row32(0)[2] = 0x7F000000;  // w = 128: (d * 129) >> 8
  Make(dest, 3, 1, 0x55C8C8C8);
  bmp::DrawAlpha(src, 0, 0, dest);
  EXPECT_EQ(dest.Row32(0)[0], 0x00102030u);
  EXPECT_EQ(dest.Row32(0)[1], 0x00C8C8C8u);
  EXPECT_EQ(dest.Row32(0)[2], Grey((200 * 129) >> 8));
}

TEST(BmpCompositing, CrossFadeEndsAndCommonBlock) {
  TBitmap self, other, dest;
  Make(self, 3, 2, Grey(100, 9));
  Make(other, 2, 3, Grey(200, 7));
  Make(dest, 4, 4, Grey(1, 0x33));
  bmp::CrossFade(self, 0, 0, 0, other, dest);
  EXPECT_EQ(dest.Row32(0)[0], Grey(100, 0x33));  // fourth byte of dest kept
  bmp::CrossFade(self, 0, 0, 256, other, dest);
  EXPECT_EQ(dest.Row32(1)[1], Grey(200, 0x33));
  EXPECT_EQ(dest.Row32(0)[2], Grey(1, 0x33));  // outside the 2 x 2 common block
  EXPECT_EQ(dest.Row32(2)[0], Grey(1, 0x33));
  bmp::CrossFade(self, 0, 0, 64, other, dest);  // (100 * 192 >> 8) + (200 * 64 >> 8) = 125
  EXPECT_EQ(dest.Row32(0)[0], Grey(125, 0x33));
  bmp::CrossFade(self, 9, -3, 64, other, dest);  // position clamped to (3, 0)
  EXPECT_EQ(dest.Row32(0)[3], Grey(125, 0x33));
}

TEST(BmpCompositing, CrossFadeRowsTouchesOnlyItsRowsOfTheBlock) {
  // Rows of a 1 x 4 common block (dest one row taller): fade 64 turns 100 and 200 into 125.
  struct Case {
    int first, count;
    const char* faded;  // per dest row: '1' faded, '0' untouched
  } const cases[] = {
      {1, 2, "01100"}, {0, 4, "11110"},  {-2, 3, "10000"}, {3, 9, "00010"},
      {2, 0, "00000"}, {2, -1, "00000"}, {4, 1, "00000"},  {-1, 1000, "11110"},
  };
  for (const Case& c : cases) {
    TBitmap self, other, dest;
    Make(self, 1, 4, Grey(100));
    Make(other, 1, 4, Grey(200));
    Make(dest, 1, 5, Grey(1));
    bmp::CrossFadeRows(self, 0, 0, 64, other, dest, c.first, c.count);
    for (int y = 0; y < 5; ++y) {
      EXPECT_EQ(dest.Row32(y)[0], c.faded[y] == '1' ? Grey(125) : Grey(1))
          << "first " << c.first << " count " << c.count << " row " << y;
    }
  }
}

TEST(BmpCompositing, CrossFadeSkipsOtherPixelsMatchingAKeyedSelf) {
  TBitmap self, other, dest;
  Make(self, 2, 1, Grey(100));
  self.SetTransparent(true);
  self.SetTransparentColor(RGB(200, 200, 200));
  Make(other, 2, 1, Grey(50));
  other.Row32(0)[1] = Grey(200);
  Make(dest, 2, 1, Grey(7));
  bmp::CrossFade(self, 0, 0, 128, other, dest);
  EXPECT_EQ(dest.Row32(0)[0], Grey(75));
  EXPECT_EQ(dest.Row32(0)[1], Grey(7));
}

TEST(BmpCompositing, CrossFadeTexturedLaysTheTiledTextureOver) {
  TBitmap self, other, dest, texture;
  Make(self, 3, 2, Grey(100));
  Make(other, 3, 2, Grey(200));
  Make(dest, 3, 2, 0);
  Make(texture, 2, 2, Grey(40));
  texture.Row32(1)[1] = Grey(0);
  bmp::CrossFadeTextured(self, 0, 0, 32, 64, texture, other, dest, 1, 1);
  // f = 125; texel 40: (40 * 32 >> 8) + (125 * 223 >> 8) = 5 + 108; texel 0: 0 + 108.
  // Pixel (x, y) samples texel ((1 + x) mod 2, (1 + y) mod 2): (0, 0) takes texel (1, 1).
  EXPECT_EQ(dest.Row32(0)[0], Grey(108));
  EXPECT_EQ(dest.Row32(0)[1], Grey(113));
  EXPECT_EQ(dest.Row32(0)[2], Grey(108));
  EXPECT_EQ(dest.Row32(1)[0], Grey(113));
}

TEST(BmpCompositing, FadeByTextureFollowsTheTexelsBlue) {
  TBitmap self, other, texture;
  Make(self, 2, 1, Grey(100));
  Make(other, 2, 1, Grey(200));
  Make(texture, 2, 1, 0x00FF0000);   // red only: blue 0 keeps self
  texture.Row32(0)[1] = 0x000000FF;  // blue 255: weight = alpha
  bmp::FadeByTexture(self, 0, 0, 128, texture, other, self, 0, 0);
  EXPECT_EQ(self.Row32(0)[0], Grey(100));
  EXPECT_EQ(self.Row32(0)[1], Grey(150));
  bmp::FadeByTexture(self, 0, 0, 128, texture, other, self, 0, 0);  // in place: further on
  EXPECT_EQ(self.Row32(0)[1], Grey(175));
}

TEST(BmpCompositing, TextureOperationsRefuseAnEmptyTexture) {
  TBitmap self, other, dest, empty;
  Make(self, 2, 2, 0);
  Make(other, 2, 2, 0);
  Make(dest, 2, 2, 0x1234);
  EXPECT_THROW(bmp::CrossFadeTextured(self, 0, 0, 10, 10, empty, other, dest, 0, 0),
               std::runtime_error);
  EXPECT_THROW(bmp::FadeByTexture(self, 0, 0, 10, empty, other, dest, 0, 0), std::runtime_error);
  EXPECT_EQ(dest.Row32(0)[0], 0x1234u);
}

TEST(BmpCompositing, EmptyBitmapsLeaveTheDestinationAlone) {
  TBitmap self, other, dest, empty;
  Make(self, 2, 2, Grey(100));
  Make(dest, 2, 2, 0x1234);
  bmp::CrossFade(self, 0, 0, 128, empty, dest);
  bmp::DrawTo(empty, 0, 0, dest);
  bmp::DrawAlpha(self, 5, 5, dest);
  EXPECT_EQ(dest.Row32(1)[1], 0x1234u);
  bmp::CrossFade(self, 0, 0, 128, self, empty);  // an empty destination
}

TEST(BmpRipple, AmplitudeZeroIsAPlainCrossFade) {
  TBitmap a, b, dest;
  Make(a, 6, 6, Grey(200, 5));
  Make(b, 6, 6, Grey(100, 5));
  Make(dest, 6, 6, Grey(9, 9));
  bmp::Ripple(a, {1, 1, 4, 4}, b, 64, 25, 0, dest);
  const uint32_t mix = (200 * 64 + 100 * 191) >> 8;  // 124
  EXPECT_EQ(dest.Row32(1)[1], Grey(mix));            // fourth byte 0
  EXPECT_EQ(dest.Row32(4)[4], Grey(mix));
  EXPECT_EQ(dest.Row32(0)[0], Grey(9, 9));  // outside the rectangle
  EXPECT_EQ(dest.Row32(5)[5], Grey(9, 9));
}

TEST(BmpRipple, TheCentreStaysAndSmallRectanglesDrawNothing) {
  TBitmap a, b, dest;
  Make(a, 40, 40, 0);
  for (int y = 0; y < 40; ++y) {
    for (int x = 0; x < 40; ++x) a.Row32(y)[x] = uint32_t(y * 40 + x);
  }
  Make(b, 40, 40, 0);
  Make(dest, 40, 40, 0xFFFFFFFF);
  bmp::Ripple(a, {0, 0, 32, 32}, b, 255, 25, 20, dest);
  // Centre (16, 16) samples itself: the channels of a scaled by 255 / 256.
  const uint32_t p = a.Row32(16)[16];
  const uint32_t expect =
      (((p & 0xFF00FF) * 255 >> 8) & 0xFF00FF) | (((p & 0xFF00) * 255 >> 8) & 0xFF00);
  EXPECT_EQ(dest.Row32(16)[16], expect);
  Make(dest, 40, 40, 0xFFFFFFFF);
  bmp::Ripple(a, {3, 3, 3, 10}, b, 255, 25, 20, dest);
  EXPECT_EQ(dest.Row32(3)[3], 0xFFFFFFFFu);
}

TEST(BmpRipple, SamplesOutsideTheSourcesLeaveThePixel) {
  TBitmap a, b, dest;
  Make(a, 4, 4, Grey(50));
  Make(b, 4, 4, Grey(50));
  Make(dest, 10, 10, Grey(3));
  bmp::Ripple(a, {2, 2, 7, 7}, b, 128, 0, 0, dest);  // reaches past the 4 x 4 sources
  EXPECT_EQ(dest.Row32(3)[3], Grey(49));             // (50 * 128 + 50 * 127) >> 8
  EXPECT_EQ(dest.Row32(6)[6], Grey(3));
}

// A bitmap of w x h pixels whose every byte differs from its neighbours'.
void MakePattern(TBitmap& b, int w, int h, uint32_t seed) {
  Make(b, w, h, 0);
  for (int y = 0; y < h; ++y) {
    for (int x = 0; x < w; ++x) {
      uint32_t v = (uint32_t(y * w + x) + seed) * 0x9E3779B1u;
      b.Row32(y)[x] = v ^ (v >> 15);
    }
  }
}

TEST(BmpThreads, EveryOperationGivesTheSameBytesOnAnyNumberOfThreads) {
  // An odd size cut into uneven bands of rows; sources placed off the corner, keyed and not.
  struct Operation {
    const char* name;
    std::function<void(TBitmap& a, TBitmap& b, TBitmap& texture, TBitmap& dest)> run;
  };
  const Operation operations[] = {
      {"DrawTo", [](TBitmap& a, TBitmap&, TBitmap&, TBitmap& d) { bmp::DrawTo(a, 3, -2, d); }},
      {"DrawTo keyed",
       [](TBitmap& a, TBitmap&, TBitmap&, TBitmap& d) {
         a.SetTransparent(true);
         bmp::DrawTo(a, -1, 5, d);
       }},
      {"DrawAlpha", [](TBitmap& a, TBitmap&, TBitmap&, TBitmap& d) { bmp::DrawAlpha(a, 2, 1, d); }},
      {"CrossFade",
       [](TBitmap& a, TBitmap& b, TBitmap&, TBitmap& d) { bmp::CrossFade(a, 0, 0, 77, b, d); }},
      {"CrossFadeTextured",
       [](TBitmap& a, TBitmap& b, TBitmap& t, TBitmap& d) {
         bmp::CrossFadeTextured(a, 0, 0, 40, 200, t, b, d, 5, 3);
       }},
      {"FadeByTexture", [](TBitmap& a, TBitmap& b, TBitmap& t,
                           TBitmap& d) { bmp::FadeByTexture(a, 0, 0, 150, t, b, d, 2, 9); }},
      {"Ripple",
       [](TBitmap& a, TBitmap& b, TBitmap&, TBitmap& d) {
         bmp::Ripple(a, {-7, 4, 900, 95}, b, 99, 25, 20, d);
       }},
  };
  auto result = [](const Operation& op, int32_t threads) {
    TBitmap a, b, texture, dest;
    MakePattern(a, 1027, 101, 1);
    MakePattern(b, 1027, 101, 2);
    MakePattern(texture, 13, 11, 3);
    MakePattern(dest, 1031, 99, 4);
    rtl::SetThreadCount(threads);
    op.run(a, b, texture, dest);
    rtl::SetThreadCount(1);
    std::vector<uint32_t> bytes;
    for (int y = 0; y < dest.Height(); ++y) {
      bytes.insert(bytes.end(), dest.Row32(y), dest.Row32(y) + dest.Width());
    }
    return bytes;
  };
  for (const Operation& op : operations) {
    SCOPED_TRACE(op.name);
    const std::vector<uint32_t> one = result(op, 1);
    EXPECT_TRUE(result(op, 2) == one);
    EXPECT_TRUE(result(op, 7) == one);
  }
}

TEST(BmpThreads, ABitmapDrawnOnItselfCopiesRowByRowInOrder) {
  // One row down onto itself: each row is written before it is read, so every row below the
  // first ends as the first, on any number of threads.
  TBitmap b;
  MakePattern(b, 4000, 700, 5);
  const std::vector<uint32_t> first(b.Row32(0), b.Row32(0) + 4000);
  rtl::SetThreadCount(7);
  bmp::DrawTo(b, 0, 1, b);
  rtl::SetThreadCount(1);
  for (int y = 0; y < 700; ++y) {
    ASSERT_TRUE(std::vector<uint32_t>(b.Row32(y), b.Row32(y) + 4000) == first) << "row " << y;
  }
}

}  // namespace
