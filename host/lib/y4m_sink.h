// The colour conversion of the y4m writer: studio-range BT.601, as players expect of y4m.
// The sums fit 16 bits (unsigned for luma, signed for the colour differences).
#pragma once

#include <cstdint>

#include "host/lib/picture.h"

namespace host::y4m {

inline uint8_t Luma(uint32_t r, uint32_t g, uint32_t b) {
  const uint16_t sum = uint16_t(66 * r + 129 * g + 25 * b + 128);  // at most 56228
  return uint8_t((sum >> 8) + 16);
}
inline uint8_t BlueDifference(uint32_t r, uint32_t g, uint32_t b) {
  const int16_t sum = int16_t(-38 * int32_t(r) - 74 * int32_t(g) + 112 * int32_t(b) + 128);
  return uint8_t((sum >> 8) + 128);
}
inline uint8_t RedDifference(uint32_t r, uint32_t g, uint32_t b) {
  const int16_t sum = int16_t(112 * int32_t(r) - 94 * int32_t(g) - 18 * int32_t(b) + 128);
  return uint8_t((sum >> 8) + 128);
}

// One row of pixels into its three planes, as the three functions above give them; on x86-64
// sixteen pixels at a time in vector code.
void ConvertRow(const uint32_t* in, int32_t width, uint8_t* luma, uint8_t* blue, uint8_t* red);

}  // namespace host::y4m
