// The banded frame copies: each pixel lands where a plain copy puts it, for any thread count,
// with blocks that stick out of either surface on any side and rows padded past their width.
#include "platform/kit/frame_copies.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <utility>
#include <vector>

#include "platform/rtl/parallel.h"

namespace {

// Pixels with a stride of a few pixels more than the width, each one different.
struct Pixels {
  int32_t width, height, pitch;  // pitch in pixels
  std::vector<uint32_t> data;
  Pixels(int32_t w, int32_t h, uint32_t salt) : width(w), height(h), pitch(w + 3) {
    data.resize(size_t(pitch) * size_t(h));
    for (size_t i = 0; i < data.size(); ++i) data[i] = uint32_t(i) * 2654435761u ^ salt;
  }
  TSurface Surface() { return {reinterpret_cast<uint8_t*>(data.data()), width, height, pitch * 4}; }
  uint32_t& At(int32_t x, int32_t y) { return data[size_t(y) * size_t(pitch) + size_t(x)]; }
};

// What a block copy must leave: pixel by pixel, the source's where the block maps a pixel
// inside both surfaces, the destination's own everywhere else (the padding included).
std::vector<uint32_t> Expected(Pixels dst, Pixels src, int32_t dx, int32_t dy, int32_t w, int32_t h,
                               int32_t sx, int32_t sy) {
  for (int32_t y = 0; y < dst.height; ++y) {
    for (int32_t x = 0; x < dst.width; ++x) {
      const int32_t i = x - dx, j = y - dy;
      if (i < 0 || i >= w || j < 0 || j >= h) continue;
      const int32_t fx = sx + i, fy = sy + j;
      if (fx < 0 || fx >= src.width || fy < 0 || fy >= src.height) continue;
      dst.At(x, y) = src.At(fx, fy);
    }
  }
  return dst.data;
}

struct Block {
  int32_t dst_w, dst_h, src_w, src_h, dx, dy, w, h, sx, sy;
};

TEST(FrameCopies, EveryPixelLandsWhereAPlainCopyPutsItOnAnyNumberOfThreads) {
  // Rows of about 4 KB, so that a frame of a few hundred rows is cut into several bands.
  const Block blocks[] = {
      {1031, 263, 1031, 263, 0, 0, 1031, 263, 0, 0},      // the whole frame
      {1031, 263, 1031, 263, 0, 0, 5000, 9000, 0, 0},     // a block larger than both
      {1031, 263, 1100, 300, 17, 33, 1000, 229, 61, 5},   // inside, offset on both sides
      {1031, 263, 1031, 263, -40, -70, 1031, 263, 0, 0},  // off the top left of the target
      {1031, 263, 1031, 263, 0, 0, 1031, 263, 25, 101},   // off the bottom right of the source
      {1031, 263, 900, 200, 50, 80, 1031, 263, -7, -19},  // off the source's top left
      {1031, 263, 1031, 263, 0, 263, 1031, 263, 0, 0},    // wholly below the target
      {1031, 263, 1031, 263, 3, 4, 0, 263, 0, 0},         // no width
      {1031, 263, 1031, 263, 3, 4, 100, -5, 0, 0},        // negative height
      {1031, 263, 2, 1000, 500, 0, 2, 1000, 0, 0},        // a narrow, tall source
  };
  for (const int32_t threads : {1, 2, 7}) {
    rtl::SetThreadCount(threads);
    for (const Block& b : blocks) {
      SCOPED_TRACE(::testing::Message()
                   << threads << " threads, block at " << b.dx << "," << b.dy << " of " << b.w
                   << "x" << b.h << " from " << b.sx << "," << b.sy);
      Pixels dst(b.dst_w, b.dst_h, 0x1234u), src(b.src_w, b.src_h, 0xABCDEFu);
      const std::vector<uint32_t> want = Expected(dst, src, b.dx, b.dy, b.w, b.h, b.sx, b.sy);
      kit::BandedBitBlt(dst.Surface(), b.dx, b.dy, b.w, b.h, src.Surface(), b.sx, b.sy);
      EXPECT_TRUE(dst.data == want);
    }
  }
  rtl::SetThreadCount(1);
}

TEST(FrameCopies, ASurfaceCopiedOntoItselfGivesWhatTheCopyOnOneThreadGives) {
  // Rows that overlap are copied in BitBlt's order: moving a frame down by one row repeats its
  // first row all the way, and moving it up shifts every row.
  rtl::SetThreadCount(7);
  for (const int32_t shift : {1, -1, 40}) {
    Pixels banded(1031, 263, 7u), plain = banded;
    kit::BandedBitBlt(banded.Surface(), 0, shift, 1031, 263, banded.Surface(), 0, 0);
    BitBlt(plain.Surface(), 0, shift, 1031, 263, plain.Surface(), 0, 0);
    EXPECT_TRUE(banded.data == plain.data) << shift;
  }
  rtl::SetThreadCount(1);
}

TEST(FrameCopies, PackedRowsMatchTheirSurfaceUntilAnyByteChanges) {
  rtl::SetThreadCount(7);
  Pixels picture(1031, 263, 99u);
  std::vector<uint8_t> packed(5, 0xEE);  // resized to fit
  kit::PackRows(picture.Surface(), packed);
  ASSERT_EQ(packed.size(), size_t(1031) * 4 * 263);
  for (int32_t y : {0, 131, 262}) {
    for (int32_t x : {0, 1030}) {
      uint32_t v;
      std::memcpy(&v, &packed[(size_t(y) * 1031 + size_t(x)) * 4], 4);
      EXPECT_EQ(v, picture.At(x, y)) << x << "," << y;
    }
  }
  EXPECT_TRUE(kit::SameAsPacked(packed, picture.Surface()));
  // The padding past a row's width is no part of the picture.
  picture.At(1031, 5) ^= 1u;
  EXPECT_TRUE(kit::SameAsPacked(packed, picture.Surface()));
  for (const auto& [x, y] : {std::pair{0, 0}, std::pair{1030, 262}, std::pair{517, 140}}) {
    Pixels changed = picture;
    changed.At(x, y) ^= 0x01000000u;  // the fourth byte counts too
    EXPECT_FALSE(kit::SameAsPacked(packed, changed.Surface())) << x << "," << y;
  }
  Pixels smaller(1031, 262, 99u);
  EXPECT_FALSE(kit::SameAsPacked(packed, smaller.Surface()));
  rtl::SetThreadCount(1);
}

}  // namespace
