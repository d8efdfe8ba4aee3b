// Whole-frame copies and comparisons of a step, with their rows spread over the engine's threads.
// Each row is copied or compared by one band alone, so the bytes are those of a copy on one
// thread, whatever the thread count.
#pragma once

#include <cstdint>
#include <vector>

#include "platform/graphics/surface.h"

namespace kit {

// BitBlt, its rows in bands. Blocks whose rows share memory (a surface copied onto itself) are
// copied on the calling thread, in the order BitBlt takes.
void BandedBitBlt(const TSurface& dst, int32_t dx, int32_t dy, int32_t w, int32_t h,
                  const TSurface& src, int32_t sx, int32_t sy);

// The surface's pixels, tightly packed, row after row, into `packed` (resized to fit).
void PackRows(const TSurface& surface, std::vector<uint8_t>& packed);

// Whether `packed` holds exactly the surface's pixels as PackRows leaves them.
bool SameAsPacked(const std::vector<uint8_t>& packed, const TSurface& surface);

}  // namespace kit
