// Counts the program's allocations. A program that calls AllocationCount links the counting
// replacements of the global operator new and delete, so a test or benchmark can read how many
// allocations a stretch of code made.
#pragma once

#include <cstdint>

namespace testhost {

int64_t AllocationCount();

}  // namespace testhost
