#include "host/lib/image_files.h"

// clang-format off
#include <cstdio>
#include <jpeglib.h>
// clang-format on
#include <png.h>

#include <cerrno>
#include <csetjmp>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "host/lib/host_error.h"
#include "host/lib/input_file.h"
#include "host/lib/orientation.h"
#include "host/lib/output_file.h"
#include "platform/dib/dib.h"

namespace host {
namespace {

void CheckSize(const std::string& name, int64_t width, int64_t height, int64_t bytes_per_pixel) {
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    throw HostError(name + " is " + std::to_string(width) + " x " + std::to_string(height) +
                    " pixels; pictures must be 1 to " + std::to_string(kMaxPictureSide) +
                    " pixels wide and high");
  }
  CheckFits(name, width, height, bytes_per_pixel);
}

void ClearFourthBytesUnlessAlpha(Picture& picture) {
  if (!picture.has_alpha) DropAlpha(picture);
}

// ---- PNG ---------------------------------------------------------------------------------

Picture DecodePng(const std::vector<uint8_t>& bytes, const std::string& name,
                  int64_t bytes_per_pixel) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) {
    throw HostError(name + " is not a valid PNG picture: " + image.message);
  }
  try {
    CheckSize(name, image.width, image.height, bytes_per_pixel);
  } catch (...) {
    png_image_free(&image);
    throw;
  }
  Picture picture(int32_t(image.width), int32_t(image.height));
  picture.has_alpha = (image.format & PNG_FORMAT_FLAG_ALPHA) != 0;
  image.format = PNG_FORMAT_BGRA;
  if (!png_image_finish_read(&image, nullptr, picture.pixels.data(), 0, nullptr)) {
    throw HostError(name + " is not a valid PNG picture: " + image.message);
  }
  ClearFourthBytesUnlessAlpha(picture);
  return picture;
}

// ---- JPEG --------------------------------------------------------------------------------

struct JpegErrors {
  jpeg_error_mgr manager;
  std::jmp_buf jump;
  char message[JMSG_LENGTH_MAX];
};

void JpegFail(j_common_ptr info) {
  JpegErrors* errors = reinterpret_cast<JpegErrors*>(info->err);
  info->err->format_message(info, errors->message);
  std::longjmp(errors->jump, 1);
}

void JpegQuiet(j_common_ptr, int) {}

// The orientation an APP1 "Exif" segment gives, 1 when there is none.
int OrientationOf(const jpeg_decompress_struct& info) {
  for (jpeg_saved_marker_ptr m = info.marker_list; m; m = m->next) {
    if (m->marker == JPEG_APP0 + 1) {
      const int orientation = ExifOrientation(m->data, m->data_length);
      if (orientation != 1) return orientation;
    }
  }
  return 1;
}

// CMYK rows to the row layout. Adobe's writers (an APP14 "Adobe" segment) store the inks
// inverted, 255 for none; the others store them plainly. Either way the colour is each of
// cyan, magenta and yellow taken off white together with black.
void CmykToRow(const uint8_t* cmyk, int32_t width, bool inverted, uint32_t* row) {
  for (int32_t x = 0; x < width; ++x, cmyk += 4) {
    const uint32_t flip = inverted ? 0 : 255;
    const uint32_t c = cmyk[0] ^ flip, m = cmyk[1] ^ flip, y = cmyk[2] ^ flip, k = cmyk[3] ^ flip;
    // What is left of each primary, c * k / 255 rounded (c and k count what is left, not ink).
    const uint32_t red = (c * k + 127) / 255, green = (m * k + 127) / 255,
                   blue = (y * k + 127) / 255;
    row[x] = Rgb(red, green, blue);
  }
}

