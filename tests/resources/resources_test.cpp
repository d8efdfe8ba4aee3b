// The embedded resources and the kit's lookups on them.
#include "platform/kit/resources.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <vector>

#include "platform/dib/dib.h"
#include "platform/graphics/bitmap.h"
#include "resources/resource_table.h"

namespace {

// Loads the embedded bitmaps and form texts by name and checks their size, depth and content. The
// fixture installs the library's table before each test and again after it, because one test swaps
// in a table of its own. DecodeResource bypasses the kit's bitmap and decodes the stored bytes
// directly, so a test can compare what the file holds with what LoadBitmapResource makes of it.
class ResourcesTest : public ::testing::Test {
 protected:
  void SetUp() override { InstallLibraryTable(); }
  // The swapped-in table lives on a test's stack, so it must not stay installed once that test
  // returns.
  void TearDown() override { InstallLibraryTable(); }
  static void InstallLibraryTable() {
    size_t count = 0;
    const TResourceEntry* entries = MervoResourceTable(&count);
    SetResourceTable(entries, count);
  }
  static dib::Image DecodeResource(const char* name) {
    const TResourceEntry* r = FindResource(name);
    if (!r) throw EResNotFound(name);
    return dib::DecodeBMPFile(r->Data, r->Size);
  }
};

TEST_F(ResourcesTest, IconIsSixteenColoursAtSixteenBySixteen) {
  TBitmap bitmap;
  LoadBitmapResource("MERVOBMP", bitmap);
  EXPECT_EQ(bitmap.Width(), 16);
  EXPECT_EQ(bitmap.Height(), 16);
  // The file stores 4 bits a pixel, as the decoded image shows below; the kit's bitmap widens that
  // to one byte.
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
  const dib::Image image = DecodeResource("MERVOBMP");
  EXPECT_EQ(image.bits_per_pixel, 4);
  EXPECT_LE(*std::max_element(image.indices.begin(), image.indices.end()), 15);
  // The picture uses its palette: several colours, and the kit's bitmap carries them.
  std::vector<uint8_t> used(image.indices.begin(), image.indices.end());
  // std::unique only drops equal neighbours, so the indices must be sorted for the count to be of
  // distinct colours.
  std::sort(used.begin(), used.end());
  EXPECT_GE(std::unique(used.begin(), used.end()) - used.begin(), 8);
  // Column 8 of row 10 is index 10 * 16 + 8 = 168, which holds because the decoded rows are 16
  // wide, without padding, and run from the top.
  EXPECT_EQ(bitmap.PixelColor(8, 10), image.palette[image.indices[10 * 16 + 8]]);
}

TEST_F(ResourcesTest, ThumbnailIsEightBitAtEightyBySixty) {
  TBitmap bitmap;
  bitmap.SetSize(3, 3);  // whatever the bitmap held before is replaced
  LoadBitmapResource("THUMB", bitmap);
  EXPECT_EQ(bitmap.Width(), 80);
  EXPECT_EQ(bitmap.Height(), 60);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
  EXPECT_EQ(DecodeResource("THUMB").bits_per_pixel, 8);
}

TEST_F(ResourcesTest, NoiseTextureIsSoftGreyWithinItsRange) {
  TBitmap noise;
  LoadBitmapResource("102", noise);
  // These stop the test on a wrong size, before the pixel checks run.
  ASSERT_EQ(noise.Width(), 204);
  ASSERT_EQ(noise.Height(), 160);
  EXPECT_EQ(noise.PixelFormat(), TPixelFormat::pf24bit);
  for (int32_t y = 0; y < noise.Height(); ++y) {
    const uint8_t* row = noise.ScanLine(y);
    for (int32_t x = 0; x < noise.Width(); ++x) {
      // Equal blue, green and red bytes make a pixel grey. An assertion that stops at the first
      // mismatch avoids a report for each of the 32640 pixels.
      ASSERT_EQ(row[3 * x], row[3 * x + 1]) << x << "," << y;
      ASSERT_EQ(row[3 * x], row[3 * x + 2]) << x << "," << y;
    }
  }

  noise.SetPixelFormat(TPixelFormat::pf8bit);  // as the flame loads it: one grey byte a pixel
  int lowest = 255, highest = 0, steepest = 0;
  for (int32_t y = 0; y < noise.Height(); ++y) {
    const uint8_t* row = noise.ScanLine(y);
    // The last row, 159, is compared with row 0, so a visible seam would count as a steep step.
    const uint8_t* below = noise.ScanLine((y + 1) % noise.Height());
    for (int32_t x = 0; x < noise.Width(); ++x) {
      lowest = std::min<int>(lowest, row[x]);
      highest = std::max<int>(highest, row[x]);
      // Neighbours, wrapping at the edges: the texture scrolls and repeats.
      steepest = std::max(steepest, std::abs(row[x] - row[(x + 1) % noise.Width()]));
      steepest = std::max(steepest, std::abs(row[x] - below[x]));
    }
  }
  // Both ends are exact, so a change to the picture or to the grey conversion that shifts either
  // one shows up here.
  EXPECT_EQ(lowest, 17);
  EXPECT_EQ(highest, 183);
  EXPECT_LE(steepest, 16);
}

TEST_F(ResourcesTest, FormDefinitionsAreNamedByTheirUpperCaseStem) {
  size_t count = 0;
  const TResourceEntry* entries = MervoResourceTable(&count);
  for (size_t i = 0; i < count; ++i) {
    const std::string name = entries[i].Name;
    // The dot is in the set too, so a name that kept its file extension fails.
    EXPECT_EQ(name.find_first_of("abcdefghijklmnopqrstuvwxyz."), std::string::npos) << name;
    EXPECT_GT(entries[i].Size, 0u) << name;
    // A search that may only match at position 0, which makes it a prefix test.
    if (name.rfind("TF", 0) == 0) {
      EXPECT_FALSE(LoadTextResource(name).empty()) << name;
    }
  }
}

TEST_F(ResourcesTest, LoadBitmapKeepsDepthOrPaletteOfWhatItDecodes) {
  // Pixels hold red in the third byte while PixelColor answers it in the lowest, so 0x102030 is
  // expected back as 0x302010. The top byte, 0xFF in the second pixel, does not survive 24 bits.
  const uint32_t pixels[2] = {0x00102030, 0xFF405060};
  const std::vector<uint8_t> rgb = dib::EncodeBMPFile24(pixels, 2, 1);
  std::array<uint32_t, 256> palette{};
  palette[1] = 0x00332211;  // a colour value: red 0x11
  const uint8_t indices[2] = {1, 0};
  const std::vector<uint8_t> indexed = dib::EncodeBMPFile8(indices, 2, 1, palette, 2);
  // The table entry counts sizeof(text) - 1 bytes, so the closing null is not part of the
  // resource.
  const char text[] = "object TFTest";
  // Starts with the BMP signature but ends after 4 bytes, well short of the 14-byte file header.
  const uint8_t junk[] = {'B', 'M', 1, 2};
  const TResourceEntry table[] = {
      {"RGB", rgb.data(), rgb.size()},
      {"INDEXED", indexed.data(), indexed.size()},
      {"TEXT", reinterpret_cast<const uint8_t*>(text), sizeof(text) - 1},
      {"JUNK", junk, sizeof(junk)},
  };
  // The entries point into the local buffers above, which must outlive every lookup made here.
  SetResourceTable(table, 4);

  TBitmap bitmap;
  LoadBitmapResource("RGB", bitmap);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf24bit);
  EXPECT_EQ(bitmap.PixelColor(0, 0), 0x302010u);
  EXPECT_EQ(bitmap.PixelColor(1, 0), 0x605040u);

  // The same bitmap is loaded again, so it must change from 24 bits to 8 and take on the new
  // palette.
  LoadBitmapResource("INDEXED", bitmap);
  EXPECT_EQ(bitmap.PixelFormat(), TPixelFormat::pf8bit);
  // The stored byte is still the palette index 1; the colour appears only when looked up through
  // the palette.
  EXPECT_EQ(bitmap.ScanLine(0)[0], 1);
  EXPECT_EQ(bitmap.PixelColor(0, 0), 0x332211u);

  EXPECT_EQ(LoadTextResource("TEXT"), "object TFTest");
  EXPECT_THROW(LoadBitmapResource("JUNK", bitmap), std::runtime_error);
  EXPECT_THROW(LoadBitmapResource("MERVOBMP", bitmap), EResNotFound);  // not in this table
  EXPECT_THROW(LoadTextResource("NONE"), EResNotFound);
}

}  // namespace
