/*
 * Turns the text of a CSS timing function into a cubic curve and remaps elapsed times with it.
 * ParseEasing normalises the text, then tries "linear", the keyword table and the cubic-bezier
 * form in turn. EaseSteps makes each time a fraction of the duration, has Easing::At solve the
 * curve there and scales the answer back to a whole number. At relies on x1 and x2 lying in 0 to
 * 1, which the parser enforces; y1 and y2 are free, so At may answer outside that range.
 */
#include "host/lib/easing.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace host {
namespace {

struct Named {
  const char* name;
  double x1, y1, x2, y2;
};

// CSS's keywords.
constexpr Named kNamed[] = {
    {"ease", 0.25, 0.1, 0.25, 1.0},
    {"ease-in", 0.42, 0.0, 1.0, 1.0},
    {"ease-out", 0.0, 0.0, 0.58, 1.0},
    {"ease-in-out", 0.42, 0.0, 0.58, 1.0},
};

// One coordinate of the curve at parameter t, for control values a and b (ends 0 and 1).
double Bezier(double a, double b, double t) {
  const double u = 1 - t;
  return 3 * u * u * t * a + 3 * u * t * t * b + t * t * t;
}

// The derivative of Bezier in t, for Newton's step in At. It is 3a at t = 0, so it vanishes there
// when a is 0.
double BezierSlope(double a, double b, double t) {
  const double u = 1 - t;
  return 3 * u * u * a + 6 * u * t * (b - a) + 3 * t * t * (1 - b);
}

std::string Compact(const std::string& text) {
  std::string compact;
  // unsigned char, because isspace and tolower are undefined for negative values.
  for (unsigned char c : text) {
    if (!std::isspace(c)) compact += char(std::tolower(c));
  }
  return compact;
}

std::optional<double> Number(const std::string& text) {
  if (text.empty()) return std::nullopt;
  char* end = nullptr;
  const double value = std::strtod(text.c_str(), &end);
  // The number must use up the whole text, so "0.5x" is refused; isfinite refuses the "inf" and
  // "nan" that strtod accepts.
  if (end != text.c_str() + text.size() || !std::isfinite(value)) return std::nullopt;
  return value;
}

std::string Shortest(double value) {
  char text[32];
  std::snprintf(text, sizeof text, "%.10g", value);
  return text;
}

std::optional<Easing> CubicBezier(const std::string& compact) {
  const std::string prefix = "cubic-bezier(";
  // Empty text fails the prefix test first, so back() is not called on it.
  if (compact.rfind(prefix, 0) != 0 || compact.back() != ')') return std::nullopt;
  const std::string inside = compact.substr(prefix.size(), compact.size() - prefix.size() - 1);
  double values[4];
  size_t start = 0;
  for (int i = 0; i < 4; ++i) {
    const size_t comma = inside.find(',', start);
    // A comma must be missing at the fourth number and at no other: "1,0,1" fails at the third,
    // "1,0,1,0,5" at the fourth.
    if ((comma == std::string::npos) != (i == 3)) return std::nullopt;
    const std::optional<double> value = Number(inside.substr(start, comma - start));
    if (!value) return std::nullopt;
    values[i] = *value;
    start = comma + 1;
  }
  if (values[0] < 0 || values[0] > 1 || values[2] < 0 || values[2] > 1) return std::nullopt;
  Easing easing{values[0], values[1], values[2], values[3], false, {}};
  easing.text = "cubic-bezier(" + Shortest(values[0]) + "," + Shortest(values[1]) + "," +
                Shortest(values[2]) + "," + Shortest(values[3]) + ")";
  return easing;
}

}  // namespace

const char* const kEasingChoices =
    "linear, ease, ease-in, ease-out, ease-in-out or cubic-bezier(x1,y1,x2,y2) with x1 and x2 "
    "from 0 to 1";

double Easing::At(double x) const {
  if (linear || x <= 0 || x >= 1) return std::clamp(x, 0.0, 1.0);
  // x(t) rises with t (x1 and x2 lie in 0 .. 1): Newton's steps from t = x, and halving the
  // bracket where they stall, to well below a millisecond of any duration.
  double low = 0, high = 1, t = x;
  for (int i = 0; i < 64; ++i) {
    const double error = Bezier(x1, x2, t) - x;
    if (std::abs(error) < 1e-12) break;
    (error < 0 ? low : high) = t;
    const double slope = BezierSlope(x1, x2, t);
    // -1 lies outside the bracket, so a slope near zero makes the next line halve the bracket.
    const double next = slope > 1e-9 ? t - error / slope : -1;
    t = next > low && next < high ? next : (low + high) / 2;
  }
  return Bezier(y1, y2, t);
}

std::optional<Easing> ParseEasing(const std::string& text) {
  const std::string compact = Compact(text);
  if (compact == "linear") return Easing{};
  for (const Named& named : kNamed) {
    if (compact == named.name)
      return Easing{named.x1, named.y1, named.x2, named.y2, false, compact};
  }
  return CubicBezier(compact);
}

std::vector<int32_t> EaseSteps(const Easing& easing, const std::vector<int32_t>& elapsed,
                               int32_t duration) {
  if (easing.linear || duration <= 0) return elapsed;
  std::vector<int32_t> eased;
  // The result has one entry for each input time, in the same order.
  eased.reserve(elapsed.size());
  for (const int32_t at : elapsed) {
    if (at <= 0 || at >= duration) {
      eased.push_back(at);
      continue;
    }
    const double y = easing.At(double(at) / duration);
    // With a duration of 1000, y = 1.05 gives 1050, kept to 999, and y = -0.1 gives 0.
    eased.push_back(int32_t(std::clamp<double>(std::llround(y * duration), 0, duration - 1)));
  }
  return eased;
}

}  // namespace host