// Decodes into `picture` (allocated here once the size is known and checked) as it was stored;
// `orientation` gets the EXIF orientation to show it in. Holds only plain data, since the
// library's errors jump back here. Answers an empty string on success.
std::string DecodeJpegInto(const std::vector<uint8_t>& bytes, const std::string& name,
                           int64_t bytes_per_pixel, Picture* picture, int* orientation,
                           std::vector<uint8_t>* cmyk_row) {
  jpeg_decompress_struct info{};
  JpegErrors errors{};
  info.err = jpeg_std_error(&errors.manager);
  errors.manager.error_exit = JpegFail;
  errors.manager.emit_message = JpegQuiet;
  if (setjmp(errors.jump)) {
    jpeg_destroy_decompress(&info);
    return name + " is not a valid JPEG picture: " + errors.message;
  }
  jpeg_create_decompress(&info);
  jpeg_mem_src(&info, bytes.data(), static_cast<unsigned long>(bytes.size()));
  jpeg_save_markers(&info, JPEG_APP0 + 1, 0xFFFF);
  jpeg_read_header(&info, TRUE);
  *orientation = OrientationOf(info);
  const bool cmyk = info.jpeg_color_space == JCS_CMYK || info.jpeg_color_space == JCS_YCCK;
  try {
    // A picture that is turned is held twice for a moment.
    const int64_t held = bytes_per_pixel + (*orientation != 1 ? 4 : 0);
    CheckSize(name, info.image_width, info.image_height, held);
    *picture = Picture(int32_t(info.image_width), int32_t(info.image_height));
    if (cmyk) cmyk_row->resize(size_t(info.image_width) * 4);
  } catch (const std::exception& error) {
    jpeg_destroy_decompress(&info);
    return error.what();
  }
  // libjpeg turns YCCK back into CMYK; it does not make RGB of CMYK.
  info.out_color_space = cmyk ? JCS_CMYK : JCS_EXT_BGRX;
  jpeg_start_decompress(&info);
  const bool inverted = info.saw_Adobe_marker;
  while (info.output_scanline < info.output_height) {
    uint32_t* row = picture->Row(int32_t(info.output_scanline));
    JSAMPROW into = cmyk ? cmyk_row->data() : reinterpret_cast<JSAMPROW>(row);
    jpeg_read_scanlines(&info, &into, 1);
    if (cmyk) CmykToRow(cmyk_row->data(), picture->width, inverted, row);
  }
  jpeg_finish_decompress(&info);
  jpeg_destroy_decompress(&info);
  return {};
}

Picture DecodeJpeg(const std::vector<uint8_t>& bytes, const std::string& name,
                   int64_t bytes_per_pixel) {
  Picture picture;
  int orientation = 1;
  std::vector<uint8_t> cmyk_row;
  const std::string error =
      DecodeJpegInto(bytes, name, bytes_per_pixel, &picture, &orientation, &cmyk_row);
  if (!error.empty()) throw HostError(error);
  DropAlpha(picture);
  return orientation == 1 ? picture : Oriented(picture, orientation);
}

// ---- BMP ---------------------------------------------------------------------------------

Picture DecodeBmp(const std::vector<uint8_t>& bytes, const std::string& name,
                  int64_t bytes_per_pixel) {
  const int64_t budget = AvailableMemory() - kReserveBytes;
  const int64_t max_pixels = std::max<int64_t>(budget / bytes_per_pixel, 1);
  dib::Image image;
  try {
    image = dib::DecodeBMPFile(bytes.data(), bytes.size(), max_pixels);
  } catch (const dib::EDibError& error) {
    throw HostError(name + " is not a valid BMP picture: " + error.what());
  }
  CheckSize(name, image.width, image.height, bytes_per_pixel);
  Picture picture;
  picture.width = image.width;
  picture.height = image.height;
  picture.pixels = std::move(image.pixels);
  for (uint32_t p : picture.pixels) {
    if (p >> 24) {
      picture.has_alpha = true;
      break;
    }
  }
  return picture;
}

// ---- PNG out -----------------------------------------------------------------------------

// Writes the rows through libpng; holds only plain data, since libpng's errors jump back
// here. Answers an empty string on success.
void PngFail(png_structp png, png_const_charp) {
  png_longjmp(png, 1);
}
void PngQuiet(png_structp, png_const_charp) {}

// Where the encoder's bytes go: a file, or a buffer in memory.
using PngOutput = void (*)(png_structp png, void* target);

void ToFile(png_structp png, void* file) {
  png_init_io(png, static_cast<FILE*>(file));
}

void AppendBytes(png_structp png, png_bytep data, png_size_t size) {
  auto* bytes = static_cast<std::vector<uint8_t>*>(png_get_io_ptr(png));
  bytes->insert(bytes->end(), data, data + size);
}
void NoFlush(png_structp) {}
void ToMemory(png_structp png, void* bytes) {
  png_set_write_fn(png, bytes, AppendBytes, NoFlush);
}

std::string WritePngRows(PngOutput output, void* target, const Picture& picture, int level) {
  // libpng would print its messages on stderr: the caller reports the failure instead.
  png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, PngFail, PngQuiet);
  if (!png) return "out of memory";
  png_infop info = png_create_info_struct(png);
  if (!info || setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    return "the PNG encoder failed";
  }
  output(png, target);
  png_set_compression_level(png, level);
  if (level <= kPngFast) png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_SUB);
  png_set_IHDR(png, info, png_uint_32(picture.width), png_uint_32(picture.height), 8,
               PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_BASE,
               PNG_FILTER_TYPE_BASE);
  png_write_info(png, info);
  // Our rows are blue, green, red, fourth byte: libpng swaps to RGB and drops the filler.
  png_set_bgr(png);
  png_set_filler(png, 0, PNG_FILLER_AFTER);
  for (int32_t y = 0; y < picture.height; ++y) {
    png_write_row(png, reinterpret_cast<png_const_bytep>(picture.Row(y)));
  }
  png_write_end(png, nullptr);
  png_destroy_write_struct(&png, &info);
  return {};
}

