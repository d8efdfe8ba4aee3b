// The registry entries of an asset class, computed in-process.
#include "platform/kit/registry.h"

#include <gtest/gtest.h>

#include "framework/asset.h"
#include "platform/kit/resources.h"
#include "plugin/registration.h"

namespace {

// Checks how a class record turns into registry entries. The first two tests pin how flags and
// capabilities are packed into integers; the later ones build TDXClass records whose callbacks
// fill in the asset and transition info, and hand them to RegistryEntries. EntriesOf keeps the
// answer both by key and in the order of publication. Tests that look up an icon run
// MervoLibraryStartup first, because the icon is found in the resource table it installs.
TEST(AssetCaps, EachFlagHasItsOwnBitBesideTheTransitionBit) {
  struct Case {
    uint8_t flags;
    int32_t caps;
  };
  // Bit 0 becomes 2 and bit 3 becomes 16, but bit 4 becomes 64: the value 32 is skipped, being set
  // even for flags 0. So flags 9 give 32 + 2 + 16 = 50.
  const Case cases[] = {{0, 32},       {1u << 0, 34},  {1u << 3, 48},   {9, 50},
                        {1u << 4, 96}, {1u << 7, 544}, {0xFF, 32 | 990}};
  for (const Case& c : cases) EXPECT_EQ(AssetCapsOfFlags(c.flags), c.caps) << int(c.flags);
}

TEST(TransitionCaps, AIsOneBIsFourCIsTwo) {
  struct Case {
    bool a, b, c;
    int32_t caps;
  };
  const Case cases[] = {{false, false, false, 0}, {true, false, false, 1}, {false, true, false, 4},
                        {false, false, true, 2},  {true, true, false, 5},  {true, true, true, 7}};
  for (const Case& c : cases) {
    TDXTransitionInfo info{};
    info.CapsA = c.a, info.CapsB = c.b, info.CapsC = c.c;
    EXPECT_EQ(TransitionCapsOf(info), c.caps);
  }
}

// The map serves lookups by key; the vector keeps the published order, which a map sorted by key
// would lose.
struct TEntries {
  std::map<std::string, TDXRegistryEntry> byKey;
  std::vector<std::string> keys;
};

TEntries EntriesOf(const TDXClass& cls) {
  TEntries e;
  for (TDXRegistryEntry& entry : RegistryEntries(cls)) {
    e.keys.push_back(entry.Key);
    e.byKey[entry.Key] = std::move(entry);
  }
  return e;
}

void EffectTransitionInfo(TDXTransitionInfo& info) {
  // The family values go in first, so the 2000 below stands whatever they set.
  TMervoCustom::GetTransitionInfo(info);
  info.DefaultDuration = 2000;
}

TEST(RegistryEntries, AnEffectAssetPublishesTheFamilyEntries) {
  MervoLibraryStartup();  // the resource table
  const TDXClass water{"TMervoWater",
                       TDXClassKind::Asset,
                       nullptr,
                       &TMervoCustom::GetAssetInfo,
                       &EffectTransitionInfo,
                       nullptr};
  TEntries e = EntriesOf(water);
  const std::vector<std::string> order = {"symbolString",
                                          "displayNameString",
                                          "displayCategoryString",
                                          "actorType",
                                          "assetCaps",
                                          "transitionCaps",
                                          "transitionDefaultChunkSize",
                                          "transitionDefaultArea",
                                          "transitionDefaultDuration",
                                          "colorIcon",
                                          "safeForShockwave"};
  EXPECT_EQ(e.keys, order);
  // The leading T of the class name is dropped.
  EXPECT_EQ(e.byKey["symbolString"].Text, "MervoWater");
  EXPECT_EQ(e.byKey["displayNameString"].Text, "MervoWater");
  EXPECT_EQ(e.byKey["displayCategoryString"].Text, "MervoTransitions");
  EXPECT_EQ(e.byKey["actorType"].Value, 2);
  EXPECT_EQ(e.byKey["assetCaps"].Value, 50);
  EXPECT_EQ(e.byKey["transitionCaps"].Value, 5);
  EXPECT_EQ(e.byKey["transitionDefaultChunkSize"].Value, 0);
  // The 5 above includes capability A, so this 0 comes from the default area not being asked for.
  EXPECT_EQ(e.byKey["transitionDefaultArea"].Value, 0);
  EXPECT_EQ(e.byKey["transitionDefaultDuration"].Value, 2000);
  EXPECT_EQ(e.byKey["safeForShockwave"].Kind, TDXRegistryEntry::TKind::Boolean);
  EXPECT_EQ(e.byKey["safeForShockwave"].Value, 1);
  const TResourceEntry* icon = FindResource("MERVOBMP");
  // Stops the test here on a missing icon, before the next line reads through the pointer.
  ASSERT_NE(icon, nullptr);
  EXPECT_EQ(e.byKey["colorIcon"].Bytes, std::vector<uint8_t>(icon->Data, icon->Data + icon->Size));
}

void AreaWithoutCapsA(TDXTransitionInfo& info) {
  info.CapsB = true;
  info.DefaultArea = true;
}
void AreaWithCapsA(TDXTransitionInfo& info) {
  info.CapsA = true;
  info.DefaultArea = true;
}

// Both records ask for the default area; having B in place of A leaves the entry at 0.
TEST(RegistryEntries, TheDefaultAreaNeedsCapabilityA) {
  const TDXClass without{"TX", TDXClassKind::Asset, nullptr, nullptr, &AreaWithoutCapsA, nullptr};
  const TDXClass with{"TX", TDXClassKind::Asset, nullptr, nullptr, &AreaWithCapsA, nullptr};
  EXPECT_EQ(EntriesOf(without).byKey["transitionDefaultArea"].Value, 0);
  EXPECT_EQ(EntriesOf(with).byKey["transitionDefaultArea"].Value, 1);
}

void MissingIcon(const TDXClass&, TDXAssetInfo& info) {
  info.IconName = "NOSUCHICON";
}

TEST(RegistryEntries, AnIconThatIsNotInTheLibraryIsAnError) {
  // With the library's table installed, the lookup fails because of the name and not for want of a
  // table.
  MervoLibraryStartup();
  const TDXClass cls{"TX", TDXClassKind::Asset, nullptr, &MissingIcon, nullptr, nullptr};
  EXPECT_THROW(RegistryEntries(cls), EResNotFound);
}

}  // namespace
