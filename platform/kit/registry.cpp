/*
 * Builds the ordered list of typed key and value entries that describes one asset class.
 * RegistryEntries lets the class's callbacks fill two info records, then passes their fields
 * through small helpers that set the entry kind and the matching value member. Flags and
 * capability booleans are folded into bit masks on the way. A named icon is looked up in the
 * resource table, so that table has to be installed first; otherwise the icon drawn in code is
 * used.
 */
#include "platform/kit/registry.h"

#include <array>

#include "platform/dib/dib.h"
#include "platform/kit/resources.h"

namespace {

// The index is the flag's bit number. The step from 16 to 64 leaves out 32, which AssetCapsOfFlags
// sets whatever the flags are.
constexpr std::array<int32_t, 8> kAssetCapOfFlag = {2, 4, 8, 16, 64, 128, 256, 512};

TDXRegistryEntry Text(const char* key, std::string text) {
  TDXRegistryEntry e;
  e.Key = key;
  e.Kind = TDXRegistryEntry::TKind::String;
  e.Text = std::move(text);
  return e;
}

TDXRegistryEntry Integer(const char* key, int32_t value) {
  TDXRegistryEntry e;
  e.Key = key;
  e.Kind = TDXRegistryEntry::TKind::Integer;
  e.Value = value;
  return e;
}

TDXRegistryEntry Boolean(const char* key, bool value) {
  // Going through Integer stores the value as 0 or 1 in Value; only the kind differs afterwards.
  TDXRegistryEntry e = Integer(key, value ? 1 : 0);
  e.Kind = TDXRegistryEntry::TKind::Boolean;
  return e;
}

TDXRegistryEntry Bytes(const char* key, std::vector<uint8_t> bytes) {
  TDXRegistryEntry e;
  e.Key = key;
  e.Kind = TDXRegistryEntry::TKind::Bytes;
  e.Bytes = std::move(bytes);
  return e;
}

// The bytes of the bitmap resource an asset names as its icon, exactly as the library carries
// them; the kit's own icon when it names none.
std::vector<uint8_t> IconBytes(const std::string& icon_name) {
  if (icon_name.empty()) return KitIcon();
  const TResourceEntry* r = FindResource(icon_name);
  // This leaves RegistryEntries as well, so an unknown icon name yields no entries for the class
  // rather than a list without an icon.
  if (!r) throw EResNotFound("Resource " + icon_name + " not found");
  return std::vector<uint8_t>(r->Data, r->Data + r->Size);
}

}  // namespace

int32_t AssetCapsOfFlags(uint8_t flags) {
  int32_t caps = kAssetCapTransition;
  for (size_t n = 0; n < kAssetCapOfFlag.size(); ++n) {
    // Flags 0x81, for example, have bits 0 and 7 set and give 32 + 2 + 512 = 546.
    if (flags & (1u << n)) caps |= kAssetCapOfFlag[n];
  }
  return caps;
}

int32_t TransitionCapsOf(const TDXTransitionInfo& info) {
  // The bits do not follow the letters: A with B gives 5, A with C gives 3.
  return (info.CapsA ? 1 : 0) | (info.CapsB ? 4 : 0) | (info.CapsC ? 2 : 0);
}

std::vector<TDXRegistryEntry> RegistryEntries(const TDXClass& asset_class) {
  TDXAssetInfo asset{};
  TDXTransitionInfo transition{};
  // Either callback may be null. Its record then keeps its initial values and the list still gets
  // all its keys.
  if (asset_class.GetAssetInfo) asset_class.GetAssetInfo(asset_class, asset);
  if (asset_class.GetTransitionInfo) asset_class.GetTransitionInfo(transition);

  std::vector<TDXRegistryEntry> entries;
  entries.push_back(Text("symbolString", asset.Symbol));
  entries.push_back(Text("displayNameString", asset.DisplayName));
  entries.push_back(Text("displayCategoryString", asset.Category));
  entries.push_back(Integer("actorType", kActorTypeTransition));
  entries.push_back(Integer("assetCaps", AssetCapsOfFlags(asset.Flags)));
  entries.push_back(Integer("transitionCaps", TransitionCapsOf(transition)));
  entries.push_back(Integer("transitionDefaultChunkSize", transition.DefaultChunkSize));
  // A default area only means something to a transition that has capability A.
  entries.push_back(
      Integer("transitionDefaultArea", transition.CapsA && transition.DefaultArea ? 1 : 0));
  entries.push_back(Integer("transitionDefaultDuration", transition.DefaultDuration));
  entries.push_back(Bytes("colorIcon", IconBytes(asset.IconName)));
  entries.push_back(Boolean("safeForShockwave", true));
  return entries;
}

const std::vector<uint8_t>& KitIcon() {
  // A grey frame around a blue square: plain enough to draw in code, no resource needed.
  static const std::vector<uint8_t> icon = [] {
    std::array<uint32_t, 256> palette{};
    palette[0] = 0x00C0C0C0;  // light grey (colour values: red in the low byte)
    palette[1] = 0x00404040;  // dark grey
    palette[2] = 0x00FF0000;  // blue
    uint8_t indices[16 * 16];
    for (int y = 0; y < 16; ++y) {
      for (int x = 0; x < 16; ++x) {
        // The frame is one pixel thick and the square covers 4 to 11 both ways, so they cannot
        // overlap: (0, 5) gets index 1, (4, 4) index 2 and (2, 2) index 0.
        const bool frame = x == 0 || y == 0 || x == 15 || y == 15;
        const bool square = x >= 4 && x < 12 && y >= 4 && y < 12;
        indices[y * 16 + x] = frame ? 1 : square ? 2 : 0;
      }
    }
    return dib::EncodeBMPFile4(indices, 16, 16, palette, 16);
  }();
  // The bytes are built on the first call and shared by later ones, so the reference stays valid;
  // IconBytes hands out a copy.
  return icon;
}

const TDXClass& TDXRegister::Class() {
  // Built on first use, so it does not depend on the order in which other files' statics are
  // initialised.
  static const TDXClass cls{"TDXRegister",
                            TDXClassKind::Register,
                            [](TDXAsset*) -> TDXObject* { return new TDXRegister(); },
                            nullptr,
                            nullptr,
                            nullptr};
  return cls;
}
