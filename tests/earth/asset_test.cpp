/*
 * Pins down the settings object of the Earth transition and the classes registered for it. A
 * sample object with distinct values is written to a stream, compared byte for byte and read back,
 * then read from a cut stream to see which values survive. The same fields are also set and read
 * by name, and their descriptions are compared with the ranges and captions the dialog offers. The
 * last test goes through the class table, from registering the module to creating an asset and a
 * transition that points at it.
 */
#include <gtest/gtest.h>

#include <memory>
#include <vector>

#include "earth/earth_asset.h"
#include "earth/earth_module.h"
#include "earth/earth_transition.h"
#include "platform/kit/stream.h"
#include "tests/support/test_host.h"

namespace {

TEST(EarthAsset, ANewAssetIsNamedAndStartsWithBreakDown) {
  testhost::FakeMember member;
  TMervoEarth asset;
  asset.SetMember(&member);
  // The 3 shows that InitAsset itself sets Mode back to 0, rather than leaving the value found in
  // the object.
  asset.Mode = 3;
  EXPECT_TRUE(asset.InitAsset());
  EXPECT_EQ(member.name, "MervoEarth");
  EXPECT_EQ(asset.Mode, 0);
  // Everything else stays clear until the dialog or a stream fills it.
  EXPECT_EQ(asset.SizeX, 0);
  EXPECT_EQ(asset.SizeY, 0);
  EXPECT_EQ(asset.Deformation, 0);
  EXPECT_FALSE(asset.DrawBorder);
}

// The numbers differ from one another, so two fields swapped in the stream or on reading would
// show up. The empty library name covers a string of length zero.
TMervoEarth Sample() {
  TMervoEarth a;
  a.Mode = 4;
  a.CastMemberName = "tex";
  a.CastLibName = "";
  a.Direction = 2;
  a.Deformation = 30;
  a.SizeX = 12;
  a.SizeY = 7;
  a.DrawBorder = true;
  return a;
}

// Integers take four bytes, low byte first, strings a two-byte length and then their characters,
// and the Boolean one byte. Here that makes 4 + 4 + 5 + 2 + 4 * 4 + 1 = 32 bytes.
TEST(EarthAsset, SettingsAreStoredAsNineItems) {
  TMervoEarth a = Sample();
  TDXMemoryStream stream;
  ASSERT_TRUE(a.WriteSettings(stream));
  const std::vector<uint8_t> want = {1,  0, 0,   0,         // version
                                     4,  0, 0,   0,         // Mode
                                     3,  0, 't', 'e', 'x',  // CastMemberName
                                     0,  0,                 // CastLibName
                                     2,  0, 0,   0,         // Direction
                                     30, 0, 0,   0,         // Deformation
                                     12, 0, 0,   0,         // SizeX
                                     7,  0, 0,   0,         // SizeY
                                     1};                    // DrawBorder
  EXPECT_EQ(stream.Bytes(), want);
  TDXCountingStream counting;
  a.WriteSettings(counting);
  EXPECT_EQ(counting.Count(), want.size());

  // The stream is read right after it was written, with no rewind, so reading has to begin at the
  // first byte.
  TMervoEarth b;
  ASSERT_TRUE(b.ReadSettings(stream));
  EXPECT_EQ(b.Mode, 4);
  EXPECT_EQ(b.CastMemberName, "tex");
  EXPECT_EQ(b.CastLibName, "");
  EXPECT_EQ(b.Direction, 2);
  EXPECT_EQ(b.Deformation, 30);
  EXPECT_EQ(b.SizeX, 12);
  EXPECT_EQ(b.SizeY, 7);
  EXPECT_TRUE(b.DrawBorder);
}

// The 19 bytes are version 4, Mode 4, "tex" 5, the empty name 2 and Direction 4, so the read fails
// at Deformation. The 50, 10, 10 and true expected below are then values ReadSettings put there
// itself.
TEST(EarthAsset, AShortStreamKeepsThePresetGridAndWhatWasRead) {
  TMervoEarth a = Sample();
  TDXMemoryStream full;
  a.WriteSettings(full);
  // Up to and including Direction; values outside the dialog's ranges are not checked.
  std::vector<uint8_t> bytes(full.Bytes().begin(), full.Bytes().begin() + 19);
  // Bytes 0 to 3 hold the version, so byte 4 is the low byte of Mode.
  bytes[4] = 9;  // Mode 9
  TDXMemoryStream shortened(bytes);
  TMervoEarth b;
  // A value other than the preset, to prove that the preset 10 replaces what the object held.
  b.SizeX = 3;
  EXPECT_THROW(b.ReadSettings(shortened), EDXStreamError);
  EXPECT_EQ(b.Mode, 9);
  EXPECT_EQ(b.CastMemberName, "tex");
  EXPECT_EQ(b.Direction, 2);
  EXPECT_EQ(b.Deformation, 50);
  EXPECT_EQ(b.SizeX, 10);
  EXPECT_EQ(b.SizeY, 10);
  EXPECT_TRUE(b.DrawBorder);
}

TEST(EarthAsset, FieldsAreReachableByName) {
  TMervoEarth a;
  const struct {
    const char* name;
    int32_t value;
    const int32_t* field;
  } ints[] = {{"Mode", 5, &a.Mode},
              {"Direction", 3, &a.Direction},
              {"Deformation", 77, &a.Deformation},
              {"SizeX", 40, &a.SizeX},
              {"SizeY", 41, &a.SizeY}};
  for (const auto& f : ints) {
    ASSERT_TRUE(a.SetIntField(f.name, f.value)) << f.name;
    EXPECT_EQ(*f.field, f.value) << f.name;
    // Starting at -1, which no row uses, exposes a getter that returns true without writing.
    int32_t back = -1;
    ASSERT_TRUE(a.GetIntField(f.name, back));
    EXPECT_EQ(back, f.value);
  }
  // A nonzero number counts as true and reads back as 1, not as the 2 that was stored.
  ASSERT_TRUE(a.SetIntField("DrawBorder", 2));
  EXPECT_TRUE(a.DrawBorder);
  int32_t border = -1;
  a.GetIntField("DrawBorder", border);
  EXPECT_EQ(border, 1);
  ASSERT_TRUE(a.SetStringField("CastMemberName", "m"));
  ASSERT_TRUE(a.SetStringField("CastLibName", "lib"));
  std::string text;
  a.GetStringField("CastLibName", text);
  EXPECT_EQ(text, "lib");
  EXPECT_EQ(a.CastMemberName, "m");
  // A field asked for with the wrong type is refused just like a name that does not exist.
  EXPECT_FALSE(a.SetIntField("CastMemberName", 1));
  EXPECT_FALSE(a.SetStringField("Mode", "1"));
  EXPECT_FALSE(a.GetIntField("Size", border));
}

TEST(EarthAsset, FieldsDescribeTheDialogsRangesAndCaptions) {
  const std::vector<TDXFieldInfo> fields = TMervoEarth::Fields();
  std::vector<std::string> names;
  for (const TDXFieldInfo& f : fields) names.push_back(f.Name);
  EXPECT_EQ(names, (std::vector<std::string>{"Mode", "CastMemberName", "CastLibName", "Direction",
                                             "Deformation", "SizeX", "SizeY", "DrawBorder"}));
  EXPECT_EQ(fields[0].Captions, (std::vector<std::string>{"BreakDown", "Puzzle", "BreakBottom",
                                                          "Run Away", "Break", "Step"}));
  EXPECT_EQ(fields[3].Captions, (std::vector<std::string>{"Left-down", "Up", "Right-Up", "Down"}));
  // The largest value is the index of the last caption: six kinds end at 5, four directions at 3.
  EXPECT_EQ(fields[0].Max, 5);
  EXPECT_EQ(fields[3].Max, 3);
  EXPECT_EQ(fields[4].Max, 100);
  EXPECT_EQ(fields[5].Min, 2);
  EXPECT_EQ(fields[6].Max, 50);
  EXPECT_EQ(fields[7].Type, TDXFieldType::Boolean);
}

TEST(EarthAsset, TheClassesAreRegisteredOnceUnderTheirIdentifiers) {
  RegisterEarthModule();
  RegisterEarthModule();
  int entries = 0;
  for (const TDXClassEntry& e : ClassTable()) {
    // The comparison adds 1 for a match and 0 otherwise, so a second registration that added
    // entries would give more than 2.
    entries += e.Class == &kMervoEarthClass || e.Class == &kMervoEarthTransitionClass;
  }
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(GUIDToString(FindClass(kMervoEarthClass)->Identifier),
            "{CFD48B57-180C-436C-9C38-DF86D7DC98D6}");
  EXPECT_EQ(GUIDToString(FindClass(kMervoEarthTransitionClass)->Identifier),
            "{F2C78F9D-AA64-4768-AAC7-F4A040A693A4}");

  TDXTransitionInfo info;
  kMervoEarthClass.GetTransitionInfo(info);
  EXPECT_EQ(info.TransitionClass, &kMervoEarthTransitionClass);
  EXPECT_EQ(info.DefaultDuration, 2000);
  EXPECT_TRUE(info.CapsA && info.CapsB && !info.CapsC);
  TDXAssetInfo asset_info;
  kMervoEarthClass.GetAssetInfo(kMervoEarthClass, asset_info);
  EXPECT_EQ(asset_info.Symbol, "MervoEarth");

  std::unique_ptr<TDXObject> asset(kMervoEarthClass.Create(nullptr));
  auto* earth = dynamic_cast<TMervoEarth*>(asset.get());
  ASSERT_NE(earth, nullptr);
  // Declared after the asset and so destroyed before it, since the transition keeps a pointer to
  // the asset.
  std::unique_ptr<TDXObject> transition(kMervoEarthTransitionClass.Create(earth));
  auto* renderer = dynamic_cast<TMervoEarthTransition*>(transition.get());
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->Asset, earth);
}

}  // namespace
