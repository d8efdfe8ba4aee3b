/*
 * Keeps the generator's seed and the installed clock in plain globals, so a draw, a reseed or a
 * clock change by one caller affects what every later caller gets.
 */
#include "platform/rtl/random.h"

#include <chrono>

namespace rtl {
namespace {

uint32_t g_seed = 0;
TimeOfDayClock g_clock = nullptr;
void* g_clock_context = nullptr;

uint32_t SystemTimeOfDay() {
  using namespace std::chrono;
  const auto now = duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
  return static_cast<uint32_t>(now % 86400000);
}

}  // namespace

void SetTimeOfDayClock(TimeOfDayClock clock, void* context) {
  g_clock = clock;
  g_clock_context = context;
}

uint32_t TimeOfDayMilliseconds() {
  return g_clock ? g_clock(g_clock_context) : SystemTimeOfDay();
}

void Randomize() {
  RandomizeAt(TimeOfDayMilliseconds());
}

void RandomizeAt(uint32_t time_of_day) {
  g_seed = time_of_day % 86400000u;
}

uint32_t RandSeed() {
  return g_seed;
}
void SetRandSeed(uint32_t seed) {
  g_seed = seed;
}

int32_t Random(int32_t n) {
  g_seed = g_seed * 134775813u + 1u;
  // A range of 0 or less answers 0; the seed has advanced all the same.
  if (n <= 0) return 0;
  // Widened to 64 bits, since a 32-bit product would lose the upper half that is the answer. From
  // seed 0, the second Random(100) has seed 134775814 and gives 3.
  return static_cast<int32_t>((static_cast<uint64_t>(g_seed) * static_cast<uint32_t>(n)) >> 32);
}

}  // namespace rtl