// The formats read, told apart by their first bytes.
using Decoder = Picture (*)(const std::vector<uint8_t>& bytes, const std::string& name,
                            int64_t bytes_per_pixel);
struct PictureFormat {
  uint8_t magic[4];
  size_t magic_size;
  Decoder decode;
};
constexpr PictureFormat kFormats[] = {
    {{0x89, 'P', 'N', 'G'}, 4, DecodePng},
    {{0xFF, 0xD8, 0xFF}, 3, DecodeJpeg},
    {{'B', 'M'}, 2, DecodeBmp},
};

// The most bytes a picture file whose header gives its size can hold: its pixels at up to 8
// bytes each (16-bit RGBA) stored without compression, and room for metadata. So a file far
// larger than its picture (a sparse file, a picture with gigabytes appended) is refused before
// it is read.
constexpr int64_t kMetadataBytes = int64_t(64) << 20;

uint32_t BigEndian32(const uint8_t* p) {
  return uint32_t(p[0]) << 24 | uint32_t(p[1]) << 16 | uint32_t(p[2]) << 8 | p[3];
}
uint32_t LittleEndian32(const uint8_t* p) {
  return uint32_t(p[3]) << 24 | uint32_t(p[2]) << 16 | uint32_t(p[1]) << 8 | p[0];
}

// The picture's size as its header gives it, or 0 x 0 for a format whose header does not.
std::pair<int64_t, int64_t> HeaderSize(const std::vector<uint8_t>& head, Decoder decode) {
  int64_t width = 0, height = 0;
  if (decode == DecodePng && head.size() >= 24 && std::memcmp(&head[12], "IHDR", 4) == 0) {
    width = BigEndian32(&head[16]);
    height = BigEndian32(&head[20]);
  } else if (decode == DecodeBmp && head.size() >= 26) {
    // The info header's width and height; a negative height means rows from the top.
    width = std::abs(int64_t(int32_t(LittleEndian32(&head[18]))));
    height = std::abs(int64_t(int32_t(LittleEndian32(&head[22]))));
  }
  return {width, height};
}

int64_t MostBytesFor(int64_t width, int64_t height) {
  const int64_t rows = height * (1 + width * 8);
  return std::min(kPictureInput.max_bytes, rows + rows / 256 + kMetadataBytes);
}

Decoder DecoderFor(const std::vector<uint8_t>& head) {
  for (const PictureFormat& format : kFormats) {
    if (head.size() >= format.magic_size &&
        std::equal(format.magic, format.magic + format.magic_size, head.begin())) {
      return format.decode;
    }
  }
  return nullptr;
}

}  // namespace

Picture ReadPicture(const std::string& path, const std::string& role, int64_t bytes_per_pixel) {
  const InputFile file(path, role);
  const std::string& name = file.name();
  // The first bytes tell the format: a file of anything else is refused before it is read.
  const std::vector<uint8_t> head = file.Head(32);
  const Decoder decode = DecoderFor(head);
  if (head.empty()) throw HostError(name + " is empty: a PNG, JPEG or BMP picture was expected");
  if (!decode) throw HostError(name + " is not a PNG, JPEG or BMP picture");
  const auto [width, height] = HeaderSize(head, decode);
  if (width < 1 || height < 1 || width > kMaxPictureSide || height > kMaxPictureSide) {
    // No size to go by, or one the decoder refuses with its own message.
    return decode(file.ReadAll(kPictureInput), name, bytes_per_pixel);
  }
  const std::string kind =
      "a picture of " + std::to_string(width) + " x " + std::to_string(height) + " pixels";
  return decode(file.ReadAll({kind.c_str(), MostBytesFor(width, height)}), name, bytes_per_pixel);
}

void WritePng(const std::string& path, const Picture& picture, int compression_level) {
  OutputFile file(path);
  const std::string error = WritePngRows(ToFile, file.stream(), picture, compression_level);
  if (!error.empty()) {
    if (std::ferror(file.stream())) file.Fail(errno);
    throw HostError("cannot write " + path + ": " + error);
  }
  file.Commit();
}

void EncodePng(const Picture& picture, int compression_level, std::vector<uint8_t>& bytes) {
  bytes.clear();
  const std::string error = WritePngRows(ToMemory, &bytes, picture, compression_level);
  if (!error.empty()) throw HostError("cannot encode a PNG picture: " + error);
}

}  // namespace host
