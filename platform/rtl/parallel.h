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

using BandBody = void (*)(void* context, int32_t begin, int32_t end);
void RunBands(int32_t count, int32_t min_band, BandBody body, void* context);

// Runs body(begin, end) over bands of [0, count), each at least `min_band` long, spread over the
// threads, and returns when every band is done. A call from inside a band runs on its thread.
template <class Body>
void ParallelFor(int32_t count, int32_t min_band, Body&& body) {
  using B = std::remove_reference_t<Body>;
  RunBands(
      count, min_band,
      [](void* context, int32_t begin, int32_t end) { (*static_cast<B*>(context))(begin, end); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace rtl
