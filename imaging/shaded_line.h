// A straight line drawn as an embossed groove: a band of pixels laid across the line whose
// colours run from a darkened to a brightened variant of the pen colour, with the two outermost
// pixels of the band blended into the picture by the line's sub-pixel position.
#pragma once

#include <cstdint>

class TBitmap;

// Draws from (x1, y1) to (x2, y2), both ends included, into a 32-bit bitmap. The pen of the
// bitmap's canvas gives the colour (a colour value, red low, used as it stands), the width (the
// band is 2 * (width div 2) + 1 pixels thick, 3 for width 1, 1 for width 0) and the style (any
// style but solid draws dashes). `brightness` and `contrast` are the adjustments reached at the
// two edges of the band, with opposite signs on the two sides.
//
// Pixels are read only with bmp::GetPixel and written only with bmp::SetPixel, so whatever lies
// outside the bitmap is skipped on writing and reads as 0: that is the whole clipping.
void DrawShadedLine(TBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                    int32_t brightness, int32_t contrast);

// The same line, drawn only on rows top .. bottom - 1: each of those rows gets exactly what
// DrawShadedLine gives it, and no other row is read or written. Bands of rows can so draw one
// line, or a run of lines in order, at the same time.
void DrawShadedLineInRows(TBitmap& bitmap, int32_t x1, int32_t y1, int32_t x2, int32_t y2,
                          int32_t brightness, int32_t contrast, int32_t top, int32_t bottom);
