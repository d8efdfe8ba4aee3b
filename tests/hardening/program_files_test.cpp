// The mervo program handed hostile files and outputs: one clear line and a non-zero exit, and
// nothing written or replaced; and a folder of frames that always holds one run's frames.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/lib/frame_sink.h"
#include "tests/host/program_runner.h"

namespace host::testing {
namespace {

// Each test starts in a scratch folder holding from.png and to.png, two 32 x 24 pictures made from
// different seeds. List() gives the folder's contents, which lets a test prove that a refused run
// left nothing behind.
class ProgramFiles : public ScratchTest {
 protected:
  void SetUp() override {
    // An override hides the base version, so it has to be called here, before the first picture is
    // written.
    ScratchTest::SetUp();
    from_ = WritePicture("from.png", Pattern(32, 24, 1));
    to_ = WritePicture("to.png", Pattern(32, 24, 2));
  }
  // A one-line error, and no crash.
  static void ExpectOneLineError(const RunResult& run, const std::string& message) {
    // The status must be exactly 1, and the whole of standard error is compared, so a second line,
    // a warning or a missing newline fails too.
    EXPECT_EQ(run.status, 1) << run.err;
    EXPECT_EQ(run.err, "mervo: " + message + "\n");
  }
  std::string from_, to_;
};

TEST_F(ProgramFiles, AFileThatIsNoPictureIsNamedWithWhatItIsUsedAs) {
  // The word in brackets is the part the file plays in the command: cast, TO or settings.
  ExpectOneLineError(RunMervo({"render", "Wind", from_, to_, "--cast", "/tmp", "-o", Path("o/")}),
                     "cannot read /tmp (cast): it is a folder, not a file");
  const std::string pipe = Path("pipe");
  // Nothing ever writes to this pipe. Opening it for reading would normally block until a writer
  // came, so the program has to look at the file's type first or the test hangs.
  ASSERT_EQ(mkfifo(pipe.c_str(), 0600), 0);
  ExpectOneLineError(RunMervo({"render", "Wind", from_, pipe, "-o", Path("o/")}),
                     "cannot read " + pipe + " (TO): it is a named pipe, not a file");
  // /dev/urandom has no end, so reading it whole would never finish.
  ExpectOneLineError(
      RunMervo({"render", "Wind", from_, to_, "--settings", "/dev/urandom", "-o", Path("o/")}),
      "cannot read /dev/urandom (settings): it is a device, not a file");
  // No "o" entry: all three runs were refused before the output folder was made.
  EXPECT_EQ(List(), (std::vector<std::string>{"from.png", "pipe", "to.png"}));
}

// Items count from 1, so the second input is item 2. The path shows twice, once to label the item
// and once in the reason.
TEST_F(ProgramFiles, AMissingClipInAJoinIsNamedByItsPlace) {
  const std::string clip = Path("missing.mp4");
  ExpectOneLineError(RunMervo({"join", from_, clip, "--transition", "Wind", "-o", Path("j.y4m")}),
                     "item 2 (" + clip + "): cannot read " + clip + ": No such file or directory");
}

// Render calls its input FROM, while join gives the item's number. The picture from_ is the target
// of the first and third runs, and its bytes are compared after each.
TEST_F(ProgramFiles, AnOutputThatNamesAnInputIsRefusedAndTheInputKept) {
  std::ifstream before(from_, std::ios::binary);
  const std::string bytes((std::istreambuf_iterator<char>(before)), {});
  ExpectOneLineError(RunMervo({"render", "Wind", from_, to_, "-o", from_}),
                     "the output " + from_ + " is " + from_ +
                         " (FROM), which it would replace; choose another "
                         "output");
  std::ifstream after(from_, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(after)), {}), bytes);
  const RunResult join = RunMervo({"join", from_, to_, "--transition", "Wind", "-o", to_});
  EXPECT_EQ(join.status, 1) << join.err;
  EXPECT_NE(join.err.find("(item 2), which it would replace"), std::string::npos) << join.err;
  // Here the output itself is harmless; it is the saved movie that would land on an input.
  const RunResult saved = RunMervo(
      {"join", from_, to_, "--transition", "Wind", "--save-movie", from_, "-o", Path("j.y4m")});
  EXPECT_EQ(saved.status, 1) << saved.err;
  EXPECT_NE(saved.err.find("(item 1), which it would replace"), std::string::npos) << saved.err;
  std::ifstream kept(from_, std::ios::binary);
  EXPECT_EQ(std::string((std::istreambuf_iterator<char>(kept)), {}), bytes);
}

