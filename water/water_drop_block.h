// Where a drop image of "Circles" lands: its block on the stage, and the runs of the block's rows
// that lie outside the discs (the discs' pixels take the new picture in the same frame).
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "platform/graphics/region.h"

namespace water {

// Rows first_row .. end_row - 1 and columns first_col .. end_col - 1 of the stage.
struct DropBlock {
  int32_t first_col, end_col, first_row, end_row;
  bool Empty() const { return first_col >= end_col || first_row >= end_row; }
};

// The block of a drop image of size w x h with its top-left corner at (left, top), clipped to a
// stage of size width x height.
inline DropBlock BlockOnStage(int32_t left, int32_t top, int32_t w, int32_t h, int32_t width,
                              int32_t height) {
  return {std::max(left, 0), int32_t(std::min<int64_t>(int64_t(left) + w, width)), std::max(top, 0),
          int32_t(std::min<int64_t>(int64_t(top) + h, height))};
}

// Calls paint(row, from, to) for each run from .. to - 1 of a non-empty block's rows outside
// the spans (sorted by row, then column, and apart within a row).
template <class Paint>
void ForEachRunOutside(const std::vector<TRegion::Span>& spans, const DropBlock& b, Paint paint) {
  auto span = std::lower_bound(spans.begin(), spans.end(), b.first_row,
                               [](const TRegion::Span& s, int32_t row) { return s.y < row; });
  for (int32_t row = b.first_row; row < b.end_row; ++row) {
    int32_t col = b.first_col;
    for (; span != spans.end() && span->y == row; ++span) {
      // Paint up to each span, continue after it.
      const int32_t to = std::min(span->x0, b.end_col);
      if (to > col) paint(row, col, to);
      col = std::max(col, span->x1);
    }
    if (b.end_col > col) paint(row, col, b.end_col);
  }
}

// True when the spans cover every pixel of the block.
inline bool Covers(const std::vector<TRegion::Span>& spans, const DropBlock& b) {
  bool covered = true;
  ForEachRunOutside(spans, b, [&](int32_t, int32_t, int32_t) { covered = false; });
  return covered;
}

}  // namespace water
