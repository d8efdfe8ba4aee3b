// The kit's adapters over the host's tables, in-process.
#include "platform/kit/host_bridge.h"

#include <gtest/gtest.h>

#include <array>

#include "platform/dib/dib.h"
#include "platform/graphics/bitmap.h"

namespace {

// The host's half of a member: a plain struct whose first base is the table pointer, so the
// lambdas below can cast back from MervoMember. Both tests want `leases` at 0 when the adapter is
// done.
struct OneMember : MervoMember {
  std::vector<uint8_t> dib;
  int leases = 0;
};

// Entries are matched by position. Setting the name fails here on purpose, which is what makes
// SetName throw in the second test.
const MervoMemberVtbl kOneMember = {
    [](MervoMember*) -> const char* { return "drop"; },
    [](MervoMember*, const char*) -> MervoResult { return MERVO_E_FAIL; },
    [](MervoMember* self, const uint8_t** dib, uint32_t* size) -> MervoResult {
      auto& m = *static_cast<OneMember*>(self);
      ++m.leases;
      *dib = m.dib.data();
      *size = uint32_t(m.dib.size());
      return MERVO_S_OK;
    },
    [](MervoMember* self, const uint8_t*) { --static_cast<OneMember*>(self)->leases; }};

TEST(HostMember, UnpacksAnIndexedPictureThroughItsPalette) {
  std::array<uint32_t, 256> palette{};
  palette[1] = 0x00332211;  // colour value: red 0x11, green 0x22, blue 0x33
  const uint8_t indices[] = {0, 1, 1, 0};
  // A member hands out a DIB, which begins at the info header, so the 14 bytes of the BMP file
  // header are cut off.
  const std::vector<uint8_t> file = dib::EncodeBMPFile8(indices, 2, 2, palette, 2);
  OneMember member{{&kOneMember}, std::vector<uint8_t>(file.begin() + 14, file.end())};
  kit::THostMember m(&member);
  TBitmap picture;
  // A size unlike the picture's, so that the checks below show that GetPicture resized it.
  picture.SetSize(9, 9);
  ASSERT_TRUE(m.GetPicture(picture));
  EXPECT_EQ(member.leases, 0);
  ASSERT_EQ(picture.Width(), 2);
  ASSERT_EQ(picture.Height(), 2);
  EXPECT_EQ(picture.PixelFormat(), TPixelFormat::pf32bit);
  // Index 1 sits at the right of the first row and the left of the second, so a picture turned
  // upside down would fail both checks.
  EXPECT_EQ(picture.Row32(0)[1] & 0xFFFFFF, 0x112233u);  // pixel order: red in bits 16..23
  EXPECT_EQ(picture.Row32(1)[1] & 0xFFFFFF, 0u);
}

TEST(HostMember, ABrokenPictureIsAnErrorAndIsStillHandedBack) {
  // The header announces 40 bytes but the data ends after 6.
  OneMember member{{&kOneMember}, {40, 0, 0, 0, 1, 2}};
  kit::THostMember m(&member);
  TBitmap picture;
  EXPECT_THROW(m.GetPicture(picture), std::runtime_error);
  EXPECT_EQ(member.leases, 0);
  EXPECT_THROW(m.SetName("x"), std::runtime_error);  // the host refused
}

}  // namespace
