/*
 * Copies pixels between numpy arrays and the engine's pictures. Reading checks type, shape and
 * size first, then walks the array by its own strides; writing produces packed RGB and drops the
 * fourth byte. Functions that take or return an array need the interpreter's lock, while WriteRgb
 * works on plain memory.
 */
#include "host/python/numpy_pictures.h"

#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/memory_budget.h"

namespace py = pybind11;

namespace host::python {
namespace {

// Written as Python shows a tuple: (480, 640) for two dimensions, (5,) with its comma for one.
std::string ShapeText(const py::array& array) {
  std::string text = "(";
  for (py::ssize_t i = 0; i < array.ndim(); ++i) {
    text += (i ? ", " : "") + std::to_string(array.shape(i));
  }
  return text + (array.ndim() == 1 ? ",)" : ")");
}

void CheckShape(const py::array& array, const std::string& name) {
  const bool uint8 = array.dtype().is(py::dtype::of<uint8_t>());
  // The test of ndim comes before shape(2), which exists only with three dimensions.
  if (!uint8 || array.ndim() != 3 || (array.shape(2) != 3 && array.shape(2) != 4)) {
    throw HostError(name + " is not an H x W x 3 or H x W x 4 array of uint8: it is " +
                    std::string(py::str(array.dtype())) + " of shape " + ShapeText(array));
  }
  const py::ssize_t height = array.shape(0), width = array.shape(1);
  // Compared at full width, before ReadArray narrows both sides to int32_t.
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    throw HostError(name + " is " + std::to_string(width) + " x " + std::to_string(height) +
                    ": a picture is 1 to " + std::to_string(kMaxPictureSide) +
                    " pixels wide and high");
  }
}

}  // namespace

void ReadArray(const py::array& array, const std::string& name, bool keep_alpha, Picture& picture) {
  CheckShape(array, name);
  const int32_t height = int32_t(array.shape(0)), width = int32_t(array.shape(1));
  if (picture.width != width || picture.height != height) {
    // Checked before the allocation, and skipped when the picture's pixels are reused.
    CheckFits(name + " (" + std::to_string(width) + " x " + std::to_string(height) + ")", width,
              height, kStageBytesPerPixel);
    picture = Picture(width, height);
  }
  const bool alpha = keep_alpha && array.shape(2) == 4;
  // Set on every call, because a reused picture keeps the flag of its last array.
  picture.has_alpha = alpha;
  const auto* base = static_cast<const uint8_t*>(array.data());
  // Strides count bytes and may be negative: a packed RGB array 640 wide has row_step 1920, its
  // upside-down view -1920, with `base` at the view's first row.
  const py::ssize_t row_step = array.strides(0), pixel_step = array.strides(1),
                    channel_step = array.strides(2);
  for (int32_t y = 0; y < height; ++y) {
    const uint8_t* from = base + y * row_step;
    uint32_t* to = picture.Row(y);
    for (int32_t x = 0; x < width; ++x, from += pixel_step) {
      // The fourth channel is read only where it exists; an alpha of 128 becomes 0x80000000.
      const uint32_t fourth = alpha ? uint32_t(from[3 * channel_step]) << 24 : 0u;
      to[x] = fourth | Rgb(from[0], from[channel_step], from[2 * channel_step]);
    }
  }
}

// `rgb` runs on from row to row, so it needs room for width * height * 3 bytes.
void WriteRgb(const Picture& picture, uint8_t* rgb) {
  for (int32_t y = 0; y < picture.height; ++y) {
    const uint32_t* from = picture.Row(y);
    for (int32_t x = 0; x < picture.width; ++x, rgb += 3) {
      rgb[0] = uint8_t(RedOf(from[x]));
      rgb[1] = uint8_t(GreenOf(from[x]));
      rgb[2] = uint8_t(BlueOf(from[x]));
    }
  }
}

py::array_t<uint8_t> ArrayOf(const Picture& picture) {
  // A new array without given strides is packed in row order, the layout WriteRgb fills.
  py::array_t<uint8_t> array(
      {py::ssize_t(picture.height), py::ssize_t(picture.width), py::ssize_t(3)});
  WriteRgb(picture, array.mutable_data());
  return array;
}

}  // namespace host::python
