/*
 * Estimates what an image of a given size costs and refuses it with a readable error when that
 * exceeds the tightest of the system's and the process's own limits.
 */
#include "host/lib/memory_budget.h"

#include <sys/resource.h>

#include <algorithm>
#include <fstream>
#include <limits>
#include <sstream>

#include "host/lib/host_error.h"

namespace host {
namespace {

int64_t MemAvailable() {
  std::ifstream meminfo("/proc/meminfo");
  std::string key;
  int64_t kilobytes = 0;
  std::string unit;
  while (meminfo >> key >> kilobytes >> unit) {
    if (key == "MemAvailable:") return kilobytes * 1024;
  }
  // The largest value stands for "no limit known", so the minimum in AvailableMemory passes over
  // it.
  return std::numeric_limits<int64_t>::max();
}

int64_t Limit(int resource) {
  rlimit limit{};
  if (getrlimit(resource, &limit) != 0 || limit.rlim_cur == RLIM_INFINITY) {
    return std::numeric_limits<int64_t>::max();
  }
  return int64_t(std::min<rlim_t>(limit.rlim_cur, rlim_t(std::numeric_limits<int64_t>::max())));
}

// Rounds up, so 1 byte counts as 1 MB.
int64_t Megabytes(int64_t bytes) {
  return (bytes + (1 << 20) - 1) >> 20;
}

}  // namespace

int64_t AvailableMemory() {
  return std::min({MemAvailable(), Limit(RLIMIT_AS), Limit(RLIMIT_DATA)});
}

// The reserve is added to every request: 1920 x 1080 at 32 bytes is 66355200 + 67108864 bytes,
// reported as 128 MB.
void CheckFits(const std::string& what, int64_t width, int64_t height, int64_t bytes_per_pixel) {
  const int64_t available = AvailableMemory();
  const int64_t needed = width * height * bytes_per_pixel + kReserveBytes;
  if (needed <= available) return;
  std::ostringstream message;
  message << what << " of " << width << " x " << height << " pixels needs about "
          << Megabytes(needed) << " MB, more than the "
          << Megabytes(std::max<int64_t>(available, 0)) << " MB this process can have";
  throw HostError(message.str());
}

}  // namespace host