TEST_F(ProgramFiles, AMovieThatCannotFitOnTheDiskOrHasNoScoreIsRefused) {
  // One picture held for 2147483647 ms: 64 million 4K frames, some 1.6 PB.
  std::ofstream(Path("long.json")) << R"({"format": "mervo-movie", "version": 1,
      "stage": {"width": 3840, "height": 2160}, "fps": 30,
      "score": [{"frame": "from.png", "duration": 2147483647}]})";
  const RunResult run = RunMervo({"play", Path("long.json"), "-o", Path("long.y4m")});
  EXPECT_EQ(run.status, 1);
  // At 30 a second, 2147483647 ms is 64424509.4 frame lengths, and the frame that has begun
  // counts, hence 64424510. Searching backwards from position 0 makes rfind a test of how the
  // message starts; its end is left open.
  EXPECT_EQ(
      run.err.rfind("mervo: cannot write " + Path("long.y4m") + ": its 64424510 frames need ", 0),
      0u)
      << run.err;
  std::ofstream(Path("empty.json")) << R"({"format": "mervo-movie", "version": 1,
      "stage": {"width": 32, "height": 24}, "score": []})";
  ExpectOneLineError(RunMervo({"play", Path("empty.json"), "-o", Path("empty.y4m")}),
                     Path("empty.json") +
                         ": score: is empty; a movie needs at least one frame "
                         "or clip");
  // Only the movies the test wrote have joined the pictures; neither y4m file was begun.
  EXPECT_EQ(List(), (std::vector<std::string>{"empty.json", "from.png", "long.json", "to.png"}));
}

TEST_F(ProgramFiles, AFolderOfFramesHoldsOnlyTheLastRunsFrames) {
  ASSERT_EQ(RunMervo({"render", "Wind", from_, to_, "--kind", "Sand", "-o", Path("f/")}).status, 0);
  ASSERT_EQ(List("f").size(), 62u);  // 0000 to 0060 and final.png
  // 500 ms takes steps 0 to 15, so 0016.png to 0060.png from the longer run must be gone as well
  // as the first 16 replaced.
  const RunResult shorter =
      RunMervo({"render", "Wind", from_, to_, "--duration", "500", "-o", Path("f/")});
  ASSERT_EQ(shorter.status, 0) << shorter.err;
  std::vector<std::string> expected;
  for (int i = 0; i <= 15; ++i) {
    char name[16];
    std::snprintf(name, sizeof name, "%04d.png", i);
    expected.push_back(name);
  }
  // Digits sort before letters, so final.png comes last in the listing.
  expected.push_back("final.png");
  EXPECT_EQ(List("f"), expected);
}

TEST_F(ProgramFiles, ASecondRunIntoATakenFolderIsRefused) {
  // This process holds the folder as a run in progress does.
  const std::unique_ptr<FrameSink> running =
      OpenPngFolder(Path("f"), SinkOptions{.width = 32, .height = 24});
  // The sink has to stay open while this run is tried, which is why it is kept in a variable. It
  // was opened in the test's own process, so the message must carry the test's process number.
  const RunResult second = RunMervo({"render", "Wind", from_, to_, "-o", Path("f/")});
  ExpectOneLineError(second, "cannot write into " + Path("f/") + ": another run (process " +
                                 std::to_string(getpid()) +
                                 ") is writing its frames there; wait for it to end or choose "
                                 "another folder");
}

}  // namespace
}  // namespace host::testing
