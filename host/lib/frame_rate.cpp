/*
 * Turns text into a reduced fraction of frames a second, and back. ParseFrameRate picks the
 * notation by its punctuation, looking for a slash before a point, and each notation ends in
 * Reduced, which lowers the terms and applies the limits. Malformed text gives nullopt, not an
 * exception.
 */
#include "host/lib/frame_rate.h"

#include <charconv>
#include <cmath>
#include <numeric>

namespace host {
namespace {

constexpr int64_t kMostTerms = 1000000;  // numerator and denominator

// The whole text must be the number: spaces, a plus sign, trailing characters and overflow give
// nullopt. A minus sign is accepted, so callers must check the range.
std::optional<int64_t> Whole(const std::string& text) {
  int64_t value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (text.empty() || error != std::errc() || end != text.data() + text.size()) return std::nullopt;
  return value;
}

std::optional<FrameRate> Reduced(int64_t num, int64_t den) {
  if (num <= 0 || den <= 0) return std::nullopt;
  const int64_t common = std::gcd(num, den);
  num /= common;
  den /= common;
  // Checked after reducing, so 50000000/2000000 passes as 25/1. Testing den first keeps 1000 * den
  // small, and both terms then fit in 32 bits.
  if (num > kMostTerms || den > kMostTerms || num > 1000 * den) return std::nullopt;
  return FrameRate(int32_t(num), int32_t(den));
}

// "29.97": digits, a point and digits; NTSC's rate where it prints as the text does.
std::optional<FrameRate> FromDecimal(const std::string& text, size_t point) {
  const std::string whole = text.substr(0, point), fraction = text.substr(point + 1);
  // Whole would accept the "-5" of "12.-5", so signs are refused here. Six digits at most keep the
  // scale within kMostTerms.
  if (fraction.empty() || fraction.size() > 6 || fraction[0] == '+' || fraction[0] == '-') {
    return std::nullopt;
  }
  const std::optional<int64_t> w = Whole(whole.empty() ? "0" : whole);
  const std::optional<int64_t> f = Whole(fraction);
  if (!w || !f || *w < 0 || *w > 1000) return std::nullopt;
  int64_t scale = 1;
  for (size_t i = 0; i < fraction.size(); ++i) scale *= 10;
  const int64_t scaled = *w * scale + *f;
  // For "29.97", 2997 * 1.001 / 100 rounds to 30, and 30000/1001 gives 2997 again, so it matches.
  // "29.98" also finds 30 but not its own digits, and becomes 1499/50.
  const int64_t ntsc = std::llround(double(scaled) * 1.001 / double(scale));
  // Without the test of *f, "30.0" would match too, as 29.97 rounds to 30.0 at one digit.
  if (*f != 0 && ntsc > 0 &&
      std::llround(double(ntsc) * 1000.0 / 1001.0 * double(scale)) == scaled) {
    return Reduced(ntsc * 1000, 1001);
  }
  return Reduced(scaled, scale);
}

}  // namespace

std::string FrameRate::Text() const {
  return den == 1 ? std::to_string(num) : std::to_string(num) + "/" + std::to_string(den);
}

std::optional<FrameRate> ParseFrameRate(const std::string& text) {
  const size_t slash = text.find('/');
  if (slash != std::string::npos) {
    const std::optional<int64_t> num = Whole(text.substr(0, slash));
    const std::optional<int64_t> den = Whole(text.substr(slash + 1));
    if (!num || !den) return std::nullopt;
    return Reduced(*num, *den);
  }
  const size_t point = text.find('.');
  if (point != std::string::npos) return FromDecimal(text, point);
  const std::optional<int64_t> whole = Whole(text);
  return whole ? Reduced(*whole, 1) : std::nullopt;
}

}  // namespace host
