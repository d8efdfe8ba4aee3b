// Counts the program's allocations. A program that calls AllocationCount links the counting
// replacements of the global operator new and delete, so a test or benchmark can read how many
// allocations a stretch of code made.
#pragma once

#include <cstdint>

#include "tests/support/test_host.h"

namespace testhost {

int64_t AllocationCount();

// Runs `transition` from `from` to `to` as the host does, with a duration of 255 so that the
// elapsed time is the progress: BeginTransition, the step that captures the new picture and one
// frame, which may warm up storage that later frames reuse (a canvas made on first use). Answers
// the allocations of the frames after that, at progress 1, 6, 11, ... 251 and 255.
int64_t FrameAllocations(TDXTransition& transition, const Picture& from, const Picture& to);

}  // namespace testhost
