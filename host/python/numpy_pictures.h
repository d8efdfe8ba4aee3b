// Pictures to and from numpy arrays. In: H x W x 3 (RGB) or H x W x 4 (RGBA) arrays of uint8,
// of any strides (slices and flipped views serve as they are). Out: H x W x 3 RGB arrays. The
// engine's pictures keep blue, green and red in a pixel's first three bytes and a fourth byte:
// 0 for stage pictures, the alpha of a cast picture.
#pragma once

#include <pybind11/numpy.h>

#include <string>

#include "host/lib/picture.h"

namespace host::python {

// Reads the array into `picture`, resized to the array's size when it differs (frames of one
// size reuse its pixels). The fourth channel reaches the fourth bytes when `keep_alpha`, else
// they are 0. Raises HostError naming the array `name` when it is not such an array or is too
// large for the memory the process can have.
void ReadArray(const pybind11::array& array, const std::string& name, bool keep_alpha,
               Picture& picture);

// The picture's red, green and blue into `rgb`, rows top-down without padding.
void WriteRgb(const Picture& picture, uint8_t* rgb);

// A new H x W x 3 array of the picture.
pybind11::array_t<uint8_t> ArrayOf(const Picture& picture);

}  // namespace host::python
