// Picture files in and out, the y4m stream and cast pictures as packed DIBs.
#include "host/lib/image_files.h"

#include <gtest/gtest.h>
#include <png.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/lib/frame_sink.h"
#include "host/lib/host_error.h"
#include "host/lib/host_objects.h"
#include "host/lib/y4m_sink.h"
#include "platform/dib/dib.h"
#include "tests/host/jpeg_writer.h"

namespace host {
namespace {

// Googletest builds a new fixture for each test, so each starts with an empty folder and may count
// the files in it. The process id in the folder's name keeps test programs running at the same
// time apart.
class FilesTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("mervo-files-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  std::string Path(const std::string& name) { return (dir_ / name).string(); }
  void WriteBytes(const std::string& name, const std::string& bytes) {
    // The stream is a temporary that closes at the end of the statement, so the bytes are in the
    // file before the next line of a test reads it.
    std::ofstream(Path(name), std::ios::binary) << bytes;
  }
  std::string ReadBytes(const std::string& name) {
    // Binary mode keeps the bytes as they are. A file that cannot be opened reads as an empty
    // string, not as an error.
    std::ifstream in(Path(name), std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  std::filesystem::path dir_;
};

// Six different colours in an uneven pattern, so swapped rows, mirrored columns or exchanged red
// and blue all show up in a comparison.
Picture Sample() {
  Picture p(3, 2);
  p.pixels = {Rgb(255, 0, 0), Rgb(0, 255, 0),   Rgb(0, 0, 255),
              Rgb(1, 2, 3),   Rgb(250, 128, 7), Rgb(255, 255, 255)};
  return p;
}

// Other exception types pass through and fail the test. When nothing is thrown, the placeholder
// text fails the caller's search and appears in its output.
std::string ErrorOf(const std::function<void()>& f) {
  try {
    f();
  } catch (const HostError& error) {
    return error.what();
  }
  return "(no error)";
}

TEST_F(FilesTest, PngRoundTripDropsTheFourthByte) {
  Picture picture = Sample();
  picture.pixels[0] |= 0x7F000000u;  // never reaches the file
  WritePng(Path("a.png"), picture, kPngFast);
  const Picture read = ReadPicture(Path("a.png"), "FROM");
  // The fourth byte set above is not taken for alpha: the file reads back as a picture without it.
  EXPECT_FALSE(read.has_alpha);
  EXPECT_EQ(read.pixels, Sample().pixels);
  // No temporary file is left beside it.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);
}

TEST_F(FilesTest, PngWithAlphaKeepsItAndBmpAndJpegDecode) {
  // RGBA PNG through libpng's own writer.
  const uint8_t rgba[] = {255, 0, 0, 128, 0, 0, 255, 0};
  // The simplified interface of libpng needs a zeroed structure with its version filled in, or it
  // refuses the image.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = 2;
  image.height = 1;
  image.format = PNG_FORMAT_RGBA;
  ASSERT_TRUE(png_image_write_to_file(&image, Path("alpha.png").c_str(), 0, rgba, 0, nullptr));
  const Picture alpha = ReadPicture(Path("alpha.png"), "cast");
  EXPECT_TRUE(alpha.has_alpha);
  // Alpha goes to the top byte and the colour is not multiplied by it: 255, 0, 0 at 128 becomes
  // 0x80FF0000, and the fully transparent pixel keeps its blue.
  EXPECT_EQ(alpha.pixels, (std::vector<uint32_t>{0x80FF0000u, 0x000000FFu}));

  const Picture sample = Sample();
  // Three pixels of 24 bits take 9 bytes, and BMP pads rows to a multiple of four, so a reader
  // that ignored the padding would get the second row wrong.
  const std::vector<uint8_t> bmp = dib::EncodeBMPFile24(sample.pixels.data(), 3, 2);
  WriteBytes("b.bmp", std::string(bmp.begin(), bmp.end()));
  EXPECT_EQ(ReadPicture(Path("b.bmp"), "").pixels, sample.pixels);

  // An 8 x 8 JPEG of one colour decodes to nearly that colour, fourth bytes 0.
  std::vector<uint8_t> samples;
  for (int i = 0; i < 64; ++i) samples.insert(samples.end(), {200, 100, 50});
  testing::JpegOptions options;
  // JPEG is lossy even for a flat block, hence the high quality here and the tolerance of 3 below.
  options.quality = 95;
  testing::WriteJpeg(Path("c.jpg"), 8, 8, samples, options);
  const Picture jpeg = ReadPicture(Path("c.jpg"), "TO");
  ASSERT_EQ(jpeg.width, 8);
  for (uint32_t p : jpeg.pixels) {
    EXPECT_EQ(p >> 24, 0u);
    EXPECT_NEAR(int(RedOf(p)), 200, 3);
    EXPECT_NEAR(int(GreenOf(p)), 100, 3);
    EXPECT_NEAR(int(BlueOf(p)), 50, 3);
  }
}

TEST_F(FilesTest, BadPicturesAreOneClearError) {
  // The name says PNG but the content does not: the kind of a picture is told from its bytes.
  WriteBytes("text.png", "hello, not a picture");
  WritePng(Path("good.png"), Sample(), kPngDefault);
  // The signature and header chunk of a PNG take 8 + 25 = 33 bytes, so 40 keeps them whole and
  // cuts into the next chunk. The file is still recognised as PNG and fails in decoding.
  WriteBytes("cut.png", ReadBytes("good.png").substr(0, 40));
  // The length is given because the text holds a zero byte, at which a plain C string would end
  // after four bytes.
  WriteBytes("cut.jpg", std::string("\xFF\xD8\xFF\xE0\x00\x10JFIF", 10));
  WriteBytes("cut.bmp", "BM\x10\x00");
  // A well-formed file, which WritePng accepts at this width; it is the reader that applies the
  // size limit.
  WritePng(Path("wide.png"), Picture(40000, 1), kPngFast);
  struct Case {
    const char* file;
    const char* message;
  };
  const Case cases[] = {
      {"missing.png", "cannot read"},
      {"text.png", "is not a PNG, JPEG or BMP picture"},
      {"cut.png", "is not a valid PNG picture"},
      {"cut.jpg", "is not a valid JPEG picture"},
      {"cut.bmp", "is not a valid BMP picture"},
      {"wide.png", "pictures must be 1 to 32768 pixels"},
  };
  for (const Case& c : cases) {
    const std::string message = ErrorOf([&] { ReadPicture(Path(c.file), "FROM"); });
    EXPECT_NE(message.find(c.message), std::string::npos) << c.file << ": " << message;
    // The message names the file and, in brackets, the role passed as the second argument, so a
    // user can tell which of several pictures is at fault.
    EXPECT_NE(message.find(std::string(c.file) + " (FROM)"), std::string::npos) << message;
  }
}

TEST_F(FilesTest, UnwritableOutputLeavesNothing) {
  // WritePng does not create missing folders, unlike a frame sink given a folder path.
  const std::string message =
      ErrorOf([&] { WritePng(Path("no/such/folder/x.png"), Sample(), kPngFast); });
  EXPECT_NE(message.find("cannot write"), std::string::npos) << message;
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 0);
}

TEST_F(FilesTest, Y4mIsPlanar444WithEveryPixel) {
  // 3 x 1: red, black, white; two frames.
  Picture stage(3, 1);
  stage.pixels = {Rgb(255, 0, 0), 0x7F000000u, Rgb(255, 255, 255)};
  auto sink = OpenFrameSink(Path("v.y4m"), SinkOptions{3, 1, 25, true});
  sink->WriteFrame(stage);
  // A stream has no separate place for the final picture: it follows as one more ordinary frame,
  // which is why the expected bytes hold the frame twice.
  sink->WriteFinal(stage);
  EXPECT_FALSE(std::filesystem::exists(Path("v.y4m")));  // not before it is complete
  sink->Commit();
  const std::string header = "YUV4MPEG2 W3 H1 F25:1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
  // One plane after another, a byte for each pixel: luma 82, 16, 235, then blue difference 90,
  // 128, 128, then red difference 240, 128, 128. The fourth byte of the black pixel has no effect.
  const std::string frame =
      std::string("FRAME\n") + "\x52\x10\xEB" + "\x5A\x80\x80" + "\xF0\x80\x80";
  EXPECT_EQ(ReadBytes("v.y4m"), header + frame + frame);
}

// The row conversion works sixteen pixels at a time where it can: every pixel, the fourth byte
// set or not, in the vector part or the tail, gives what the per-pixel formulas give.
TEST(Y4mRows, EveryPixelConvertsAsTheFormulasSay) {
  std::vector<uint32_t> row = {0x00000000u, 0xFFFFFFFFu, 0x00FF0000u, 0x0000FF00u,
                               0x000000FFu, 0xFF00FFFFu, 0x80FFFF00u, 0x00808080u};
  // The row grows to 117 pixels, seven groups of sixteen and a tail of five, so both paths run.
  // The product wraps at 32 bits and scatters values over all four bytes, the same ones in each
  // run.
  for (uint32_t k = 0; row.size() < 16 * 7 + 5; ++k) row.push_back(k * 2654435761u);
  std::vector<uint8_t> y(row.size()), u(row.size()), v(row.size());
  y4m::ConvertRow(row.data(), int32_t(row.size()), y.data(), u.data(), v.data());
  for (size_t x = 0; x < row.size(); ++x) {
    const uint32_t r = RedOf(row[x]), g = GreenOf(row[x]), b = BlueOf(row[x]);
    ASSERT_EQ(y[x], y4m::Luma(r, g, b)) << x;
    ASSERT_EQ(u[x], y4m::BlueDifference(r, g, b)) << x;
    ASSERT_EQ(v[x], y4m::RedDifference(r, g, b)) << x;
  }
}

TEST_F(FilesTest, AFrameFolderTakesBackItsFramesUnlessCommitted) {
  {
    // One thread compressing, so two frames fill the ring and the third writes out the first.
    auto sink = OpenFrameSink(Path("frames") + "/", SinkOptions{3, 2, 30, true, 1});
    sink->WriteFrame(Sample());
    sink->WriteFrame(Sample());
    sink->WriteFrame(Sample());
    EXPECT_TRUE(std::filesystem::exists(Path("frames/0000.png")));
  }
  // Leaving the block destroyed the sink without a commit, which removed the frame already on
  // disk.
  EXPECT_FALSE(std::filesystem::exists(Path("frames")));  // the folder it made goes too
  // This time the folder exists beforehand, so the path is taken as a folder even without a slash
  // at its end.
  std::filesystem::create_directories(Path("frames"));
  auto sink = OpenFrameSink(Path("frames"), SinkOptions{3, 2, 30, true});  // an existing folder
  sink->WriteFrame(Sample());
  sink->WriteFinal(Sample());
  sink->Commit();
  EXPECT_TRUE(std::filesystem::exists(Path("frames/0000.png")));
  EXPECT_TRUE(std::filesystem::exists(Path("frames/final.png")));
  // This name has no slash at its end, is no existing folder and does not end in .y4m, so no kind
  // of sink fits it.
  EXPECT_NE(ErrorOf([&] {
              OpenFrameSink(Path("x.avi"), SinkOptions{3, 2, 30, true});
            }).find("the output must be a folder"),
            std::string::npos);
}

// The pool of compressing threads changes neither the files nor their names: each holds the
// bytes that writing that frame alone makes, with the ring wrapping several times.
TEST_F(FilesTest, PngFramesFromThePoolEqualFramesWrittenOneByOne) {
  std::vector<Picture> frames;
  for (uint32_t k = 0; k < 11; ++k) {
    Picture p(17, 5);
    // Mixing in k makes each frame differ from the others, so a frame stored under another's name
    // would change the bytes compared below.
    for (size_t i = 0; i < p.pixels.size(); ++i) p.pixels[i] = uint32_t(i * 2654435761u) ^ k;
    frames.push_back(p);
  }
  for (const int threads : {1, 3}) {
    SCOPED_TRACE(threads);
    auto sink = OpenFrameSink(Path("pool") + "/", SinkOptions{17, 5, 30, true, threads});
    // The last frame is held back for WriteFinal, which names its file final.png and gives it no
    // number.
    for (size_t k = 0; k + 1 < frames.size(); ++k) sink->WriteFrame(frames[k]);
    sink->WriteFinal(frames.back());
    // The files are compared after the commit, by which time the pool must have finished all of
    // them.
    sink->Commit();
    for (size_t k = 0; k < frames.size(); ++k) {
      const std::string number = std::to_string(k);
      // Numbers are padded to four digits, so frame 7 is 0007.png.
      const std::string file = k + 1 < frames.size()
                                   ? std::string(4 - number.size(), '0') + number + ".png"
                                   : "final.png";
      // Equal pixels give equal bytes only under equal compression settings, so this must use the
      // one the sink uses.
      WritePng(Path("alone.png"), frames[k], kPngFast);
      EXPECT_EQ(ReadBytes("pool/" + file), ReadBytes("alone.png")) << file;
    }
    // Without this, files left by the first pass could stand in for ones the second pass failed to
    // write.
    std::filesystem::remove_all(Path("pool"));
  }
}

TEST(CastPictures, BecomeThirtyTwoBitDibsKeepingAlphaOnlyWhenThereIsSome) {
  Picture with_alpha(2, 1);
  with_alpha.has_alpha = true;
  // The second pixel is fully transparent but has a colour, which must survive the trip through
  // the DIB.
  with_alpha.pixels = {0x80FF0000u, 0x00123456u};
  HostMember member("drop");
  member.SetPicture(with_alpha);
  dib::Image image = dib::DecodePackedDIB(member.dib.data(), member.dib.size());
  EXPECT_EQ(image.bits_per_pixel, 32);
  EXPECT_EQ(image.pixels, with_alpha.pixels);

  Picture plain = Sample();
  // Setting a second picture replaces the first, so the same member now yields the new size and
  // pixels.
  member.SetPicture(plain);
  image = dib::DecodePackedDIB(member.dib.data(), member.dib.size());
  EXPECT_EQ(image.width, 3);
  EXPECT_EQ(image.pixels, plain.pixels);  // fourth bytes 0

  const uint8_t* bytes = nullptr;
  uint32_t size = 0;
  EXPECT_EQ(member.vtbl->get_picture(&member, &bytes, &size), MERVO_S_OK);
  EXPECT_EQ(size, member.dib.size());
  // The member counts the pictures it has handed out, so each successful get_picture needs its
  // release_picture to bring the count back to 0.
  EXPECT_EQ(member.pictures_out, 1);
  member.vtbl->release_picture(&member, bytes);
  EXPECT_EQ(member.pictures_out, 0);
}

}  // namespace
}  // namespace host
