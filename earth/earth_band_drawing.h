// The drawing the Earth kinds do, restricted to one band of rows (see earth_bands.h). Each call
// gives, on the band's rows, exactly the bytes the canvas call named with it gives there, and
// touches no other row, so the bands of one frame can be drawn at the same time.
#pragma once

#include <cstddef>
#include <cstdint>

#include "platform/graphics/region.h"
#include "platform/graphics/types.h"

class TBitmap;

// TCanvas::Draw(0, 0, source) on rows.top .. rows.bottom - 1: all four bytes of every pixel.
void CopyBandRows(TBitmap& dest, const TBitmap& source, const TRect& rows);

// TCanvas::Draw(offset.x, offset.y, source) with `clip` selected; `clip` holds only the band's
// rows.
void DrawClipped(TBitmap& dest, const TBitmap& source, TPoint offset, const TRegion& clip);

// TCanvas::CopyRect(dest_rect, source, src_rect) with `clip` selected: the rectangle scaled by
// nearest pixel; `clip` holds only the band's rows. `columns` is scratch of one entry per column
// of dest.
void CopyRectClipped(TBitmap& dest, const TRect& dest_rect, const TBitmap& source,
                     const TRect& src_rect, const TRegion& clip, int32_t* columns);

// TCanvas::Polygon with a clear brush and a solid pen one pixel wide: the Bresenham line of every
// edge, both ends included, in `pixel` (a pixel value, not a colour), on the band's rows.
void OutlineInBand(TBitmap& dest, const TPoint* points, size_t count, uint32_t pixel,
                   const TRect& rows);
