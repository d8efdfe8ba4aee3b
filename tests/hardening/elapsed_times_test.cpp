// Elapsed times as a host might give them: going backwards, repeating, jumping far past the end,
// negative; and durations of 0 or below. The driver turns any of them into some progress from
// 0 to 255, so every run must reach the end without an error.
#include <gtest/gtest.h>

#include <limits>

#include "tests/hardening/hardening_cases.h"

namespace hardening {
namespace {

constexpr int32_t kMin = std::numeric_limits<int32_t>::min();
constexpr int32_t kMax = std::numeric_limits<int32_t>::max();

struct Times {
  const char* name;
  std::vector<int32_t> elapsed;
  int32_t duration;
};

const Times kTimes[] = {
    {"Backwards", {0, 1000, 500, 1500, 100, 0, 2000}, 2000},
    {"Repeating", {0, 0, 700, 700, 700, 2000}, 2000},
    {"JumpPastTheEnd", {0, 100, 100000}, 2000},
    {"LastTimeMax", {0, 300, kMax}, 2000},
    {"Negative", {0, -500, kMin, 2000}, 2000},
    {"DurationZero", {0, 1000}, 0},
    {"DurationMinusOne", {0, 10}, -1},
    // Progress values of 126 and then 255: out of order and past 255 before the low 8 bits.
    {"DurationNegative", {-5000, -5000, -3000, -2000}, -2000},
    {"DurationMin", {kMin, 0}, kMin},
    {"DurationMax", {0, 1, kMax / 2, kMax}, kMax},
};

struct TimesCase {
  Case c;
  std::string name;
};

void PrintTo(const TimesCase& b, std::ostream* out) {
  *out << b.c;
}

std::vector<TimesCase> TimesCases() {
  const std::pair<int32_t, int32_t> sizes[] = {{7, 3}, {33, 33}};
  std::vector<TimesCase> cases;
  for (const Kind& kind : AllKinds()) {
    for (const Times& times : kTimes) {
      for (const auto& [w, h] : sizes) {
        Case c;
        c.kind = kind;
        c.width = w;
        c.height = h;
        c.elapsed = times.elapsed;
        c.duration = times.duration;
        cases.push_back({c, CaseName(c, times.name)});
      }
    }
  }
  return cases;
}

class ElapsedTimes : public ::testing::TestWithParam<TimesCase> {};

TEST_P(ElapsedTimes, RunToTheEnd) {
  RunAndCheck(GetParam().c);
}

INSTANTIATE_TEST_SUITE_P(EveryKind, ElapsedTimes, ::testing::ValuesIn(TimesCases()),
                         [](const auto& info) { return info.param.name; });

}  // namespace
}  // namespace hardening
