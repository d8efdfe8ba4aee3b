// The engine's threads for the pixel work of one step: a small pool of our own, started once and
// idle between frames. Work is cut into bands of rows (or of any index range); each band's work
// must not depend on how the range is cut, so a frame's bytes are the same for any thread count.
// Random draws never happen inside a band: they stay in their order on the calling thread.
#pragma once

#include <cstdint>
#include <type_traits>

namespace rtl {

// The threads the pixel work may use, the calling thread included; at least 1. A count above 1
// starts the helper threads the first time; 1 ends them (a host does so before it unloads the
// library).
void SetThreadCount(int32_t count);
int32_t ThreadCount();
// The processors this process may run on (its affinity where the system tells it); at least 1.
int32_t UsableProcessors();

// The thread running the calling code: 0 for a thread outside the pool's helpers, 1 to
// ThreadCount() - 1 for a helper. Lets a band pick scratch of its thread's own.
int32_t ThisThreadIndex();

using BandBody = void (*)(void* context, int32_t begin, int32_t end);
void RunBands(int32_t count, int32_t min_band, int32_t bands_per_thread, BandBody body,
              void* context);

// As ParallelFor, cut into up to `bands_per_thread` bands a thread, each taken by the next free
// thread: for work whose cost differs from band to band, and for a busy machine, where one late
// thread would otherwise hold the whole job up. A thread may run several bands.
template <class Body>
void ParallelForShared(int32_t count, int32_t min_band, int32_t bands_per_thread, Body&& body) {
  using B = std::remove_reference_t<Body>;
  RunBands(
      count, min_band, bands_per_thread,
      [](void* context, int32_t begin, int32_t end) { (*static_cast<B*>(context))(begin, end); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

// Runs body(begin, end) over bands of [0, count), each at least `min_band` long, spread over the
// threads, and returns when every band is done. A call from inside a band runs on its thread.
template <class Body>
void ParallelFor(int32_t count, int32_t min_band, Body&& body) {
  ParallelForShared(count, min_band, 1, body);
}

}  // namespace rtl
