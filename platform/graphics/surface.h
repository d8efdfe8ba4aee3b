// A device-context-like view of 32-bit pixels, and the block copies between such views.
//
// A surface does not own its pixels: it is a window on a bitmap's rows or on memory the host
// handed over. Rows run top-down, `stride` bytes apart; each pixel is blue, green, red, fourth
// byte.
#pragma once

#include <cstdint>

#include "platform/graphics/types.h"

struct TSurface {
  uint8_t* pixels = nullptr;
  int32_t width = 0;
  int32_t height = 0;
  int32_t stride = 0;  // bytes from one row to the next

  uint32_t* Row(int32_t y) const {
    return reinterpret_cast<uint32_t*>(pixels + intptr_t(y) * stride);
  }
  bool Empty() const { return pixels == nullptr || width <= 0 || height <= 0; }
};

// Copies the w x h block at (sx, sy) of src to (dx, dy) of dst, all four bytes of each pixel
// (the source-copy raster operation). The block is limited to what lies inside both surfaces.
void BitBlt(const TSurface& dst, int32_t dx, int32_t dy, int32_t w, int32_t h, const TSurface& src,
            int32_t sx, int32_t sy);

// Scales the sw x sh block at (sx, sy) of src into the dw x dh block at (dx, dy) of dst by nearest
// pixel: destination column i samples source column sx + ((2 * i + 1) * sw) div (2 * dw), rows
// alike, so equal sizes copy exactly. Destination pixels outside dst, or whose sample lies outside
// src, are left alone. Empty or negative sizes copy nothing.
void StretchBlt(const TSurface& dst, int32_t dx, int32_t dy, int32_t dw, int32_t dh,
                const TSurface& src, int32_t sx, int32_t sy, int32_t sw, int32_t sh);
