// The Wind asset: defaults, the settings stream, field access by name, and its class
// references.
#include "wind/wind_asset.h"

#include <gtest/gtest.h>

#include <memory>

#include "platform/kit/stream.h"
#include "tests/support/test_host.h"
#include "wind/wind_module.h"
#include "wind/wind_transition.h"

namespace {

// Settings as one flat byte vector. The EXPECT does not stop the caller, so after a failed write
// the test goes on with whatever bytes reached the stream.
std::vector<uint8_t> Written(TMervoWind& asset) {
  TDXMemoryStream stream;
  EXPECT_TRUE(asset.WriteSettings(stream));
  return stream.Bytes();
}

TEST(WindAsset, NewAssetIsSandFullSizeAndWritesTwentyBytes) {
  testhost::FakeMember member;
  TMervoWind asset;
  asset.SetMember(&member);
  EXPECT_TRUE(asset.InitAsset());
  EXPECT_EQ(member.name, "MervoWind");
  EXPECT_EQ(asset.Mode, 0);
  EXPECT_EQ(asset.Direction, 0);
  EXPECT_EQ(asset.Size, 100);

  // Integers are four bytes, low byte first. An empty name is a two-byte zero length, so the total
  // is 4 + 4 + 2 + 2 + 4 + 4 = 20.
  const std::vector<uint8_t> want = {1, 0, 0, 0, 0,   0, 0, 0,   // version 1, Mode 0
                                     0, 0, 0, 0,                 // two empty names
                                     0, 0, 0, 0, 100, 0, 0, 0};  // Direction 0, Size 100
  EXPECT_EQ(Written(asset), want);
  // The same writer runs against a stream that is asked only for a count, which must agree with
  // the bytes stored above.
  TDXCountingStream counting;
  asset.WriteSettings(counting);
  EXPECT_EQ(counting.Count(), 20u);
}

TEST(WindAsset, SettingsRoundTripInOrderAndAnyVersionReads) {
  TMervoWind stored;
  stored.Mode = 7;
  stored.CastMemberName = "abc";
  stored.CastLibName = "Lib";
  stored.Direction = -3;  // out of range values are kept as they are
  stored.Size = 250;
  std::vector<uint8_t> bytes = Written(stored);
  // Version, Mode, two names of 2 length bytes plus 3 characters each, Direction, Size: 26 bytes.
  // The names sit between Mode and Direction, so Mode ends at byte 8 and the first name starts
  // there.
  ASSERT_EQ(bytes.size(), 4 + 4 + 5 + 5 + 4 + 4u);
  EXPECT_EQ(bytes[8], 3);  // "abc": length 3, then the characters
  EXPECT_EQ(bytes[10], 'a');
  // Byte 0 is the low byte of the version. The reader must take 9 as readily as 1 and still find
  // the same layout.
  bytes[0] = 9;  // another format version

  TMervoWind read;
  TDXMemoryStream stream(bytes);
  EXPECT_TRUE(read.ReadSettings(stream));
  EXPECT_EQ(read.Mode, 7);
  EXPECT_EQ(read.CastMemberName, "abc");
  EXPECT_EQ(read.CastLibName, "Lib");
  EXPECT_EQ(read.Direction, -3);
  EXPECT_EQ(read.Size, 250);
  // The whole record has to be consumed, with nothing left over for a later reader to trip on.
  EXPECT_EQ(stream.Position(), bytes.size());
}

TEST(WindAsset, ShortStreamRaisesAndKeepsWhatWasRead) {
  TMervoWind stored;
  stored.Mode = 5;
  stored.Direction = 6;
  std::vector<uint8_t> bytes = Written(stored);
  // Both names are empty, so the full record is 20 bytes. The 14 left hold version, Mode and the
  // names (12 bytes) and half of Direction.
  bytes.resize(bytes.size() - 6);  // Direction cut short, Size missing

  TMervoWind read;
  // 42 is neither the default 100 nor the stored value, so it survives only if Size is never
  // assigned.
  read.Size = 42;
  TDXMemoryStream stream(bytes);
  try {
    read.ReadSettings(stream);
    // Reached only when ReadSettings returns normally.
    FAIL() << "no error";
  } catch (const EDXStreamError& e) {
    EXPECT_STREQ(e.what(), "Could not read from stream");
  }
  // A failed read is not rolled back: Mode came before the cut and keeps its new value, while Size
  // after it keeps the old one.
  EXPECT_EQ(read.Mode, 5);
  EXPECT_EQ(read.Size, 42);
}

TEST(WindAsset, FieldsByNameWithTheDialogsRangesAndCaptions) {
  TMervoWind asset;
  for (const char* name : {"Mode", "Direction", "Size"}) {
    EXPECT_TRUE(asset.SetIntField(name, 4)) << name;
    int32_t value = 0;
    EXPECT_TRUE(asset.GetIntField(name, value)) << name;
    EXPECT_EQ(value, 4) << name;
  }
  EXPECT_EQ(asset.Size, 4);
  EXPECT_TRUE(asset.SetStringField("CastLibName", "x"));
  std::string text;
  EXPECT_TRUE(asset.GetStringField("CastLibName", text));
  EXPECT_EQ(text, "x");
  // Access is typed: an integer setter refuses a string field and the reverse, and an unknown name
  // is refused too, each by returning false.
  EXPECT_FALSE(asset.SetIntField("CastLibName", 1));
  EXPECT_FALSE(asset.SetStringField("Mode", "1"));
  int32_t value;
  EXPECT_FALSE(asset.GetIntField("Deformation", value));

  const auto fields = TMervoWind::Fields();
  ASSERT_EQ(fields.size(), 5u);
  EXPECT_EQ(fields[0].Name, "Mode");
  EXPECT_EQ(fields[0].Max, 7);
  EXPECT_EQ(fields[0].Captions,
            (std::vector<std::string>{"Sand", "SideWind", "Push", "Black Hole", "Expand", "Loop",
                                      "Center", "Explosion"}));
  EXPECT_EQ(fields[1].Name, "Direction");
  EXPECT_EQ(fields[1].Captions[7], "Nord- West");
  EXPECT_EQ(fields[2].Name, "Size");
  EXPECT_EQ(fields[2].Min, 1);
  EXPECT_EQ(fields[2].Max, 100);
  // The two string fields come last here, although the stream stores the names right after Mode.
  // The two orders are independent.
  for (size_t i = 3; i < 5; ++i) EXPECT_EQ(fields[i].Type, TDXFieldType::String);
}

TEST(WindModule, RegistersAssetThenTransitionOnceUnderTheirIdentifiers) {
  RegisterWindModule();
  // The second call must leave the table as it is; the count of 2 below checks that.
  RegisterWindModule();
  const TDXClassEntry* asset = FindClass(kMervoWindClass);
  const TDXClassEntry* transition = FindClass(kMervoWindTransitionClass);
  ASSERT_TRUE(asset && transition);
  EXPECT_EQ(GUIDToString(asset->Identifier), "{35EAFA71-8C7C-46E2-8195-E6F8162EB1E2}");
  EXPECT_EQ(GUIDToString(transition->Identifier), "{66737141-71BE-4390-8D1F-7509A42AAF95}");
  // Both pointers lead into the same table, so this demands that the transition directly follows
  // its asset.
  EXPECT_EQ(transition, asset + 1);
  int entries = 0;
  for (const TDXClassEntry& e : ClassTable()) {
    entries += e.Class == &kMervoWindClass || e.Class == &kMervoWindTransitionClass;
  }
  EXPECT_EQ(entries, 2);

  TDXAssetInfo asset_info;
  kMervoWindClass.GetAssetInfo(kMervoWindClass, asset_info);
  EXPECT_EQ(asset_info.Symbol, "MervoWind");
  TDXTransitionInfo info;
  kMervoWindClass.GetTransitionInfo(info);
  EXPECT_EQ(info.TransitionClass, &kMervoWindTransitionClass);
  EXPECT_EQ(info.DefaultDuration, 2000);
  EXPECT_TRUE(info.CapsA && info.CapsB && !info.CapsC);

  std::unique_ptr<TDXObject> made_asset(kMervoWindClass.Create(nullptr));
  auto* wind = dynamic_cast<TMervoWind*>(made_asset.get());
  ASSERT_NE(wind, nullptr);
  // The transition refers to the asset made above. It is declared later and so destroyed first,
  // while that asset still exists.
  std::unique_ptr<TDXObject> made(info.TransitionClass->Create(wind));
  auto* renderer = dynamic_cast<TMervoWindTransition*>(made.get());
  ASSERT_NE(renderer, nullptr);
  EXPECT_EQ(renderer->Asset, wind);
}

TEST(WindTransition, ForeignAssetEndsTheRunWithAClearError) {
  TMervoCustom other;
  TMervoWindTransition transition(&other);
  const testhost::Picture picture(4, 4);
  // Construction accepts the wrong kind of asset; the mismatch shows up in the run, as text in
  // run.error.
  const auto run = testhost::RunTransition(transition, picture, picture, {0, 100}, 200);
  EXPECT_NE(run.error.find("Wind asset"), std::string::npos) << run.error;
}

}  // namespace
