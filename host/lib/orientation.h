// A JPEG's EXIF orientation: where the camera's rows and columns go on the screen. Pictures are
// shown the way viewers and browsers show them, turned and mirrored as the tag says.
#pragma once

#include <cstddef>
#include <cstdint>

#include "host/lib/picture.h"

namespace host {

// The orientation tag (0x0112) of an APP1 "Exif" segment's first image directory: 1 to 8, or 1
// when the segment holds none or is not valid. `data` is the segment's body, from "Exif".
int ExifOrientation(const uint8_t* data, size_t size);

// True for the orientations that swap width and height (5 to 8).
constexpr bool SwapsSides(int orientation) {
  return orientation >= 5 && orientation <= 8;
}

// The picture as it is to be seen: 2 mirrored, 3 turned half round, 4 flipped, 5 transposed,
// 6 turned a quarter clockwise, 7 transversed, 8 turned a quarter anticlockwise; 1 (or any other
// value) unchanged.
Picture Oriented(const Picture& stored, int orientation);

}  // namespace host
