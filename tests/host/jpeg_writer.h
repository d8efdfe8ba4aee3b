// JPEG files written with libjpeg for the tests: RGB or CMYK pixels, one sample plane each at
// full resolution, with or without Adobe's marker and an EXIF segment.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace host::testing {

struct JpegOptions {
  int quality = 100;
  bool cmyk = false;          // pixels are C, M, Y, K bytes instead of R, G, B
  bool ycck = false;          // CMYK stored as YCCK (always with Adobe's marker)
  bool adobe_marker = true;   // CMYK: Adobe's APP14 segment, which marks the inks inverted
  std::vector<uint8_t> exif;  // the body of an APP1 segment, from "Exif"
};

// Writes `samples` (width * height pixels of 3 or 4 bytes, rows top-down) to `path`.
void WriteJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& samples,
               const JpegOptions& options = {});

// An EXIF segment's body whose one directory holds only the orientation, in byte order "II" or
// "MM".
std::vector<uint8_t> ExifWithOrientation(int orientation, bool big_endian);

}  // namespace host::testing
