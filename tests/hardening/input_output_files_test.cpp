// The files the program reads and writes, at the edges: inputs that are no regular file or are
// far too large, outputs that would not fit on their disk or would replace an input, and folders
// of frames shared by two runs.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include "host/lib/frame_sink.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/input_file.h"
#include "host/lib/movie_file.h"
#include "tests/support/sanitized.h"

namespace host {
namespace {

namespace fs = std::filesystem;

using testhost::kAddressSanitized;

// The HostError's message, or "" when `call` raised none.
template <typename Call>
std::string ErrorOf(Call call) {
  try {
    call();
  } catch (const HostError& error) {
    return error.what();
  }
  return "";
}

// Every pixel different, and no run of bytes that deflate could shorten: PNG's worst case.
Picture Noise(int32_t width, int32_t height, uint32_t seed) {
  std::mt19937 random(seed);
  Picture picture(width, height);
  for (uint32_t& p : picture.pixels) p = random() & 0xFFFFFFu;
  return picture;
}

bool SamePixels(const Picture& read, const Picture& expected) {
  return read.width == expected.width && read.height == expected.height &&
         read.pixels == expected.pixels;
}

class Files : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("mervo-files-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(dir_, error);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string Write(const std::string& name, const std::string& bytes) const {
    std::ofstream(Path(name), std::ios::binary) << bytes;
    return Path(name);
  }
  std::vector<std::string> List(const std::string& folder) const {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(Path(folder))) {
      names.push_back(entry.path().filename().string());
    }
    std::sort(names.begin(), names.end());
    return names;
  }
  fs::path dir_;
};

// ---- Inputs --------------------------------------------------------------------------------

TEST_F(Files, AnInputThatIsNoRegularFileIsRefusedByNameAtOnce) {
  const std::string pipe = Path("pipe");
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  const struct {
    std::string path, reason;
  } cases[] = {
      {dir_.string(), "it is a folder, not a file"},
      {pipe, "it is a named pipe, not a file"},  // would wait for a writer for ever
      {"/dev/zero", "it is a device, not a file"},
      {Path("missing.png"), "No such file or directory"},
      {"/proc/self/mem", "Input/output error"},  // a regular file whose reading fails
  };
  for (const auto& c : cases) {
    const std::string picture = ErrorOf([&] { ReadPicture(c.path, "cast"); });
    EXPECT_EQ(picture, "cannot read " + c.path + " (cast): " + c.reason);
    const std::string settings =
        ErrorOf([&] { ReadInputFile(c.path, "settings", kSettingsInput); });
    EXPECT_EQ(settings, "cannot read " + c.path + " (settings): " + c.reason);
  }
  EXPECT_EQ(ErrorOf([&] { LoadMovie(dir_.string()); }),
            "cannot read " + dir_.string() + " (movie): it is a folder, not a file");
}

TEST_F(Files, AnInputLargerThanItsKindCanBeIsRefusedBeforeItIsRead) {
  // 3 MB of settings, sparse: a settings stream is a few hundred bytes.
  const std::string settings = Write("big.settings", "");
  fs::resize_file(settings, uintmax_t(3) << 20);
  EXPECT_EQ(ErrorOf([&] { ReadInputFile(settings, "settings", kSettingsInput); }),
            "cannot read " + settings +
                " (settings): it holds 3072 KB, more than the 1024 KB a settings stream can");
  // A 2 x 1 PNG's header and 200 MB of nothing: more than any 2 x 1 picture can take.
  std::vector<uint8_t> png;
  EncodePng(Picture(2, 1), kPngDefault, png);
  const std::string picture = Write("huge.png", std::string(png.begin(), png.begin() + 33));
  fs::resize_file(picture, uintmax_t(200) << 20);
  const std::string error = ErrorOf([&] { ReadPicture(picture, "FROM"); });
  EXPECT_EQ(error, "cannot read " + picture +
                       " (FROM): it holds 200 MB, more than the 64 MB a picture of 2 x 1 pixels "
                       "can");
  // Bytes of no picture format are refused from their first bytes, however many follow.
  const std::string zeros = Write("zeros.png", "");
  fs::resize_file(zeros, uintmax_t(3) << 30);
  EXPECT_EQ(ErrorOf([&] { ReadPicture(zeros, "cast"); }),
            zeros + " (cast) is not a PNG, JPEG or BMP picture");
  EXPECT_EQ(ErrorOf([&] { ReadPicture(Write("empty.png", ""), "cast"); }),
            Path("empty.png") + " (cast) is empty: a PNG, JPEG or BMP picture was expected");
}

