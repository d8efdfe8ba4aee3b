/*
 * Checks how a cast member's picture is found and copied into a bitmap, against a fake movie that
 * logs its lookups. The fixture gives each test a fresh movie, a transition attached to it and a
 * bitmap. Tests add members, call LoadCastBitmap, then compare the pixels or the order of the
 * lookups.
 */
#include "framework/cast_bitmap.h"

#include <gtest/gtest.h>

#include "tests/support/test_host.h"

namespace {

using testhost::FakeMovie;
using testhost::Picture;

struct CastFixture : ::testing::Test {
  FakeMovie movie;
  TDXTransition transition{nullptr};
  TBitmap bitmap;
  void SetUp() override { transition.SetMovie(&movie); }
};

TEST_F(CastFixture, LoadsByNameAtTheMembersSizeIn32Bits) {
  movie.AddBitmap(1, 3, "drop", testhost::Pattern(5, 4, 1));
  // The bitmap starts with another format and size, so the values checked below must come from the
  // load.
  bitmap.SetPixelFormat(TPixelFormat::pf8bit);
  bitmap.SetSize(50, 50);
  ASSERT_TRUE(LoadCastBitmap(transition, "drop", "", bitmap));
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf32bit);
  EXPECT_EQ(testhost::FromBitmap(bitmap), testhost::Pattern(5, 4, 1));
}

TEST_F(CastFixture, ANumericNameIsTriedAsAMemberNumber) {
  movie.AddBitmap(1, 12, "twelve", testhost::Pattern(2, 2, 2));
  ASSERT_TRUE(LoadCastBitmap(transition, "12", "", bitmap));
  // The library is looked up first, then the text as a name, and only after that fails as number
  // 12 in library 1.
  EXPECT_EQ(movie.lookups, (std::vector<std::string>{"lib 1", "member '12'", "member 1:12"}));
  EXPECT_EQ(bitmap.Width(), 2);
}

TEST_F(CastFixture, TheNamedCastLibraryIsUsedForTheNumberOnly) {
  movie.AddCastLib("Second");
  movie.AddBitmap(2, 1, "x", testhost::Pattern(1, 1, 3));
  EXPECT_TRUE(LoadCastBitmap(transition, "1", "Second", bitmap));
  EXPECT_EQ(movie.lookups[0], "lib 'Second'");
  movie.lookups.clear();
  EXPECT_FALSE(LoadCastBitmap(transition, "1", "Nowhere", bitmap));  // by number: nothing
  EXPECT_TRUE(LoadCastBitmap(transition, "x", "Nowhere", bitmap));   // by name still works
}

TEST_F(CastFixture, FailuresLeaveTheBitmapAsItWas) {
  movie.AddMember(1, 5, "sound");  // a member without a picture
  bitmap.SetSize(3, 3);
  bitmap.Row32(0)[0] = 77;
  // "sound" and "5" reach the same pictureless member by name and by number, "1.5" is no whole
  // number, and "99999999999" does not fit 32 bits.
  for (const char* name : {"missing", "1.5", "sound", "5", "99999999999", ""}) {
    EXPECT_FALSE(LoadCastBitmap(transition, name, "", bitmap)) << name;
  }
  EXPECT_EQ(bitmap.Width(), 3);
  // The marker pixel shows that the contents survived as well as the size.
  EXPECT_EQ(bitmap.Row32(0)[0], 77u);
}

TEST_F(CastFixture, AnEmptyNameIsMemberNumberZero) {
  movie.AddBitmap(1, 0, "zero", testhost::Pattern(1, 2, 4));
  EXPECT_TRUE(LoadCastBitmap(transition, "", "", bitmap));
  EXPECT_EQ(movie.lookups.back(), "member 1:0");
}

TEST_F(CastFixture, NoMovieMeansNoMember) {
  TDXTransition orphan(nullptr);
  EXPECT_FALSE(LoadCastBitmap(orphan, "drop", "", bitmap));
}

}  // namespace
