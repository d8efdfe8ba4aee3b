/*
 * Checks what a class inherits from TMervoCustom, through an empty subclass and a hand-built class
 * record whose function pointers supply the factory, the asset description and the transition
 * description.
 */
#include "framework/asset.h"

#include <gtest/gtest.h>

#include "tests/support/test_host.h"

namespace {

class TMervoSample : public TMervoCustom {};
const TDXClass kSampleClass = {"TMervoSample",
                               TDXClassKind::Asset,
                               &CreateAssetObject<TMervoSample>,
                               &TMervoCustom::GetAssetInfo,
                               &TMervoCustom::GetTransitionInfo,
                               nullptr};

TEST(AssetBase, DescribesTheFamily) {
  TDXAssetInfo info;
  kSampleClass.GetAssetInfo(kSampleClass, info);
  // Both names are the class name "TMervoSample" without its leading T.
  EXPECT_EQ(info.Symbol, "MervoSample");
  EXPECT_EQ(info.DisplayName, "MervoSample");
  EXPECT_EQ(info.Category, "MervoTransitions");
  EXPECT_EQ(info.IconName, "MERVOBMP");
  EXPECT_EQ(info.Flags, 9);
  TDXTransitionInfo t;
  kSampleClass.GetTransitionInfo(t);
  EXPECT_TRUE(t.CapsA);
  EXPECT_TRUE(t.CapsB);
  EXPECT_FALSE(t.CapsC);
  EXPECT_EQ(t.DefaultDuration, 2);
  EXPECT_EQ(t.DefaultChunkSize, 0);
  EXPECT_FALSE(t.DefaultArea);
}

TEST(AssetBase, InitAssetNamesTheHoldingMember) {
  // Declared before the object that is given its address, so it is destroyed after that object.
  testhost::FakeMember member;
  std::unique_ptr<TDXObject> obj(kSampleClass.Create(nullptr));
  // The factory returns the base type; the cast proves that it made the requested class, while obj
  // keeps ownership.
  auto* asset = dynamic_cast<TMervoSample*>(obj.get());
  ASSERT_NE(asset, nullptr);
  asset->SetMember(&member);
  EXPECT_TRUE(asset->InitAsset());
  EXPECT_EQ(member.name, "MervoTransition");
  TMervoSample lonely;  // without a member there is nothing to name
  EXPECT_TRUE(lonely.InitAsset());
}

}  // namespace
