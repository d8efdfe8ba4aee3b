// JPEG pictures as viewers show them: turned by their EXIF orientation, and CMYK (plain,
// Adobe's inverted form and YCCK) converted to RGB. Pictures of flat 8 x 8 blocks, which a JPEG
// at quality 100 keeps nearly exactly, so every block's colour is known by hand.
#include <gtest/gtest.h>

#include <map>

#include "host/lib/image_files.h"
#include "tests/host/jpeg_writer.h"
#include "tests/host/program_runner.h"

namespace host::testing {
namespace {

constexpr int kBlock = 8;
constexpr int kTolerance = 3;

class JpegTest : public ScratchTest {};

// Samples of a picture made of blocks: `grid` rows of block names, `colours` the samples of
// each name (3 or 4 bytes).
std::vector<uint8_t> BlockSamples(const std::vector<std::string>& grid,
                                  const std::map<char, std::vector<uint8_t>>& colours) {
  std::vector<uint8_t> samples;
  for (const std::string& row : grid) {
    for (int y = 0; y < kBlock; ++y) {
      for (char block : row) {
        for (int x = 0; x < kBlock; ++x) {
          const std::vector<uint8_t>& c = colours.at(block);
          samples.insert(samples.end(), c.begin(), c.end());
        }
      }
    }
  }
  return samples;
}

// Checks the centre of every block of `picture` against the colour `grid` names there.
void ExpectBlocks(const Picture& picture, const std::vector<std::string>& grid,
                  const std::map<char, uint32_t>& colours) {
  ASSERT_EQ(picture.height, int(grid.size()) * kBlock);
  ASSERT_EQ(picture.width, int(grid[0].size()) * kBlock);
  for (size_t by = 0; by < grid.size(); ++by) {
    for (size_t bx = 0; bx < grid[by].size(); ++bx) {
      const uint32_t got = picture.At(int(bx) * kBlock + 4, int(by) * kBlock + 4);
      const uint32_t want = colours.at(grid[by][bx]);
      EXPECT_EQ(got >> 24, 0u);
      EXPECT_NEAR(int(RedOf(got)), int(RedOf(want)), kTolerance) << "block " << bx << "," << by;
      EXPECT_NEAR(int(GreenOf(got)), int(GreenOf(want)), kTolerance) << "block " << bx << "," << by;
      EXPECT_NEAR(int(BlueOf(got)), int(BlueOf(want)), kTolerance) << "block " << bx << "," << by;
    }
  }
}

TEST_F(JpegTest, EveryExifOrientationIsShownAsViewersShowIt) {
  // Stored as A B C over D E F.
  const std::map<char, std::vector<uint8_t>> samples = {{'A', {255, 0, 0}},   {'B', {0, 255, 0}},
                                                        {'C', {0, 0, 255}},   {'D', {255, 255, 0}},
                                                        {'E', {0, 255, 255}}, {'F', {255, 0, 255}}};
  std::map<char, uint32_t> colours;
  for (const auto& [name, s] : samples) colours[name] = Rgb(s[0], s[1], s[2]);
  const std::vector<uint8_t> stored = BlockSamples({"ABC", "DEF"}, samples);

  struct Case {
    int orientation;
    std::vector<std::string> seen;
  };
  const Case cases[] = {
      {1, {"ABC", "DEF"}},      // as stored
      {2, {"CBA", "FED"}},      // mirrored left to right
      {3, {"FED", "CBA"}},      // turned half round
      {4, {"DEF", "ABC"}},      // flipped top to bottom
      {5, {"AD", "BE", "CF"}},  // transposed
      {6, {"DA", "EB", "FC"}},  // turned a quarter clockwise
      {7, {"FC", "EB", "DA"}},  // transversed
      {8, {"CF", "BE", "AD"}},  // turned a quarter anticlockwise
      {0, {"ABC", "DEF"}},      // not an orientation: as stored
      {9, {"ABC", "DEF"}},
  };
  for (const Case& c : cases) {
    for (bool big_endian : {false, true}) {
      SCOPED_TRACE("orientation " + std::to_string(c.orientation) + (big_endian ? " MM" : " II"));
      JpegOptions options;
      options.exif = ExifWithOrientation(c.orientation, big_endian);
      WriteJpeg(Path("o.jpg"), 3 * kBlock, 2 * kBlock, stored, options);
      ExpectBlocks(ReadPicture(Path("o.jpg"), ""), c.seen, colours);
    }
  }

  // A segment that is cut short, or whose orientation is not one SHORT, leaves the picture as
  // it was stored.
  std::vector<uint8_t> cut = ExifWithOrientation(6, false);
  cut.resize(cut.size() - 8);
  std::vector<uint8_t> long_type = ExifWithOrientation(6, false);
  long_type[6 + 8 + 2 + 2] = 4;  // the entry's type: LONG
  for (const std::vector<uint8_t>& exif : {cut, long_type}) {
    JpegOptions options;
    options.exif = exif;
    WriteJpeg(Path("o.jpg"), 3 * kBlock, 2 * kBlock, stored, options);
    ExpectBlocks(ReadPicture(Path("o.jpg"), ""), {"ABC", "DEF"}, colours);
  }
}

TEST_F(JpegTest, CmykIsConvertedPlainInvertedOrStoredAsYcck) {
  // What is left of each primary is (255 - ink) * (255 - black) / 255: ink (0, 255, 0, 0) leaves
  // magenta; (127, 0, 191, 55) leaves 128, 255, 64 of 200, i.e. (100, 200, 50).
  const std::map<char, uint32_t> colours = {{'M', Rgb(255, 0, 255)}, {'X', Rgb(100, 200, 50)}};
  const std::vector<uint8_t> ink =
      BlockSamples({"MX"}, {{'M', {0, 255, 0, 0}}, {'X', {127, 0, 191, 55}}});
  // Adobe's writers store 255 - ink.
  std::vector<uint8_t> inverted = ink;
  for (uint8_t& s : inverted) s = uint8_t(255 - s);

  struct Case {
    const char* what;
    const std::vector<uint8_t>& samples;
    bool adobe_marker, ycck;
  };
  const Case cases[] = {
      {"plain CMYK, no Adobe marker", ink, false, false},
      {"Adobe's inverted CMYK", inverted, true, false},
      {"Adobe's YCCK", inverted, true, true},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    JpegOptions options;
    options.cmyk = true;
    options.adobe_marker = c.adobe_marker;
    options.ycck = c.ycck;
    WriteJpeg(Path("k.jpg"), 2 * kBlock, kBlock, c.samples, options);
    ExpectBlocks(ReadPicture(Path("k.jpg"), "FROM"), {"MX"}, colours);
  }
}

}  // namespace
}  // namespace host::testing
