// How the Water frames share their rows among the engine's threads: the destination is cut into
// bands of rows, and every band applies every stamp of the frame, in order, clipped to its own
// rows. A pixel then sees the same stamps in the same order whoever paints it.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/rtl/parallel.h"
#include "water/water_drop_block.h"

namespace water {

// Enough rows that a band outweighs waking a thread.
constexpr int32_t kRowsPerBand = 16;

// The rows begin .. end - 1 of a block.
inline DropBlock RowsOfBlock(DropBlock b, int32_t begin, int32_t end) {
  b.first_row = std::max(b.first_row, begin);
  b.end_row = std::min(b.end_row, end);
  return b;
}

// Lets go of the stamps that `gone` picks, keeping the others in order. `gone` looks at each
// stamp on its own, on the engine's threads; `flags` is its scratch, one byte per stamp.
template <class Stamp, class Gone>
void LetGoOf(std::vector<Stamp>& stamps, std::vector<uint8_t>& flags, Gone gone) {
  flags.resize(stamps.size());
  rtl::ParallelFor(int32_t(stamps.size()), 64, [&](int32_t begin, int32_t end) {
    for (int32_t i = begin; i < end; ++i) flags[size_t(i)] = gone(stamps[size_t(i)]);
  });
  size_t kept = 0;
  for (size_t i = 0; i < stamps.size(); ++i) {
    if (!flags[i]) stamps[kept++] = stamps[i];
  }
  stamps.resize(kept);
}

}  // namespace water
