// A video's frame rate as a fraction, so that NTSC's 30000/1001 is kept exactly: frame k starts
// at k * den / num seconds. Whole rates convert implicitly (30 is 30/1).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace host {

struct FrameRate {
  FrameRate() = default;
  FrameRate(int32_t frames_a_second) : num(frames_a_second) {}  // NOLINT: 30 reads as 30/1
  FrameRate(int32_t numerator, int32_t denominator) : num(numerator), den(denominator) {}

  int32_t num = 30;
  int32_t den = 1;

  // Where frame k starts, in whole milliseconds (rounded down).
  int64_t MsOfFrame(int64_t k) const { return k * 1000 * den / num; }
  double PerSecond() const { return double(num) / den; }
  // "30" or "30000/1001", as ffmpeg, y4m and the movie file take it.
  std::string Text() const;
  bool operator==(const FrameRate& other) const {
    return int64_t(num) * other.den == int64_t(other.num) * den;
  }
};

// "25", "30000/1001", "12.5" or "29.97": a decimal that NTSC's N * 1000/1001 gives to its own
// digits is that rate (29.97 and 23.976 are 30000/1001 and 24000/1001); other decimals are
// exact (12.5 is 25/2). The rate must lie above 0 and at most 1000; nullopt otherwise.
std::optional<FrameRate> ParseFrameRate(const std::string& text);

}  // namespace host
