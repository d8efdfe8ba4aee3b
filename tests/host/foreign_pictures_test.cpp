// Pictures other programs write (ImageMagick, PIL, ffmpeg: RLE4 and RLE8 with ImageMagick's row
// padding, 1, 4, 8, 16, 24 and 32 bits, V3, V4 and V5 headers, CMYK and EXIF-oriented JPEGs),
// read as an independent decoder reads the very same files. foreign_pictures.py makes them.
#include <gtest/gtest.h>

#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/lib/image_files.h"
#include "tests/host/program_runner.h"

namespace host::testing {
namespace {

constexpr int kSkipped = 77;

// The largest difference of red, green or blue between two pixels, over the top `bits` bits of
// each channel (decoders widen the channels of 16-bit pixels to 8 bits in different ways).
int ColourDistance(uint32_t a, uint32_t b, int bits) {
  const int drop = 8 - bits;
  const int dr = std::abs(int(RedOf(a) >> drop) - int(RedOf(b) >> drop));
  const int dg = std::abs(int(GreenOf(a) >> drop) - int(GreenOf(b) >> drop));
  const int db = std::abs(int(BlueOf(a) >> drop) - int(BlueOf(b) >> drop));
  return std::max({dr, dg, db});
}

class ForeignPicturesTest : public ScratchTest {};

TEST_F(ForeignPicturesTest, ReadAsAnIndependentDecoderReadsThem) {
  const RunResult made = RunProgram(MERVO_SYSTEM_PYTHON, {FOREIGN_PICTURES_SCRIPT, Path("")});
  if (made.status == kSkipped) GTEST_SKIP() << "PIL, ImageMagick or ffmpeg is not installed";
  ASSERT_EQ(made.status, 0) << made.err;

  std::ifstream manifest(Path("manifest.txt"));
  std::string line;
  int files = 0;
  while (std::getline(manifest, line)) {
    std::istringstream fields(line);
    std::string name, decoder;
    int bits = 8;
    fields >> name >> decoder >> bits;
    SCOPED_TRACE(line);
    ++files;
    const std::string stem = name.substr(0, name.rfind('.'));
    const Picture ours = ReadPicture(Path(name), "");
    const Picture theirs = ReadPicture(Path(stem + ".ref.png"), "");
    ASSERT_EQ(ours.width, theirs.width);
    ASSERT_EQ(ours.height, theirs.height);
    // BMP pixels are exact; JPEG pixels may differ by rounding in the colour conversion.
    const int tolerance = name.ends_with(".jpg") ? 2 : 0;
    int worst = 0;
    size_t worst_at = 0;
    for (size_t i = 0; i < ours.pixels.size(); ++i) {
      const int distance = ColourDistance(ours.pixels[i], theirs.pixels[i], bits);
      if (distance > worst) worst = distance, worst_at = i;
    }
    EXPECT_LE(worst, tolerance) << "at x " << worst_at % ours.width << ", y "
                                << worst_at / ours.width << std::hex << ": ours "
                                << ours.pixels[worst_at] << ", " << decoder << "'s "
                                << theirs.pixels[worst_at];
  }
  EXPECT_GE(files, 30);
}

}  // namespace
}  // namespace host::testing
