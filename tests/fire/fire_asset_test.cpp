// The Fire asset: set-up, its settings stream byte by byte, the fields the host sets by name,
// what it tells the host, its registration, and the dialog round trip through EditSettings.
#include <gtest/gtest.h>

#include "fire/fire_module.h"
#include "fire/fire_transition.h"
#include "platform/forms/scripted_host.h"
#include "platform/kit/stream.h"
#include "tests/fire/fire_test_support.h"

namespace {

// Each field gets a value that differs from the others, so a swapped or skipped one shows up in
// the tests that stream this asset or edit it. Mode 5 is "Real Fire" and StartColor is not 0,
// which the dialog tests below rely on.
TMervoFire Sample() {
  TMervoFire a;
  a.Mode = 5;
  a.CastMemberName = "ab";
  a.CastLibName = "";
  a.Direction = 3;
  a.StartColor = RGB(255, 0, 0);
  a.EndColor = 0x123456;
  return a;
}

TEST(FireAsset, InitAssetNamesTheMemberAndChoosesCircle) {
  testhost::FakeMember member;
  TMervoFire asset;
  // Starts away from 0, so that the 0 expected below proves InitAsset wrote the mode.
  asset.Mode = 4;
  asset.SetMember(&member);
  EXPECT_TRUE(asset.InitAsset());
  EXPECT_EQ(member.name, "MervoFire");
  EXPECT_EQ(asset.Mode, 0);
  EXPECT_EQ(asset.StartColor, 0u);
  EXPECT_TRUE(TMervoFire().InitAsset());  // no member to name: still fine
}

TEST(FireAsset, StreamItemsInOrder) {
  TMervoFire asset = Sample();
  TDXMemoryStream out;
  ASSERT_TRUE(asset.WriteSettings(out));
  // Numbers are little-endian and take four bytes. A string is a two-byte length followed by its
  // characters, with no terminator, so an empty one is just two zero bytes. The total is 4 + 4 + 4
  // + 2 + 4 + 4 + 4 = 26 bytes.
  const std::vector<uint8_t> want = {
      1,    0,    0,    0,     // version
      5,    0,    0,    0,     // Mode
      2,    0,    'a',  'b',   // CastMemberName
      0,    0,                 // CastLibName
      3,    0,    0,    0,     // Direction
      0xFF, 0,    0,    0,     // StartColor, red in the low byte
      0x56, 0x34, 0x12, 0x00,  // EndColor
  };
  EXPECT_EQ(out.Bytes(), want);
  // The counting stream must report the same 26 bytes as the real write, so a size measured this
  // way fits the data.
  TDXCountingStream counting;
  asset.WriteSettings(counting);
  EXPECT_EQ(counting.Count(), want.size());
}

TEST(FireAsset, AWrittenStreamRestoresAllSixFields) {
  TMervoFire written = Sample();
  written.CastLibName = "Library";
  TDXMemoryStream stream;
  written.WriteSettings(stream);
  TDXMemoryStream in(stream.Bytes());
  TMervoFire read;
  ASSERT_TRUE(read.ReadSettings(in));
  EXPECT_EQ(read.Mode, written.Mode);
  EXPECT_EQ(read.CastMemberName, written.CastMemberName);
  EXPECT_EQ(read.CastLibName, written.CastLibName);
  EXPECT_EQ(read.Direction, written.Direction);
  EXPECT_EQ(read.StartColor, written.StartColor);
  EXPECT_EQ(read.EndColor, written.EndColor);
  // The reader must stop exactly at the end: a byte left over or read too many would mean the two
  // directions disagree on the layout.
  EXPECT_EQ(in.Position(), stream.Bytes().size());
}

TEST(FireAsset, AShortStreamFailsKeepingWhatWasRead) {
  TMervoFire written = Sample();
  TDXMemoryStream stream;
  written.WriteSettings(stream);
  std::vector<uint8_t> bytes = stream.Bytes();
  // 26 - 6 leaves 20 bytes. StartColor occupies bytes 18 to 21, so only its first two are there.
  bytes.resize(bytes.size() - 6);  // ends inside StartColor
  bytes[0] = 9;                    // any version reads alike
  TDXMemoryStream in(bytes);
  TMervoFire read;
  EXPECT_THROW(read.ReadSettings(in), EDXStreamError);
  EXPECT_EQ(read.Mode, 5);
  EXPECT_EQ(read.Direction, 3);
  // EndColor comes after the cut and keeps its initial 0. StartColor is not checked, because the
  // cut falls inside it.
  EXPECT_EQ(read.EndColor, 0u);
}

TEST(FireAsset, FieldsByName) {
  TMervoFire asset;
  EXPECT_TRUE(asset.SetIntField("StartColor", 0x00FF8000));
  EXPECT_TRUE(asset.SetIntField("EndColor", 7));
  EXPECT_TRUE(asset.SetIntField("Mode", 6));
  EXPECT_TRUE(asset.SetIntField("Direction", 2));
  EXPECT_TRUE(asset.SetStringField("CastMemberName", "drop"));
  EXPECT_TRUE(asset.SetStringField("CastLibName", "lib"));
  EXPECT_FALSE(asset.SetIntField("Size", 1));
  // Mode exists but is an integer, so the string setter must refuse it just as it refuses an
  // unknown name.
  EXPECT_FALSE(asset.SetStringField("Mode", "1"));
  EXPECT_EQ(asset.StartColor, 0x00FF8000u);
  int32_t v = 0;
  std::string text;
  EXPECT_TRUE(asset.GetIntField("EndColor", v));
  EXPECT_EQ(v, 7);
  EXPECT_TRUE(asset.GetIntField("Mode", v));
  EXPECT_EQ(v, 6);
  EXPECT_TRUE(asset.GetStringField("CastLibName", text));
  EXPECT_EQ(text, "lib");
  EXPECT_FALSE(asset.GetIntField("CastLibName", v));

  const std::vector<TDXFieldInfo> fields = TMervoFire::Fields();
  ASSERT_EQ(fields.size(), 6u);
  EXPECT_EQ(fields[0].Name, "Mode");
  // Max is the highest value, not the count: 0 to 6 gives seven captions, and the value is the
  // index of its caption.
  EXPECT_EQ(fields[0].Max, 6);
  EXPECT_EQ(fields[0].Captions,
            (std::vector<std::string>{"Circle", "BurningCenter", "Burning Center 2", "Burning Page",
                                      "Burning page 2", "Real Fire", "Rotation"}));
  EXPECT_EQ(fields[3].Name, "Direction");
  EXPECT_EQ(fields[3].Max, 3);
  EXPECT_EQ(fields[3].Captions, (std::vector<std::string>{"North", "East", "South", "West"}));
  EXPECT_EQ(fields[4].Name, "StartColor");
  EXPECT_EQ(fields[4].Type, TDXFieldType::Color);
  EXPECT_EQ(fields[5].Name, "EndColor");
  // Each described field must be readable through the getter for its type; colours and the other
  // non-string types go through GetIntField.
  for (const TDXFieldInfo& f : fields) {
    int32_t i = 0;
    std::string s;
    EXPECT_TRUE(f.Type == TDXFieldType::String ? asset.GetStringField(f.Name, s)
                                               : asset.GetIntField(f.Name, i))
        << f.Name;
  }
}

TEST(FireAsset, TransitionInfoAndRegistration) {
  TDXTransitionInfo info;
  TMervoFire::GetTransitionInfo(info);
  EXPECT_EQ(info.TransitionClass, &kMervoFireTransitionClass);
  EXPECT_EQ(info.DefaultDuration, 2000);
  EXPECT_TRUE(info.CapsA);
  EXPECT_TRUE(info.CapsB);
  EXPECT_FALSE(info.CapsC);
  TDXAssetInfo asset_info;
  kMervoFireClass.GetAssetInfo(kMervoFireClass, asset_info);
  EXPECT_EQ(asset_info.Symbol, "MervoFire");

  RegisterFireModule();
  RegisterFireModule();  // once only
  int entries = 0;
  for (const TDXClassEntry& e : ClassTable()) {
    // Each comparison adds 0 or 1, so a second registration that added entries would push the sum
    // above 2.
    entries += e.Class == &kMervoFireClass || e.Class == &kMervoFireTransitionClass;
  }
  EXPECT_EQ(entries, 2);
  EXPECT_EQ(GUIDToString(FindClass(kMervoFireClass)->Identifier),
            "{2E345882-2D18-474F-8D44-2DF401CA1170}");
  EXPECT_EQ(GUIDToString(FindClass(kMervoFireTransitionClass)->Identifier),
            "{BC948125-792E-4831-A91E-4B86F0536361}");
  // The asset's class creates a transition of the Fire class.
  TMervoFire asset;
  // The asset is declared first and so outlives the transition that was created with a pointer to
  // it.
  std::unique_ptr<TDXObject> made(info.TransitionClass->Create(&asset));
  EXPECT_NE(dynamic_cast<TMervoFireTransition*>(made.get()), nullptr);
}

class FireEditSettings : public ::testing::Test {
 protected:
  void SetUp() override { forms::SetCurrentFormHost(&host); }
  void TearDown() override {
    // The host is a member of the fixture, so the global pointer to it is cleared before the
    // fixture is destroyed.
    forms::SetCurrentFormHost(nullptr);
    forms::ProcessReleasedForms();
  }
  forms::TScriptedFormHost host;
};

TEST_F(FireEditSettings, OkCopiesTheDialogBack) {
  TMervoFire asset = Sample();
  // The order matters: the dialog opens on "Real Fire", where the direction list is disabled, and
  // only "Burning page 2" enables it for the next step. The colour needs no such step, because
  // Sample's non-zero StartColor opens the dialog with the custom colour box already checked.
  host.Set("RbBurningPage2", "true");
  host.Set("CbDir", "South");
  host.Set("SColor", "#102030");
  host.Ok();
  EXPECT_TRUE(asset.EditSettings());
  EXPECT_EQ(asset.Mode, 4);
  EXPECT_EQ(asset.Direction, 2);
  EXPECT_EQ(asset.CastMemberName, "ab");
  EXPECT_EQ(asset.StartColor, RGB(0x10, 0x20, 0x30));
  EXPECT_EQ(asset.EndColor, 0x123456u);
}

TEST_F(FireEditSettings, CancelChangesNothing) {
  TMervoFire asset = Sample();
  host.Set("RbRotation", "true");
  host.Cancel();
  EXPECT_FALSE(asset.EditSettings());
  EXPECT_EQ(asset.Mode, 5);
  EXPECT_EQ(asset.StartColor, RGB(255, 0, 0));
}

}  // namespace
