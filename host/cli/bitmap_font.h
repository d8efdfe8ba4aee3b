// A small bitmap font (5 x 8 cells, printable ASCII) for the labels of contact sheets.
#pragma once

#include <string>

#include "host/lib/picture.h"

namespace host {

constexpr int32_t kGlyphWidth = 6;  // five columns and a gap
constexpr int32_t kGlyphHeight = 8;

// Draws `text` with its top-left corner at (x, y), each font pixel `scale` pixels square,
// clipped to the picture. Characters outside printable ASCII draw as '?'.
void DrawText(Picture& picture, int32_t x, int32_t y, const std::string& text, uint32_t color,
              int32_t scale);

inline int32_t TextWidth(const std::string& text, int32_t scale) {
  return int32_t(text.size()) * kGlyphWidth * scale;
}

}  // namespace host
