// Writes the text colour into the pixels a glyph covers, on 8-, 24- and 32-bit bitmaps alike:
// the colour itself, or on an 8-bit bitmap the index of the nearest palette entry (the highest
// index among equally near ones). Both text back-ends use it, so they colour text the same way.
#pragma once

#include <algorithm>
#include <cstdint>

#include "platform/graphics/bitmap.h"

class TTextPixelWriter {
 public:
  TTextPixelWriter(TBitmap& bitmap, TColor color) : bitmap_(bitmap) {
    color &= 0xFFFFFF;
    pixel_ = ColorToPixel(color);
    if (bitmap.PixelFormat() == TPixelFormat::pf8bit)
      index_ = NearestIndex(bitmap.Palette(), color);
  }

  // Pixels x0 .. x1 - 1 of row y, all inside the bitmap.
  void Span(int32_t y, int32_t x0, int32_t x1) {
    uint8_t* row = bitmap_.ScanLine(y);
    switch (bitmap_.PixelFormat()) {
      case TPixelFormat::pf8bit:
        std::fill(row + x0, row + x1, index_);
        break;
      case TPixelFormat::pf24bit:
        for (int32_t x = x0; x < x1; ++x) {
          row[3 * x] = uint8_t(pixel_);
          row[3 * x + 1] = uint8_t(pixel_ >> 8);
          row[3 * x + 2] = uint8_t(pixel_ >> 16);
        }
        break;
      case TPixelFormat::pf32bit:
        std::fill(bitmap_.Row32(y) + x0, bitmap_.Row32(y) + x1, pixel_);
        break;
    }
  }
  void Put(int32_t x, int32_t y) { Span(y, x, x + 1); }

 private:
  static uint8_t NearestIndex(const TPalette& palette, TColor color) {
    uint32_t best = 0, best_distance = UINT32_MAX;
    for (uint32_t i = 0; i < 256; ++i) {
      const int32_t dr = int32_t(GetRValue(palette[i])) - int32_t(GetRValue(color));
      const int32_t dg = int32_t(GetGValue(palette[i])) - int32_t(GetGValue(color));
      const int32_t db = int32_t(GetBValue(palette[i])) - int32_t(GetBValue(color));
      const uint32_t distance = uint32_t(dr * dr + dg * dg + db * db);
      if (distance <= best_distance) {  // "<=": the highest of equally near entries
        best = i;
        best_distance = distance;
      }
    }
    return uint8_t(best);
  }

  TBitmap& bitmap_;
  uint32_t pixel_ = 0;
  uint8_t index_ = 0;
};
