// The crack of the Earth "Step" kind: a jagged polyline across the image, chosen by direction,
// the corners that close the two halves on either side of it, and how far the halves have slid
// apart.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "platform/graphics/types.h"

inline constexpr size_t kCrackPoints = 20;
using TCrack = std::array<TPoint, kCrackPoints>;
// A and B close the first half (the crack, then A, then B), C and D the second.
using TCrackCorners = std::array<TPoint, 4>;

// The directions, as the dialog names them: 0 "Left-down", 1 "Up", 2 "Right-Up", 3 "Down".
inline constexpr int32_t kCrackDirections = 4;
inline bool IsCrackDirection(int32_t direction) {
  return direction >= 0 && direction < kCrackDirections;
}

// Builds the crack for an image of width x height: 20 points from the left edge to the right
// (from the top edge to the bottom for "Down"), each jittered across the crack by
// Random(width div 10) - Random(width div 10), the plus drawn first, and clamped to the image.
// "Left-down" pins both ends to the image's corners, "Right-Up" only its last point. False, with
// nothing built, for a direction outside 0 .. 3.
bool BuildCrack(int32_t direction, int32_t width, int32_t height, TCrack& crack,
                TCrackCorners& corners);

// How far the first half has moved at t (0 .. 128) of the second phase; the second half moves
// the opposite way. At t = 127 a moving half has travelled half the image along each axis of
// its direction. False for a direction outside 0 .. 3.
bool CrackDisplacement(int32_t direction, int32_t width, int32_t height, int32_t t, TPoint& d);
