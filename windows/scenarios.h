// The fixed scenarios that the Windows test host and its Linux twin both render, so that the
// checksums they print can be compared line by line.
//
// Every kind of every effect is run on a 64 x 48 stage for 2000 ms, stepped at elapsed times
// 0, 250, ..., 2000. The random generator's clock answers one fixed time of day, so both
// platforms draw the same numbers. Kinds whose look depends on a direction are run in every
// direction the asset publishes.
#pragma once

#include <cstdint>

namespace scenarios {

constexpr int32_t kStageWidth = 64;
constexpr int32_t kStageHeight = 48;
constexpr int32_t kDuration = 2000;
constexpr int32_t kElapsedStep = 250;

// 12:34:56.789, in milliseconds since midnight.
constexpr uint32_t kFixedClock = 45296789;

// The cast bitmap: member 1 of cast library 1, a 16 x 16 32-bit picture with alpha.
constexpr int32_t kCastLib = 1;
constexpr int32_t kCastMemberNumber = 1;
constexpr const char* kCastLibName = "Internal";
constexpr const char* kCastMemberName = "drop";
constexpr int32_t kCastSize = 16;

struct TScenarioKind {
  const char* Effect;   // the asset class's registered symbol
  int32_t Mode;         // the value of the asset's Mode field
  const char* Caption;  // the caption the asset publishes for that Mode
  bool EveryDirection;  // run once per published Direction caption
};

constexpr TScenarioKind kKinds[] = {
    {"MervoWater", 0, "Circles", false},      {"MervoWater", 1, "Rain", false},
    {"MervoWater", 2, "splash", false},       {"MervoWater", 3, "Little Rain", false},
    {"MervoWater", 4, "Reflect", false},      {"MervoWater", 5, "blur", false},
    {"MervoWater", 6, "Rain 2", false},       {"MervoFire", 0, "Circle", false},
    {"MervoFire", 1, "BurningCenter", false}, {"MervoFire", 2, "Burning Center 2", false},
    {"MervoFire", 3, "Burning Page", false},  {"MervoFire", 4, "Burning page 2", false},
    {"MervoFire", 5, "Real Fire", false},     {"MervoFire", 6, "Rotation", false},
    {"MervoWind", 0, "Sand", false},          {"MervoWind", 1, "SideWind", true},
    {"MervoWind", 2, "Push", true},           {"MervoWind", 3, "Black Hole", false},
    {"MervoWind", 4, "Expand", false},        {"MervoWind", 5, "Loop", false},
    {"MervoWind", 6, "Center", false},        {"MervoWind", 7, "Explosion", false},
    {"MervoEarth", 0, "BreakDown", false},    {"MervoEarth", 1, "Puzzle", false},
    {"MervoEarth", 2, "BreakBottom", false},  {"MervoEarth", 3, "Run Away", false},
    {"MervoEarth", 4, "Break", false},        {"MervoEarth", 5, "Step", true},
};

// The pictures, as 32-bit pixels (blue, green, red, fourth byte 0 as on a stage). Integer
// patterns only, so that the host side computes nothing a maths library could round.
inline uint32_t OldPicturePixel(int32_t x, int32_t y) {
  const uint32_t blue = uint32_t(x * 4) & 0xFF;
  const uint32_t green = uint32_t(y * 5) & 0xFF;
  const uint32_t red = uint32_t((x ^ y) * 8) & 0xFF;
  return blue | green << 8 | red << 16;
}

inline uint32_t NewPicturePixel(int32_t x, int32_t y) {
  const uint32_t blue = uint32_t(255 - x * 3) & 0xFF;
  const uint32_t green = uint32_t((x + y) * 3) & 0xFF;
  const uint32_t red = ((x / 8 + y / 8) & 1) ? 200 : 40;
  return blue | green << 8 | red << 16;
}

// The cast picture: a colour ramp under a round alpha mask that fades from opaque at the centre
// to transparent at the rim. (x, y) counts from the top-left corner.
inline uint32_t CastPixel(int32_t x, int32_t y) {
  const int32_t dx = 2 * x + 1 - kCastSize;  // doubled distances from the centre
  const int32_t dy = 2 * y + 1 - kCastSize;
  const int32_t rim = kCastSize * kCastSize;  // the doubled radius, squared
  const int32_t d2 = dx * dx + dy * dy;
  const uint32_t alpha = d2 >= rim ? 0 : uint32_t(255 - d2 * 255 / rim);
  const uint32_t blue = uint32_t(x * 16) & 0xFF;
  const uint32_t green = uint32_t(y * 16) & 0xFF;
  const uint32_t red = uint32_t(255 - x * 8) & 0xFF;
  return blue | green << 8 | red << 16 | alpha << 24;
}

}  // namespace scenarios
