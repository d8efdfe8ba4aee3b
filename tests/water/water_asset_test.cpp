// The Water asset: defaults, the settings stream, the by-name fields, the class references and
// their registration.
#include "water/water_asset.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "platform/kit/stream.h"
#include "tests/support/test_host.h"
#include "water/water_module.h"
#include "water/water_transition.h"

namespace {

using Bytes = std::vector<uint8_t>;

// Writes the settings twice, to memory and to a counting stream, so that each test using the bytes
// also checks that the counted size agrees with them.
Bytes Written(TMervoWater& asset) {
  TDXMemoryStream stream;
  EXPECT_TRUE(asset.WriteSettings(stream));
  TDXCountingStream counter;
  asset.WriteSettings(counter);
  EXPECT_EQ(counter.Count(), stream.Bytes().size());
  return stream.Bytes();
}

TEST(WaterAsset, ANewAssetIsCirclesNorthWithoutNames) {
  testhost::FakeMember member;
  TMervoWater asset;
  asset.SetMember(&member);
  // A value other than the default, so that the check for 0 below proves InitAsset resets the
  // mode.
  asset.Mode = 5;
  EXPECT_TRUE(asset.InitAsset());
  EXPECT_EQ(member.name, "MervoWater");
  EXPECT_EQ(asset.Mode, 0);
  // Version 1, Mode 0, two empty strings, Direction 0.
  EXPECT_EQ(Written(asset), (Bytes{1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0}));
}

TEST(WaterAsset, StreamsItsFourSettingsAfterTheVersion) {
  TMervoWater asset;
  asset.Mode = 4;
  asset.CastMemberName = "abc";
  asset.CastLibName = "L";
  asset.Direction = -2;
  const Bytes bytes = Written(asset);
  // Integers take four bytes, lowest first, and a string is a two-byte length followed by its
  // characters without a terminator: "abc" is 3, 0, then the letters, and -2 is FE FF FF FF.
  EXPECT_EQ(bytes, (Bytes{1,   0,   0,   0, 4, 0,   0,    0,    3,    0,
                          'a', 'b', 'c', 1, 0, 'L', 0xFE, 0xFF, 0xFF, 0xFF}));
  // Reading into a new object shows that the values come from the stream and not from the asset
  // that wrote it.
  TMervoWater read;
  TDXMemoryStream in(bytes);
  EXPECT_TRUE(read.ReadSettings(in));
  EXPECT_EQ(read.Mode, 4);
  EXPECT_EQ(read.CastMemberName, "abc");
  EXPECT_EQ(read.CastLibName, "L");
  EXPECT_EQ(read.Direction, -2);
}

// The bytes hold version 99, mode 9, two empty strings and direction 8. Both numbers lie above the
// maxima that Fields() gives, 6 and 7, yet reading neither rejects nor clamps them.
TEST(WaterAsset, ReadsAnyVersionAndKeepsOutOfRangeValues) {
  TMervoWater asset;
  TDXMemoryStream in(Bytes{99, 0, 0, 0, 9, 0, 0, 0, 0, 0, 0, 0, 8, 0, 0, 0});
  EXPECT_TRUE(asset.ReadSettings(in));
  EXPECT_EQ(asset.Mode, 9);
  EXPECT_EQ(asset.Direction, 8);
}

TEST(WaterAsset, AShortStreamFailsKeepingWhatWasRead) {
  TMervoWater asset;
  asset.CastMemberName = "before";
  // The member name claims 3 bytes and has 1.
  TDXMemoryStream in(Bytes{1, 0, 0, 0, 5, 0, 0, 0, 3, 0, 'a'});
  // Mode comes before the name in the stream, so it already holds 5 when the read throws; the name
  // is replaced only once it has been read whole, so the old text survives.
  EXPECT_THROW(asset.ReadSettings(in), EDXStreamError);
  EXPECT_EQ(asset.Mode, 5);
  EXPECT_EQ(asset.CastMemberName, "before");
}

TEST(WaterAsset, FieldsByName) {
  TMervoWater asset;
  EXPECT_TRUE(asset.SetIntField("Mode", 6));
  EXPECT_TRUE(asset.SetIntField("Direction", 3));
  EXPECT_TRUE(asset.SetStringField("CastMemberName", "drop"));
  EXPECT_TRUE(asset.SetStringField("CastLibName", "Internal"));
  int32_t value = 0;
  std::string text;
  EXPECT_TRUE(asset.GetIntField("Mode", value));
  EXPECT_EQ(value, 6);
  EXPECT_TRUE(asset.GetIntField("Direction", value));
  EXPECT_EQ(value, 3);
  EXPECT_TRUE(asset.GetStringField("CastMemberName", text));
  EXPECT_EQ(text, "drop");
  EXPECT_TRUE(asset.GetStringField("CastLibName", text));
  EXPECT_EQ(text, "Internal");
  // Unknown names, and names of the other type.
  EXPECT_FALSE(asset.SetIntField("Size", 1));
  EXPECT_FALSE(asset.SetIntField("CastMemberName", 1));
  EXPECT_FALSE(asset.GetStringField("Mode", text));
  EXPECT_FALSE(asset.SetStringField("Direction", "East"));

  // The order of the list is checked as well, and it matches the order of the settings in the
  // stream. Captions are compared letter by letter, one for each value from 0 to Max, so their
  // exact spelling counts.
  const std::vector<TDXFieldInfo> fields = TMervoWater::Fields();
  ASSERT_EQ(fields.size(), 4u);
  EXPECT_EQ(fields[0].Name, "Mode");
  EXPECT_EQ(fields[0].Type, TDXFieldType::Integer);
  EXPECT_EQ(fields[0].Max, 6);
  EXPECT_EQ(fields[0].Captions,
            (std::vector<std::string>{"Circles", "Rain", "splash", "Little Rain", "Reflect", "blur",
                                      "Rain 2"}));
  EXPECT_EQ(fields[1].Name, "CastMemberName");
  EXPECT_EQ(fields[1].Type, TDXFieldType::String);
  EXPECT_EQ(fields[2].Name, "CastLibName");
  EXPECT_EQ(fields[3].Name, "Direction");
  EXPECT_EQ(fields[3].Min, 0);
  EXPECT_EQ(fields[3].Max, 7);
  EXPECT_EQ(fields[3].Captions,
            (std::vector<std::string>{"North", "North - East", "East", "South - East", "South",
                                      "South - West", "West", "Nord- West"}));
}

TEST(WaterClasses, DescribeTheTransitionAndMakeObjects) {
  TDXAssetInfo asset_info;
  kMervoWaterClass.GetAssetInfo(kMervoWaterClass, asset_info);
  EXPECT_EQ(asset_info.Symbol, "MervoWater");
  EXPECT_EQ(asset_info.Category, "MervoTransitions");
  TDXTransitionInfo info;
  kMervoWaterClass.GetTransitionInfo(info);
  EXPECT_EQ(info.TransitionClass, &kMervoWaterTransitionClass);
  EXPECT_EQ(info.DefaultDuration, 2000);
  EXPECT_TRUE(info.CapsA);
  EXPECT_TRUE(info.CapsB);
  EXPECT_FALSE(info.CapsC);

  std::unique_ptr<TDXObject> asset(kMervoWaterClass.Create(nullptr));
  // The cast only looks at the object; the unique_ptr keeps ownership.
  auto* water = dynamic_cast<TMervoWater*>(asset.get());
  ASSERT_NE(water, nullptr);
  // Declared after the asset and therefore destroyed before it, so the transition's Asset pointer
  // stays valid for the transition's whole life.
  std::unique_ptr<TDXObject> transition(kMervoWaterTransitionClass.Create(water));
  auto* renderer = dynamic_cast<TMervoWaterTransition*>(transition.get());
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->Asset, water);
}

// The second call must add nothing. The table is shared by the whole process, so the count of two
// also needs a test program in which no other module registers its classes.
TEST(WaterClasses, RegisterOnceAssetFirst) {
  RegisterWaterModule();
  RegisterWaterModule();
  const std::vector<TDXClassEntry>& table = ClassTable();
  ASSERT_EQ(table.size(), 2u);
  // Entries are matched by the address of the class object, so an equal copy would not pass.
  EXPECT_EQ(table[0].Class, &kMervoWaterClass);
  EXPECT_EQ(GUIDToString(table[0].Identifier), "{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}");
  EXPECT_EQ(table[1].Class, &kMervoWaterTransitionClass);
  EXPECT_EQ(GUIDToString(table[1].Identifier), "{8B953E35-6630-4026-86D8-C9D58F9B8361}");
}

}  // namespace
