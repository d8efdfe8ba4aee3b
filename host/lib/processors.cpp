/*
 * Counts the processors in the affinity mask, else asks the standard library, which may answer 0
 * for unknown.
 */
#include "host/lib/processors.h"

#include <sched.h>

#include <algorithm>
#include <thread>

namespace host {

int UsableProcessors() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof set, &set) == 0 && CPU_COUNT(&set) > 0) return CPU_COUNT(&set);
  return int(std::max(1u, std::thread::hardware_concurrency()));
}

}  // namespace host
