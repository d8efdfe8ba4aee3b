// The elapsed times of a transition's steps.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host {

// With `fps` frames a second: step k at k * 1000 div fps for k = 0, 1, ... while that is below
// `duration`, then one last step at exactly `duration` (so the last frame has progress 255).
std::vector<int32_t> StepTimesAtFps(int32_t duration, int32_t fps);

// How many frames a picture held for `duration` milliseconds takes at `fps`: the k with
// k * 1000 div fps below the duration.
int32_t FramesFor(int32_t duration, int32_t fps);

// A comma-separated list of non-negative whole milliseconds ("0,500,2000"); raises HostError
// naming the entry that is not one.
std::vector<int32_t> ParseElapsedList(const std::string& text);

}  // namespace host
