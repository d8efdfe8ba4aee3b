// The mixer's own per-frame pixel work (clearing the fourth byte of the editor's two frames,
// setting it in the output) on a few threads of the mixer library: the plug-in's threads are
// its own, behind the protocol. Started once, idle between frames. Each pixel is written by one
// band only, so the bytes never depend on the thread count.
//
// Every call of a mixer holds SharedPlugin's lock, so the workers serve one call at a time.
#pragma once

#include <cstddef>
#include <type_traits>

namespace host::frei0r {

// The threads the work may use, the calling one included; at least 1.
void SetFrameThreads(int count);

using PixelBandBody = void (*)(void* context, size_t begin, size_t end);
void RunPixelBands(size_t count, PixelBandBody body, void* context);

// Runs body(begin, end) over bands of the pixel indices [0, count) on the workers and returns
// when every band is done. The body must not throw.
template <class Body>
void ForPixelBands(size_t count, Body&& body) {
  using B = std::remove_reference_t<Body>;
  RunPixelBands(
      count,
      [](void* context, size_t begin, size_t end) { (*static_cast<B*>(context))(begin, end); },
      const_cast<void*>(static_cast<const void*>(&body)));
}

}  // namespace host::frei0r
