/*
 * Works out when a transition's steps fall, counts the frames a duration covers, and reads a list
 * of times from text. StepTimesAtFps and FramesFor must agree on which frames start before the
 * duration: the first returns one entry more than the second counts, the closing step.
 */
#include "host/lib/frame_times.h"

#include <charconv>

#include "host/lib/host_error.h"

namespace host {

std::vector<int32_t> StepTimesAtFps(int32_t duration, FrameRate fps) {
  std::vector<int32_t> times;
  for (int64_t k = 0;; ++k) {
    const int64_t elapsed = fps.MsOfFrame(k);
    // At 30 frames a second, 100 ms gives 0, 33 and 66; frame 3 starts at 100 and stops the loop,
    // and the closing step adds 100 once.
    if (elapsed >= duration) break;
    times.push_back(int32_t(elapsed));
  }
  times.push_back(duration);
  return times;
}

int32_t FramesFor(int32_t duration, FrameRate fps) {
  if (duration <= 0) return 0;
  // The smallest k with k * 1000 * den div num >= duration, i.e. k * 1000 * den >= duration *
  // num.
  const int64_t scale = int64_t(1000) * fps.den;
  // Division rounded up, in 64 bits to avoid overflow: (100 * 30 + 999) / 1000 = 3 frames.
  return int32_t((int64_t(duration) * fps.num + scale - 1) / scale);
}

std::vector<int32_t> ParseElapsedList(const std::string& text) {
  std::vector<int32_t> times;
  size_t start = 0;
  while (true) {
    const size_t comma = text.find(',', start);
    const std::string item =
        text.substr(start, comma == std::string::npos ? std::string::npos : comma - start);
    int32_t value = -1;
    const auto [end, error] = std::from_chars(item.data(), item.data() + item.size(), value);
    // Empty entries, as in "0,,5" or after a trailing comma, are refused, and so is an empty list.
    if (item.empty() || error != std::errc() || end != item.data() + item.size() || value < 0) {
      throw HostError("--elapsed: \"" + item + "\" (entry " + std::to_string(times.size() + 1) +
                      ") is not a whole number of milliseconds from 0 to 2147483647");
    }
    times.push_back(value);
    if (comma == std::string::npos) break;
    start = comma + 1;
  }
  return times;
}

}  // namespace host