TEST_F(Files, AnInputThatFitsIsReadWhole) {
  std::string bytes(3 << 20, '\0');
  for (size_t i = 0; i < bytes.size(); ++i) bytes[i] = char(i * 7 + i / 4096);
  const std::vector<uint8_t> read = ReadInputFile(Write("movie.json", bytes), "movie", kMovieInput);
  EXPECT_EQ(std::string(read.begin(), read.end()), bytes);
  // A file that says it is empty and is not (as /proc's are), or grows while it is read: read
  // to its end, within its kind's bound all the same.
  const std::vector<uint8_t> status = ReadInputFile("/proc/self/status", "", kMovieInput);
  EXPECT_EQ(std::string(status.begin(), status.begin() + 5), "Name:");
  EXPECT_EQ(ErrorOf([] {
              ReadInputFile("/proc/self/status", "", {"a test file", 16});
            }),
            "cannot read /proc/self/status: it holds more, more than the 16 bytes a test file can");
}

TEST_F(Files, AMovieWithAnEmptyScoreIsAnError) {
  const std::string path = Write("empty.json",
                                 R"({"format": "mervo-movie", "version": 1,
                                     "stage": {"width": 8, "height": 6}, "score": []})");
  EXPECT_EQ(ErrorOf([&] { LoadMovie(path); }),
            path + ": score: is empty; a movie needs at least one frame or clip");
}

// ---- Outputs -------------------------------------------------------------------------------

TEST_F(Files, AY4mStreamTakesExactlyItsEstimate) {
  const SinkOptions options{.width = 7, .height = 3, .fps = 25};
  {
    const std::unique_ptr<FrameSink> sink = OpenFrameSink(Path("out.y4m"), options);
    for (int i = 0; i < 5; ++i) sink->WriteFrame(Noise(7, 3, uint32_t(i)));
    sink->Commit();
  }
  const OutputSize estimate = EstimateOutputSize(Path("out.y4m"), options, 5);
  EXPECT_EQ(estimate.bytes, double(fs::file_size(Path("out.y4m"))));
  EXPECT_STREQ(estimate.how, "need");
}

TEST_F(Files, APngFrameNeverTakesMoreThanItsBound) {
  // Noise does not compress: the encoder stores it, the most a frame can take.
  const std::pair<int32_t, int32_t> sizes[] = {{1, 1}, {7, 3}, {640, 360}, {3000, 20}};
  for (const auto& [width, height] : sizes) {
    std::vector<uint8_t> file;
    EncodePng(Noise(width, height, 9), kPngFast, file);
    EXPECT_LE(int64_t(file.size()), PngFrameBytesAtMost(width, height)) << width << "x" << height;
    EXPECT_GE(int64_t(file.size()), int64_t(width) * height * 3);  // it is stored, not shrunk
  }
}

TEST_F(Files, AnOutputThatCannotFitOnItsDiskIsRefusedBeforeWriting) {
  const SinkOptions options{.width = 1920, .height = 1080, .fps = 30, .frames = int64_t(1) << 40};
  for (const std::string name : {"out.y4m", "frames/", "out.mp4"}) {
    const std::string error = ErrorOf([&] { OpenFrameSink(Path(name), options); });
    EXPECT_NE(error.find("cannot write " + Path(name) + ": its 1099511627776 frames"),
              std::string::npos)
        << error;
    EXPECT_NE(error.find("free"), std::string::npos) << error;
  }
  EXPECT_EQ(List(""), std::vector<std::string>{});  // nothing written, not even the folder
  // No file at all: nothing to check.
  EXPECT_NO_THROW(CheckOutputSpace("/dev/null", options, options.frames));
}

TEST_F(Files, AnOutputThatNamesAnInputIsRefused) {
  const std::string from = Write("from.png", "x");
  fs::create_directories(Path("frames"));
  const std::string frame = Write("frames/0003.png", "x");
  const std::string notes = Write("frames/notes.png", "x");
  const std::vector<NamedInput> inputs = {{from, "FROM"}, {frame, "TO"}, {notes, "cast"}};
  EXPECT_EQ(ErrorOf([&] { RefuseOutputOverInputs(from, inputs); }),
            "the output " + from + " is " + from +
                " (FROM), which it would replace; choose "
                "another output");
  // By another name: the same file.
  const std::string other = (dir_ / "frames" / ".." / "from.png").string();
  EXPECT_NE(ErrorOf([&] { RefuseOutputOverInputs(other, inputs); }), "");
  // A folder of frames takes its numbered frames: not a picture that is no frame.
  EXPECT_EQ(ErrorOf([&] { RefuseOutputOverInputs(Path("frames") + "/", inputs); }),
            "the output folder " + Path("frames") + "/ holds " + frame +
                " (TO), which the run would replace or remove; choose another output");
  EXPECT_EQ(ErrorOf([&] { RefuseOutputOverInputs(Path("out.y4m"), inputs); }), "");
  EXPECT_EQ(ErrorOf([&] { RefuseOutputOverInputs(Path("other") + "/", inputs); }), "");
}

