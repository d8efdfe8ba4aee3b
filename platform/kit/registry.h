// The registry entries the registration class publishes for an asset class: what the host lists
// about a transition family (its symbol, names, capabilities, defaults and icon).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/kit/classes.h"

struct TDXRegistryEntry {
  enum class TKind { String, Integer, Boolean, Bytes };
  std::string Key;
  TKind Kind = TKind::Integer;
  std::string Text;            // String
  int32_t Value = 0;           // Integer, Boolean (0 or 1)
  std::vector<uint8_t> Bytes;  // Bytes
};

// The host's actor type of every transition asset.
inline constexpr int32_t kActorTypeTransition = 2;

// The published "assetCaps" of an asset's flag byte. Each flag has a capability bit of its own
// and every transition asset also carries kAssetCapTransition:
//
//   flag      0  1  2   3   4    5    6    7         transition asset: 32
//   bit       2  4  8  16  64  128  256  512
//
// so the flags {0, 3} of the effects publish 2 + 16 + 32 = 50.
inline constexpr int32_t kAssetCapTransition = 32;
int32_t AssetCapsOfFlags(uint8_t flags);

// "transitionCaps": capability A is 1, B is 4, C is 2.
int32_t TransitionCapsOf(const TDXTransitionInfo& info);

// The entries of an asset class, in the order they are published. The info records are
// cleared before the class fills them.
std::vector<TDXRegistryEntry> RegistryEntries(const TDXClass& asset_class);

// The icon published when an asset class names none: a 16 x 16, 16-colour BMP file.
const std::vector<uint8_t>& KitIcon();
