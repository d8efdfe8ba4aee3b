// How the Water frames share their rows among the engine's threads: the destination is cut into
// bands of rows, and every band applies every stamp of the frame, in order, clipped to its own
// rows. A pixel then sees the same stamps in the same order whoever paints it.
#pragma once

#include <algorithm>
#include <cstdint>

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

}  // namespace water
