// The elapsed times of a transition's steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/frame_rate.h"

namespace host {

// At `fps`: step k at the start of frame k in whole ms (k * 1000 div fps at whole rates) for
// k = 0, 1, ... while that is below `duration`, then one last step at exactly `duration` (so the
// last frame has progress 255).
std::vector<int32_t> StepTimesAtFps(int32_t duration, FrameRate fps);

// How many frames a picture held for `duration` milliseconds takes at `fps`: the k with
// frames starting before the duration.
int32_t FramesFor(int32_t duration, FrameRate fps);

// A comma-separated list of non-negative whole milliseconds ("0,500,2000"); raises HostError
// naming the entry that is not one.
std::vector<int32_t> ParseElapsedList(const std::string& text);

}  // namespace host
