// The process-wide pseudo-random generator and the time-of-day clock it is seeded from.
//
// One 32-bit seed for the whole process. Every draw first advances the seed as
// seed * 134775813 + 1 (mod 2^32); Random(n) is then the upper 32 bits of seed * n, so it lies in
// 0 .. n - 1 and is 0 for n <= 0. Seeding sets the seed to the milliseconds since midnight read
// from the installed clock; the host may install a fixed clock so that runs repeat exactly.
#pragma once

#include <cstdint>

namespace rtl {

// Milliseconds since midnight (UTC), 0 .. 86399999.
using TimeOfDayClock = uint32_t (*)(void* context);

// Installs the clock that Randomize reads; nullptr restores the system clock.
void SetTimeOfDayClock(TimeOfDayClock clock, void* context);
uint32_t TimeOfDayMilliseconds();

// seed := ((hour * 60 + minute) * 60 + second) * 1000 + millisecond of the clock.
void Randomize();
// The same seeding for a clock that reads `time_of_day` milliseconds after midnight (taken
// modulo a day).
void RandomizeAt(uint32_t time_of_day);

uint32_t RandSeed();
void SetRandSeed(uint32_t seed);

// A uniform integer in 0 .. n - 1; 0 when n <= 0 (the draw still advances the seed).
int32_t Random(int32_t n);

}  // namespace rtl