// ---- Folders of frames ---------------------------------------------------------------------

TEST_F(Files, AFolderOfFramesTakesOneRunAtATime) {
  const SinkOptions options{.width = 4, .height = 3};
  std::unique_ptr<FrameSink> first = OpenPngFolder(Path("frames"), options);
  const std::string error = ErrorOf([&] { OpenPngFolder(Path("frames"), options); });
  EXPECT_EQ(error.rfind("cannot write into " + Path("frames") + ": another run (process " +
                            std::to_string(getpid()) + ") is writing its frames there",
                        0),
            0u)
      << error;
  first->WriteFrame(Noise(4, 3, 1));
  first->Commit();
  first.reset();
  EXPECT_EQ(List("frames"), std::vector<std::string>{"0000.png"});  // the lock is gone
  EXPECT_NO_THROW(OpenPngFolder(Path("frames"), options));
}

TEST_F(Files, ARunRemovesTheFramesOfAnEarlierRunBeyondItsOwn) {
  fs::create_directories(Path("frames"));
  for (const char* name : {"0000.png", "0001.png", "0002.png", "0003.png", "12345.png", "final.png",
                           "notes.txt", "001.png", "0004.png.bak"}) {
    Write(std::string("frames/") + name, "earlier");
  }
  const Picture frame = Noise(4, 3, 2);
  {
    // A movie's run: numbered frames only, final.png of the earlier run is stale too.
    const std::unique_ptr<FrameSink> sink =
        OpenPngFolder(Path("frames"), SinkOptions{.width = 4, .height = 3, .final_png = false});
    sink->WriteFrame(frame);
    sink->WriteFinal(frame);
    sink->Commit();
  }
  EXPECT_EQ(List("frames"), (std::vector<std::string>{"0000.png", "0001.png", "0004.png.bak",
                                                      "001.png", "notes.txt"}));
  EXPECT_TRUE(SamePixels(ReadPicture(Path("frames/0001.png"), ""), frame));
}

TEST_F(Files, AFailedRunLeavesNoMixtureOfRuns) {
  fs::create_directories(Path("frames"));
  for (const char* name : {"0000.png", "0001.png", "0002.png", "final.png", "notes.txt"}) {
    Write(std::string("frames/") + name, "earlier");
  }
  // Failing before it writes a frame: the earlier run stays whole.
  OpenPngFolder(Path("frames"), SinkOptions{.width = 4, .height = 3}).reset();
  EXPECT_EQ(List("frames"), (std::vector<std::string>{"0000.png", "0001.png", "0002.png",
                                                      "final.png", "notes.txt"}));
  // Failing after it wrote some (one thread, two slots: the first frames are on disk by the
  // fourth): no frame of either run is left.
  {
    const std::unique_ptr<FrameSink> sink =
        OpenPngFolder(Path("frames"), SinkOptions{.width = 4, .height = 3, .png_threads = 1});
    for (int i = 0; i < 4; ++i) sink->WriteFrame(Noise(4, 3, uint32_t(i)));
  }
  EXPECT_EQ(List("frames"), std::vector<std::string>{"notes.txt"});
}

TEST_F(Files, ThePngPoolFallsBackToWhatTheAddressSpaceAllows) {
  if (kAddressSanitized)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address limit";
  const std::vector<Picture> frames = {Noise(640, 480, 1), Noise(640, 480, 2), Noise(640, 480, 3)};
  const pid_t child = fork();
  if (child == 0) {
    // A little room above what is mapped: not for sixteen threads' stacks and slots.
    rlimit limit{};
    std::ifstream statm("/proc/self/statm");
    long pages = 0;
    statm >> pages;
    limit.rlim_cur = limit.rlim_max = rlim_t(pages) * rlim_t(getpagesize()) + (rlim_t(48) << 20);
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    try {
      const std::unique_ptr<FrameSink> sink = OpenPngFolder(
          Path("frames"), SinkOptions{.width = 640, .height = 480, .png_threads = 16});
      for (int i = 0; i < 12; ++i) sink->WriteFrame(frames[size_t(i) % 3]);
      sink->Commit();
    } catch (const std::exception& error) {
      std::fprintf(stderr, "%s\n", error.what());
      _exit(1);
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "signal " << WTERMSIG(status);
  ASSERT_EQ(WEXITSTATUS(status), 0);
  ASSERT_EQ(List("frames").size(), 12u);
  for (int i = 0; i < 12; ++i) {
    char name[32];
    std::snprintf(name, sizeof name, "frames/%04d.png", i);
    EXPECT_TRUE(SamePixels(ReadPicture(Path(name), ""), frames[size_t(i) % 3])) << name;
  }
}

}  // namespace
}  // namespace host
