/*
 * Encodes packed rows of bytes into a file with libjpeg, and builds the small EXIF body a caller
 * may pass in through the options. The compressor is driven in the order libjpeg demands: error
 * manager, creation, destination, image description, defaults, overrides, start, extra marker,
 * scanlines, finish. The EXIF builder appends to one byte vector, so the order of its calls is the
 * layout of the segment.
 */
#include "tests/host/jpeg_writer.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on

#include <stdexcept>

namespace host::testing {

void WriteJpeg(const std::string& path, int width, int height, const std::vector<uint8_t>& samples,
               const JpegOptions& options) {
  FILE* file = std::fopen(path.c_str(), "wb");
  if (!file) throw std::runtime_error("cannot write " + path);
  jpeg_compress_struct info{};
  jpeg_error_mgr errors{};
  info.err = jpeg_std_error(&errors);
  jpeg_create_compress(&info);
  jpeg_stdio_dest(&info, file);
  info.image_width = JDIMENSION(width);
  info.image_height = JDIMENSION(height);
  info.input_components = options.cmyk ? 4 : 3;
  info.in_color_space = options.cmyk ? JCS_CMYK : JCS_RGB;
  jpeg_set_defaults(&info);
  if (options.cmyk) jpeg_set_colorspace(&info, options.ycck ? JCS_YCCK : JCS_CMYK);
  // Set after jpeg_set_colorspace, which writes this flag itself. YCCK gets the marker even with
  // adobe_marker false; RGB gets none.
  info.write_Adobe_marker = options.cmyk && (options.adobe_marker || options.ycck);
  // The defaults halve the chroma of RGB input; factors of 1 keep each component at full
  // resolution.
  for (int c = 0; c < info.num_components; ++c) {
    info.comp_info[c].h_samp_factor = 1;
    info.comp_info[c].v_samp_factor = 1;
  }
  jpeg_set_quality(&info, options.quality, TRUE);
  jpeg_start_compress(&info, TRUE);
  // libjpeg takes extra markers only between the start and the first scanline.
  if (!options.exif.empty()) {
    jpeg_write_marker(&info, JPEG_APP0 + 1, options.exif.data(), unsigned(options.exif.size()));
  }
  const size_t stride = size_t(width) * size_t(info.input_components);
  for (int y = 0; y < height; ++y) {
    JSAMPROW row = const_cast<JSAMPROW>(samples.data() + size_t(y) * stride);
    jpeg_write_scanlines(&info, &row, 1);
  }
  jpeg_finish_compress(&info);
  jpeg_destroy_compress(&info);
  std::fclose(file);
}

std::vector<uint8_t> ExifWithOrientation(int orientation, bool big_endian) {
  std::vector<uint8_t> b;
  // The explicit length keeps the two zero bytes, where a plain literal would stop.
  for (char c : std::string("Exif\0\0", 6)) b.push_back(uint8_t(c));
  auto u16 = [&](unsigned v) {
    b.push_back(uint8_t(big_endian ? v >> 8 : v));
    b.push_back(uint8_t(big_endian ? v : v >> 8));
  };
  auto u32 = [&](unsigned v) {
    u16(big_endian ? v >> 16 : v & 0xFFFF);
    u16(big_endian ? v & 0xFFFF : v >> 16);
  };
  const char order = big_endian ? 'M' : 'I';
  b.push_back(uint8_t(order));
  b.push_back(uint8_t(order));
  u16(42);
  u32(8);  // the first directory follows the header
  u16(1);  // one entry: orientation, SHORT, one value
  u16(0x0112);
  u16(3);
  u32(1);
  u16(unsigned(orientation));
  // A SHORT fills half of the entry's four-byte value field; this pads the rest.
  u16(0);
  u32(0);  // no next directory
  return b;
}

}  // namespace host::testing
