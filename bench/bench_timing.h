// What the benchmarks time with: the CPU time of the calling thread, so that other work on the
// same core does not count, and the median of a run's samples.
#pragma once

#include <algorithm>
#include <ctime>
#include <vector>

namespace bench {

// The time this thread has run, in milliseconds.
inline double ThreadMilliseconds() {
  timespec t{};
  clock_gettime(CLOCK_THREAD_CPUTIME_ID, &t);
  return double(t.tv_sec) * 1e3 + double(t.tv_nsec) / 1e6;
}

// 0 for no samples.
inline double Median(std::vector<double> values) {
  if (values.empty()) return 0;
  std::sort(values.begin(), values.end());
  return values[values.size() / 2];
}

}  // namespace bench
