// The clipping walk behind every canvas drawing call.
#pragma once

#include <algorithm>

#include "platform/graphics/bitmap.h"

// Clamping to the bitmap first lets callers pass rectangles that hang over its edges and index
// rows without further checks. With a clip, a row may yield several runs or none.
template <class F>
void TCanvas::ForEachDrawableSpan(int32_t left, int32_t top, int32_t right, int32_t bottom,
                                  F f) const {
  left = std::max(left, 0);
  top = std::max(top, 0);
  right = std::min(right, bitmap_.Width());
  bottom = std::min(bottom, bitmap_.Height());
  if (left >= right || top >= bottom) return;
  if (!has_clip_) {
    for (int32_t y = top; y < bottom; ++y) f(y, left, right);
    return;
  }
  const auto& spans = clip_.Spans();
  // The binary search relies on the clip's spans being ordered by row; it skips those above `top`,
  // and the loop ends at the first one at or below `bottom`.
  auto it = std::lower_bound(spans.begin(), spans.end(), top,
                             [](const TRegion::Span& s, int32_t y) { return s.y < y; });
  for (; it != spans.end() && it->y < bottom; ++it) {
    const int32_t x0 = std::max(it->x0, left), x1 = std::min(it->x1, right);
    if (x0 < x1) f(it->y, x0, x1);
  }
}
