// The real program on small pictures: render with every registered effect and kind, its
// outputs and options, info, thumbnails, --help, the demo, and every kind of bad input.
#include <gtest/gtest.h>
#include <png.h>

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>

#include "host/lib/demo_pictures.h"
#include "host/lib/fit.h"
#include "host/lib/frame_sink.h"
#include "host/lib/guid_text.h"
#include "host/lib/image_files.h"
#include "host/lib/y4m_sink.h"
#include "tests/host/program_runner.h"

namespace host::testing {
namespace {

// A file that cannot be opened reads as an empty string, so two missing files would compare equal.
// Tests therefore check the exit status of the run before they compare what it wrote.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// The captions of the Mode field, in the order of their numbers, so the index of a caption is what
// --kind takes as a number. An effect without that field gives an empty list, and loops over its
// kinds do nothing.
std::vector<std::string> KindsOf(const Effect& effect) {
  const Field* mode = effect.FindField("Mode");
  return mode ? mode->captions : std::vector<std::string>{};
}

// The y4m stream of a picture's frame, converted independently of the sink.
std::string Y4mFrame(const Picture& p) {
  // The planes follow one another at full size, one byte for each pixel, so a 7 x 3 picture gives
  // 6 + 3 * 21 = 69 bytes.
  std::string frame = "FRAME\n";
  for (auto channel : {y4m::Luma, y4m::BlueDifference, y4m::RedDifference}) {
    for (uint32_t px : p.pixels) frame += char(channel(RedOf(px), GreenOf(px), BlueOf(px)));
  }
  return frame;
}

// Gives each test its own scratch folder with two 7 x 3 pictures of different salts and a 5 x 5
// one to pass as a cast. Both sides of the stage are odd, which the y4m and ffmpeg tests rely on.
// from_ and to_ keep the same pixels in memory for comparing with the output.
class ProgramTest : public ScratchTest {
 protected:
  void SetUp() override {
    // The base class creates the folder, so it has to run before the first WritePicture.
    ScratchTest::SetUp();
    from_ = Pattern(7, 3, 1);
    to_ = Pattern(7, 3, 2);
    WritePicture("from.png", from_);
    WritePicture("to.png", to_);
    WritePicture("drop.png", Pattern(5, 5, 3));
  }
  // Renders from.png to to.png and puts the extra arguments last. The caller has to name the
  // output there with -o.
  RunResult Render(const std::string& effect, std::vector<std::string> extra) {
    std::vector<std::string> args = {"render", effect, Path("from.png"), Path("to.png"), "--quiet"};
    args.insert(args.end(), extra.begin(), extra.end());
    return RunMervo(args);
  }
  Picture from_, to_;
};

TEST_F(ProgramTest, EveryKindOfEveryEffectGoesFromTheOldPictureToTheNew) {
  // Without effects the loops below would check nothing and the test would pass.
  ASSERT_FALSE(LoadedPlugin().effects().empty());
  for (const Effect& effect : LoadedPlugin().effects()) {
    for (const std::string& kind : KindsOf(effect)) {
      SCOPED_TRACE(effect.symbol + " " + kind);
      const std::string out =
          Path(effect.ShortName() + "-" + std::to_string(&kind - &KindsOf(effect)[0]) + "/");
      // Four elapsed times give four numbered frames, and final.png is written in addition to
      // them.
      const RunResult run =
          Render(effect.symbol, {"--kind", kind, "--cast", Path("drop.png"), "--elapsed",
                                 "0,700,1400,2000", "--seed", "4242", "-o", out});
      ASSERT_EQ(run.status, 0) << run.err;
      EXPECT_EQ(run.err, "");
      // The output path ends in a slash, so its own filename is empty. parent_path drops the
      // slash, and the filename after that is the folder's name, which List wants.
      EXPECT_EQ(
          List(std::filesystem::path(out).parent_path().filename().string()),
          (std::vector<std::string>{"0000.png", "0001.png", "0002.png", "0003.png", "final.png"}));
      // Step 0 only captures the new picture: the stage still shows the old one.
      EXPECT_TRUE(SamePixels(from_, out + "0000.png"));
      // The end leaves exactly the new picture.
      EXPECT_TRUE(SamePixels(to_, out + "final.png"));
    }
  }
}

// A PNG with the picture's alpha (the host's own writer keeps RGB only).
void WriteAlphaPng(const std::string& path, const Picture& picture) {
  // PNG_FORMAT_BGRA names the bytes in memory order, which on a little-endian machine is blue in
  // the lowest byte of the pixel and alpha in the highest. The row stride of 0 tells libpng that
  // the rows are packed without gaps.
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = png_uint_32(picture.width);
  image.height = png_uint_32(picture.height);
  image.format = PNG_FORMAT_BGRA;
  // A failed ASSERT returns from this helper only; the test that called it goes on, with the
  // failure recorded.
  ASSERT_TRUE(png_image_write_to_file(&image, path.c_str(), 0, picture.pixels.data(), 0, nullptr))
      << image.message;
}

// Renders each kind three times: without a cast, with the expected picture as cast, and with a
// plain red one. The first two must agree and the third must differ, which shows both which
// picture is lent and that the kind really draws with it.
TEST_F(ProgramTest, KindsThatDrawWithAPictureWorkWithoutACast) {
  WritePicture("big-from.png", Pattern(64, 48, 1));
  WritePicture("big-to.png", Pattern(64, 48, 2));
  // Each such kind with the picture it is lent: the same picture given with --cast, under any
  // name, draws the same frames.
  WriteAlphaPng(Path("a-drop.png"), DropPicture(48));
  WritePicture("a-texture.png", TexturePicture(128));
  WriteAlphaPng(Path("an-ember.png"), EmberPicture(32));
  Picture red(5, 5);
  for (uint32_t& pixel : red.pixels) pixel = Rgb(255, 0, 0);
  WritePicture("red.png", red);
  // same_as is the scratch file holding the picture that the kind is expected to use when no cast
  // is given.
  const struct {
    const char* effect;
    const char* kind;
    const char* same_as;
  } kinds[] = {
      {"Water", "Circles", "a-drop.png"},    {"Water", "Rain", "a-drop.png"},
      {"Water", "Reflect", "a-texture.png"}, {"Water", "blur", "a-texture.png"},
      {"Earth", "Break", "a-texture.png"},   {"Fire", "Circle", "an-ember.png"},
  };
  // The seed and the elapsed times are the same for each run, so the cast is the only thing that
  // can make the frames of one transition differ.
  const auto render = [&](const std::string& transition, const std::string& out,
                          std::vector<std::string> more) {
    std::vector<std::string> args = {
        "render", transition, Path("big-from.png"), Path("big-to.png"), "--quiet",
        "--seed", "77",       "--elapsed",          "0,600,1200,2000",  "-o",
        Path(out)};
    args.insert(args.end(), more.begin(), more.end());
    return RunMervo(args);
  };
  for (const auto& k : kinds) {
    const std::string transition = std::string(k.effect) + ":" + k.kind;
    SCOPED_TRACE(transition);
    const RunResult built_in = render(transition, "built-in/", {});
    ASSERT_EQ(built_in.status, 0) << built_in.err;
    EXPECT_EQ(built_in.err, "");
    const RunResult given = render(transition, "given/", {"--cast", Path(k.same_as)});
    ASSERT_EQ(given.status, 0) << given.err;
    const RunResult red = render(transition, "red/", {"--cast", Path("red.png")});
    ASSERT_EQ(red.status, 0) << red.err;
    // The frame of the third elapsed time, 1200 ms, when the transition is under way. The first
    // frame would show the old picture whatever the cast holds.
    const std::string middle = "0002.png";
    // The files are compared inside EXPECT_TRUE, so a failure does not print their binary
    // contents.
    EXPECT_TRUE(ReadFile(Path("built-in/" + middle)) == ReadFile(Path("given/" + middle)));
    EXPECT_TRUE(ReadFile(Path("built-in/" + middle)) != ReadFile(Path("red/" + middle)));
    // The frame must also differ from the old picture, since a kind that drew nothing would have
    // no use for the cast.
    EXPECT_FALSE(SamePixels(ReadPicture(Path("big-from.png"), "from"), Path("built-in/" + middle)));
    // The next kind writes to the same three folders, and must not be compared with frames left by
    // this one.
    for (const char* folder : {"built-in", "given", "red"})
      std::filesystem::remove_all(Path(folder));
  }
  // A member the cast does not hold says so, and what to pass.
  const std::vector<std::string> before = List();
  // Naming a member rules out the built-in picture: without --cast there is no "spray" to find,
  // and the run has to stop instead of drawing with something else.
  const RunResult missing = render("Water:Reflect", "x.mp4", {"--member", "spray"});
  EXPECT_EQ(missing.status, 1);
  EXPECT_EQ(
      missing.err,
      "mervo: Water \"Reflect\" draws with a picture, but the cast has no member \"spray\": "
      "pass --cast FILE (a PNG, JPEG or BMP), or name no member to draw with the built-in one "
      "(a rippled texture that tiles, 128 x 128)\n");
  // The refused run must not have created x.mp4.
  EXPECT_EQ(List(), before);
}

// Counts the files: n steps leave n numbered frames and one final.png, so four steps give five
// files and a single step gives two.
TEST_F(ProgramTest, FpsStepsAreNumberedFramesEndingAtTheDuration) {
  const Effect& effect = LoadedPlugin().effects().front();
  // 100 ms at 30 frames a second: steps at 0, 33, 66 and 100 ms.
  const RunResult run = Render(effect.ShortName(), {"--duration", "100", "-o", Path("out/")});
  ASSERT_EQ(run.status, 0) << run.err;
  EXPECT_EQ(List("out"), (std::vector<std::string>{"0000.png", "0001.png", "0002.png", "0003.png",
                                                   "final.png"}));
  // A duration of 0 takes one step, which ends the transition at once.
  const RunResult zero = Render(effect.ShortName(), {"--duration", "0", "-o", Path("zero/")});
  ASSERT_EQ(zero.status, 0) << zero.err;
  EXPECT_EQ(List("zero"), (std::vector<std::string>{"0000.png", "final.png"}));
  EXPECT_TRUE(SamePixels(to_, Path("zero/final.png")));
}

// Checks the stream byte by byte at both ends: the header, the first frame and the last. The size
// is odd both ways, which C444 can hold because its colour planes are as large as the luma plane.
TEST_F(ProgramTest, Y4mHoldsEveryStepThenTheFinalStageAtOddSizes) {
  for (const Effect& effect : LoadedPlugin().effects()) {
    SCOPED_TRACE(effect.symbol);
    const std::string out = Path(effect.ShortName() + ".y4m");
    // The elapsed times decide how many steps there are; --fps shows up only as F12:1 in the
    // header.
    const RunResult run =
        Render(effect.ShortName(), {"--elapsed", "0,1000,2000", "--fps", "12", "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    const std::string video = ReadFile(out);
    const std::string header = "YUV4MPEG2 W7 H3 F12:1 Ip A1:1 C444 XCOLORRANGE=LIMITED\n";
    // The 6 bytes are "FRAME" and its newline, followed by three planes of 7 * 3 bytes, 69 in all.
    const size_t frame_size = 6 + 3 * 7 * 3;
    // This has to be an ASSERT, because the substr calls below count on the video being at least
    // this long.
    ASSERT_EQ(video.size(), header.size() + 4 * frame_size);  // three steps and the end
    EXPECT_EQ(video.substr(0, header.size()), header);
    // The step at 0 ms still shows the old picture, and the frame added after the last step is
    // exactly the new one.
    EXPECT_EQ(video.substr(header.size(), frame_size), Y4mFrame(from_));
    EXPECT_EQ(video.substr(video.size() - frame_size), Y4mFrame(to_));
  }
}

// Runs the same command twice in separate processes, with only the output name changed, and wants
// the same bytes. Whatever a kind draws at random must therefore come from --seed alone, and not
// from the clock or the process.
TEST_F(ProgramTest, SeedMakesEveryKindRepeatExactly) {
  WritePicture("from16.png", Pattern(16, 12, 5));
  WritePicture("to16.png", Pattern(16, 12, 6));
  for (const Effect& effect : LoadedPlugin().effects()) {
    for (size_t k = 0; k < KindsOf(effect).size(); ++k) {
      SCOPED_TRACE(effect.symbol + " kind " + std::to_string(k));
      std::string videos[2];
      for (int i = 0; i < 2; ++i) {
        const std::string out = Path("seed" + std::to_string(i) + ".y4m");
        const RunResult run =
            RunMervo({"render", effect.symbol, Path("from16.png"), Path("to16.png"), "--kind",
                      std::to_string(k), "--cast", Path("drop.png"), "--duration", "600", "--seed",
                      "86399999", "-o", out});
        ASSERT_EQ(run.status, 0) << run.err;
        videos[i] = ReadFile(out);
      }
      EXPECT_EQ(videos[0], videos[1]);
    }
  }
}

// Gives the same choice once as captions in changed case and once as numbers, and compares the
// videos. With the seed fixed, equal bytes mean that both forms chose the same kind and direction.
TEST_F(ProgramTest, KindsAndDirectionsByCaptionInAnyCaseOrByNumber) {
  for (const Effect& effect : LoadedPlugin().effects()) {
    const std::vector<std::string> kinds = KindsOf(effect);
    const Field* direction = effect.FindField("Direction");
    // The second direction is used below, so it has to exist. With two kinds or more, the last one
    // is also a different kind from number 0.
    if (kinds.size() < 2 || !direction || direction->captions.size() < 2) continue;
    SCOPED_TRACE(effect.symbol);
    std::string caption_upper = kinds.back(), direction_lower = direction->captions[1];
    // toupper and tolower are undefined for negative values, which a plain char can have for bytes
    // above 127.
    for (char& c : caption_upper) c = char(std::toupper(static_cast<unsigned char>(c)));
    for (char& c : direction_lower) c = char(std::tolower(static_cast<unsigned char>(c)));
    const RunResult by_caption =
        Render(effect.symbol, {"--kind", caption_upper, "--direction", direction_lower, "--seed",
                               "7", "--duration", "300", "-o", Path("a.y4m")});
    // kinds.back() has the number kinds.size() - 1, and captions[1] has the number 1, so these
    // arguments match the captions above.
    const RunResult by_number =
        Render(effect.symbol, {"--kind", std::to_string(kinds.size() - 1), "--direction", "1",
                               "--seed", "7", "--duration", "300", "-o", Path("b.y4m")});
    ASSERT_EQ(by_caption.status, 0) << by_caption.err;
    ASSERT_EQ(by_number.status, 0) << by_number.err;
    EXPECT_EQ(ReadFile(Path("a.y4m")), ReadFile(Path("b.y4m")));
  }
}

TEST_F(ProgramTest, EffectNamesWithOrWithoutMervoInAnyCase) {
  const Effect& effect = LoadedPlugin().effects().front();
  std::string lower = effect.ShortName();
  for (char& c : lower) c = char(std::tolower(static_cast<unsigned char>(c)));
  // For a short name of Water the spellings are water, the registered symbol, and mervowater. The
  // three runs share one output name, so the second and third also have to replace an existing
  // file.
  for (const std::string& name : {lower, effect.symbol, "mervo" + lower}) {
    EXPECT_EQ(Render(name, {"--duration", "50", "-o", Path("n.y4m")}).status, 0) << name;
  }
}

TEST_F(ProgramTest, ToIsFittedToTheStageOfFrom) {
  const Picture wide = Pattern(14, 2, 9);  // half as high as wide again: bars above and below
  WritePicture("wide.png", wide);
  const Effect& effect = LoadedPlugin().effects().front();
  const RunResult run = RunMervo({"render", effect.symbol, Path("from.png"), Path("wide.png"),
                                  "--duration", "50", "-o", Path("fit/")});
  ASSERT_EQ(run.status, 0) << run.err;
  // At the width of 7 the 14 x 2 picture becomes 7 x 1, which leaves two of the three rows for the
  // bars. The expected picture comes from FitToStage itself, so this checks that render fits TO
  // that way, not the arithmetic of the fit.
  EXPECT_TRUE(SamePixels(FitToStage(wide, 7, 3, "wide"), Path("fit/final.png")));
}

TEST_F(ProgramTest, ListShowsEveryEffectWithTheDialogsCaptions) {
  const RunResult run = RunMervo({"render", "--list"});
  ASSERT_EQ(run.status, 0) << run.err;
  for (const Effect& effect : LoadedPlugin().effects()) {
    // The newline after the symbol makes sure that it ends its line, so a longer name that only
    // begins with it does not count.
    EXPECT_TRUE(Contains(run.out, effect.symbol + "\n")) << effect.symbol;
    for (const Field& field : effect.fields) {
      for (size_t i = 0; i < field.captions.size(); ++i) {
        // Each caption must stand after its index, as in 0 "Circles", because that index is what
        // the options accept as a number. This covers all fields with captions, not just the
        // kinds.
        EXPECT_TRUE(Contains(run.out, std::to_string(i) + " \"" + field.captions[i] + "\""))
            << effect.symbol << " " << field.captions[i];
      }
    }
  }
}

TEST_F(ProgramTest, InfoListsTheClassTableAndRegistryEntries) {
  const RunResult run = RunMervo({"info"});
  ASSERT_EQ(run.status, 0) << run.err;
  // The path and the version have to stand on consecutive lines. The text ends at the comma, so
  // what follows on the version line is left open.
  EXPECT_TRUE(Contains(run.out, "plug-in " + std::string(MERVO_PLUGIN_DIR) +
                                    "/mervo.x32\n"
                                    "  version " MERVO_VERSION ", protocol version 3,"))
      << run.out;
  // The expected names and ids come from the same plug-in folder loaded in this process, so the
  // test follows the plug-in when its classes change.
  for (const ClassEntry& entry : LoadedPlugin().classes()) {
    EXPECT_TRUE(Contains(run.out, entry.name)) << entry.name;
    EXPECT_TRUE(Contains(run.out, GuidText(entry.id))) << entry.name;
  }
  for (const Effect& effect : LoadedPlugin().effects()) {
    EXPECT_TRUE(Contains(run.out, "symbolString = \"" + effect.symbol + "\""));
  }
  EXPECT_TRUE(Contains(run.out, "transitionDefaultDuration = 2000"));
}

TEST_F(ProgramTest, PluginIsFoundThroughTheOptionAndTheEnvironment) {
  // The copy lies in a folder that only this test knows, so its path can appear in the output only
  // if the option or the variable was followed.
  std::filesystem::create_directories(Path("plugins"));
  std::filesystem::copy_file(std::string(MERVO_PLUGIN_DIR) + "/mervo.x32",
                             Path("plugins/mervo.x32"));
  const RunResult by_option = RunMervo({"info", "--plugins", Path("plugins")});
  EXPECT_TRUE(Contains(by_option.out, "plug-in " + Path("plugins/mervo.x32"))) << by_option.out;
  RunOptions env;
  env.env = {{"MERVO_PLUGINS", Path("plugins")}};
  const RunResult by_env = RunMervo({"info"}, env);
  EXPECT_TRUE(Contains(by_env.out, "plug-in " + Path("plugins/mervo.x32"))) << by_env.out;
}

TEST_F(ProgramTest, ThumbnailsFillTheGivenSize) {
  for (const Effect& effect : LoadedPlugin().effects()) {
    const std::string out = Path(effect.ShortName() + ".png");
    const RunResult run = RunMervo({"thumbnail", effect.ShortName(), "--size", "40x30", "-o", out});
    ASSERT_EQ(run.status, 0) << run.err;
    // ReadPicture throws when it cannot read the file, which fails the test before the sizes are
    // compared.
    const Picture thumbnail = ReadPicture(out, "");
    EXPECT_EQ(thumbnail.width, 40);
    EXPECT_EQ(thumbnail.height, 30);
  }
  // A width of 0 must be refused with the option and its value quoted as they were given.
  const RunResult bad = RunMervo({"thumbnail", "Water", "--size", "0x30", "-o", Path("t.png")});
  EXPECT_NE(bad.status, 0);
  EXPECT_TRUE(Contains(bad.err, "--size \"0x30\"")) << bad.err;
}

TEST_F(ProgramTest, EveryCommandHasHelp) {
  for (const char* command : {"render", "play", "edit", "info", "thumbnail", "demo"}) {
    const RunResult run = RunMervo({command, "--help"});
    EXPECT_EQ(run.status, 0) << command;
    EXPECT_TRUE(Contains(run.out, "Usage")) << command << ": " << run.out;
  }
  EXPECT_EQ(RunMervo({"--help"}).status, 0);
  const RunResult none = RunMervo({});  // a command is needed
  EXPECT_EQ(none.status, 1);
  // rfind with position 0 can match only at the very start, so a result of 0 means that the
  // message begins with this text. The list of commands is cut after the first one, which leaves
  // the others free to change.
  EXPECT_EQ(none.err.rfind("mervo: a command is needed; the commands are render, ", 0), 0u)
      << none.err;
  const RunResult version = RunMervo({"--version"});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out, "mervo " MERVO_VERSION "\n");
}

// ---- bad input ---------------------------------------------------------------------------

class BadInputTest : public ProgramTest {
 protected:
  // One line on stderr starting with "mervo: ", a non-zero exit (not a crash), and nothing
  // left in the scratch folder beyond what the test put there.
  void ExpectRefused(const RunResult& run, const std::string& message,
                     const std::vector<std::string>& files_before) {
    // A crash is checked first because its status is -1, and the signal explains more than the
    // wrong status would.
    EXPECT_EQ(run.signal, 0) << "crashed: " << run.err;
    EXPECT_EQ(run.status, 1);
    EXPECT_EQ(run.err.rfind("mervo: ", 0), 0u) << run.err;
    EXPECT_EQ(std::count(run.err.begin(), run.err.end(), '\n'), 1) << run.err;
    EXPECT_TRUE(Contains(run.err, message)) << "wanted \"" << message << "\" in " << run.err;
    // Only names in the top folder are compared. files_before must be taken after the test has
    // written its own inputs and before the run.
    EXPECT_EQ(List(), files_before);
  }
};

TEST_F(BadInputTest, RenderRefusesWithOneClearLine) {
  std::ofstream(Path("text.png")) << "not a picture";
  // The length is given because the text holds zero bytes; without it the string would end after
  // the first byte.
  std::ofstream(Path("short.bin"), std::ios::binary) << std::string("\x01\x00\x00", 3);
  // Scaled to the stage width of 7, a 300 x 1 picture would be about 0.02 of a row high, so
  // nothing of it would be left to show.
  WritePicture("line.png", Picture(300, 1));
  const std::vector<std::string> before = List();
  // The short names joined with commas in registration order, which is how the message for an
  // unknown effect has to list them.
  std::string effects;
  for (const Effect& e : LoadedPlugin().effects())
    effects += (effects.empty() ? "" : ", ") + e.ShortName();
  // Holds the short name of whichever effect is registered first.
  const std::string water = LoadedPlugin().effects().front().ShortName();
  const std::string first_kind = "\"" + KindsOf(LoadedPlugin().effects().front()).at(0) + "\"";
  const std::string from = Path("from.png"), to = Path("to.png"), out = Path("out.y4m");
  // message is a part that must occur somewhere in the one line on stderr, not the whole line.
  struct Case {
    std::vector<std::string> args;
    std::string message;
  };
  // The inputs that a case does not mean to spoil are valid, so the message can be tied to one
  // mistake. The case with no/such/dir also requires that no missing folders are created on the
  // way, since "no" would show in the listing.
  const std::vector<Case> cases = {
      {{"render", water, Path("missing.png"), to, "-o", out},
       "cannot read " + Path("missing.png") + " (FROM)"},
      {{"render", water, from, Path("missing.png"), "-o", out}, "(TO): No such file"},
      {{"render", water, Path("text.png"), to, "-o", out}, "is not a PNG, JPEG or BMP picture"},
      {{"render", water, from, Path("line.png"), "-o", out},
       "cannot be fitted to the stage of 7 x 3"},
      {{"render", water, from, to, "--cast", Path("text.png"), "-o", out}, "(cast) is not a PNG"},
      {{"render", "Smoke", from, to, "-o", out},
       "unknown effect \"Smoke\"; the effects are " + effects},
      {{"render", water, from, to, "--kind", "Tornado", "-o", out}, "0 " + first_kind},
      {{"render", water, from, to, "--kind", "99", "-o", out}, "--kind 99 is not one of"},
      {{"render", water, from, to, "--direction", "Up and away", "-o", out},
       "--direction \"Up and away\""},
      {{"render", water, from, to, "--start-color", "red", "-o", out}, "--start-color"},
      {{"render", water, from, to, "--elapsed", "0,x", "-o", out}, "--elapsed: \"x\" (entry 2)"},
      {{"render", water, from, to, "--settings", Path("short.bin"), "-o", out},
       Path("short.bin") + ": the settings do not parse: "},
      {{"render", water, from, to, "--settings", Path("none.bin"), "-o", out},
       "cannot read " + Path("none.bin")},
      {{"render", water, from, to, "-o", Path("no/such/dir/out.y4m")},
       "cannot write " + Path("no/such/dir/out.y4m")},
      {{"render", water, from, to, "-o", Path("out.txt")}, "the output must be a folder"},
      {{"render", water, from, to}, "render needs -o OUT"},
      // What the command-line parser itself refuses reads and exits the same way.
      {{"render", water, from, to, "--fps", "0", "-o", out}, "--fps \"0\" is not a frame rate"},
      {{"render", water, from, to, "--frobnicate", "-o", out}, "--frobnicate"},
      {{"render", water, from, to, "--duration", "soon", "-o", out}, "--duration"},
      {{"frobnicate", from}, "unknown command \"frobnicate\"; the commands are render, play,"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.message);
    // All cases share one listing, so a file left by one refused run also makes the later cases
    // fail; the first failure is the one to look at.
    ExpectRefused(RunMervo(c.args), c.message, before);
  }
}

// Tries five options on each effect. Whether the plug-in gives the effect the matching field
// decides if the run must succeed or be refused, so the test needs no table of effects.
TEST_F(BadInputTest, SettingsAnEffectDoesNotHaveAreRefused) {
  const std::vector<std::string> before = List();
  for (const Effect& effect : LoadedPlugin().effects()) {
    for (const auto& [option, value, field] :
         std::vector<std::tuple<std::string, std::string, std::string>>{
             {"--size", "50", "Size"},
             {"--deformation", "10", "Deformation"},
             {"--pieces", "4x3", "SizeX"},
             {"--border", "", "DrawBorder"},
             {"--end-color", "#102030", "EndColor"}}) {
      std::vector<std::string> args = {option};
      // An empty value marks an option that takes none, here --border; passing "" would add an
      // empty argument.
      if (!value.empty()) args.push_back(value);
      args.insert(args.end(), {"--duration", "50", "-o", Path("s.y4m")});
      const RunResult run = Render(effect.symbol, args);
      if (effect.FindField(field)) {
        EXPECT_EQ(run.status, 0) << effect.symbol << " " << option << ": " << run.err;
        // A successful run leaves its video, which would count as an unexpected file in the next
        // refusal.
        std::filesystem::remove(Path("s.y4m"));
      } else {
        ExpectRefused(run, effect.ShortName() + " has no setting for " + option, before);
      }
    }
  }
}

TEST_F(BadInputTest, AFullDiskLeavesNoPartialFile) {
  Picture noise(64, 64);  // hardly compresses
  uint32_t seed = 1;
  // The arithmetic wraps at 32 bits, which is well defined for unsigned values. The shift drops
  // the lowest byte, the least random one of such a generator, and leaves the fourth byte of the
  // pixel 0.
  for (uint32_t& p : noise.pixels) p = (seed = seed * 1664525u + 1013904223u) >> 8;
  WritePicture("big.png", noise);
  const std::vector<std::string> before = List();
  // A file-size limit stands in for a full disk: writes fail with "File too large".
  RunOptions limited;
  // A y4m frame of 64 x 64 takes 6 + 3 * 4096 = 12294 bytes. The first one fits in 20000 and the
  // second does not, so the write fails with part of the file on disk, and that part has to be
  // removed. Crossing the limit also raises SIGXFSZ, which kills a process by default, so the
  // program must survive that signal to report the error.
  limited.file_size_limit = 20000;
  const std::string effect = LoadedPlugin().effects().front().symbol;
  ExpectRefused(
      RunMervo({"render", effect, Path("big.png"), Path("big.png"), "-o", Path("big.y4m")},
               limited),
      "cannot write " + Path("big.y4m") + ": File too large", before);
  limited.file_size_limit = 2000;  // below one PNG frame
  // The noise keeps a PNG near its 12288 bytes of colour data, so the very first frame fails. The
  // folder "frames" is not in the earlier listing either, so it must not remain.
  ExpectRefused(
      RunMervo({"render", effect, Path("big.png"), Path("big.png"), "-o", Path("frames/")},
               limited),
      "File too large", std::vector<std::string>(before));
}

TEST_F(BadInputTest, AStageThatDoesNotFitInMemoryIsRefusedBeforeItIsAllocated) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the address sanitizer needs more address space than the limit leaves";
#else
  // One copy takes 4500 * 4500 * 4 = 81000000 bytes. This process makes it without a limit, as
  // data_limit applies to the child alone.
  WritePicture("huge.png", Picture(4500, 4500));
  const std::vector<std::string> before = List();
  RunOptions limited;
  // This is 512 MiB, more than a single copy of the picture takes, so the refusal has to rest on
  // what the whole run would need. The message must give the size of FROM, and the amount after
  // "about" is left open.
  limited.data_limit = rlim_t(512) << 20;
  ExpectRefused(RunMervo({"render", LoadedPlugin().effects().front().symbol, Path("huge.png"),
                          Path("to.png"), "-o", Path("h.y4m")},
                         limited),
                "(FROM) of 4500 x 4500 pixels needs about", before);
#endif
}

TEST_F(BadInputTest, MissingFfmpegNamesThePackage) {
  const std::vector<std::string> before = List();
  RunOptions no_path;
  // The folder is never created, so a search along PATH finds nothing, even where ffmpeg is
  // installed. The program itself still starts, because RunProgram hands execv a full path and
  // does not search.
  no_path.env = {{"PATH", Path("empty")}};
  ExpectRefused(RunMervo({"render", LoadedPlugin().effects().front().symbol, Path("from.png"),
                          Path("to.png"), "-o", Path("v.mp4")},
                         no_path),
                "Debian package \"ffmpeg\"", before);
}

TEST_F(ProgramTest, VideosThroughFfmpegPadOddSizesWhereTheFormatNeedsIt) {
  if (FindFfmpeg().empty()) GTEST_SKIP() << "ffmpeg is not installed";
  const std::string effect = LoadedPlugin().effects().front().symbol;
  // The 7 x 3 stage is padded to the next even size, 8 x 4, for three of the formats, while the
  // GIF keeps its odd size.
  for (const auto& [name, size] : std::vector<std::pair<std::string, std::string>>{
           {"v.mp4", "8x4"}, {"v.webm", "8x4"}, {"v.mkv", "8x4"}, {"v.gif", "7x3"}}) {
    const RunResult run = Render(effect, {"--duration", "100", "-o", Path(name)});
    ASSERT_EQ(run.status, 0) << name << ": " << run.err;
    // These options make ffprobe print just width and height with an x between them, as in 8x4.
    // The shell sends that to probe.txt in the scratch folder.
    const std::string command =
        "ffprobe -v error -select_streams v:0 -show_entries stream=width,height "
        "-of csv=s=x:p=0 '" +
        Path(name) + "' > '" + Path("probe.txt") + "'";
    ASSERT_EQ(std::system(command.c_str()), 0) << name;
    // The line break at the end has to go before the text can equal the expected size.
    std::string probed = ReadFile(Path("probe.txt"));
    while (!probed.empty() && (probed.back() == '\n' || probed.back() == '\r')) probed.pop_back();
    EXPECT_EQ(probed, size) << name;
  }
}

TEST_F(ProgramTest, DemoWritesEveryKindASheetPerEffectAndAnIndex) {
  const RunResult run = RunMervo({"demo", Path("demo"), "--size", "32x24", "--duration", "100",
                                  "--fps", "20", "--frames", "--quiet"});
  ASSERT_EQ(run.status, 0) << run.err;
  const std::string index = ReadFile(Path("demo/index.html"));
  for (const Effect& effect : LoadedPlugin().effects()) {
    EXPECT_TRUE(Contains(index, effect.ShortName())) << effect.symbol;
    std::string slug = effect.ShortName();
    // The demo's files and folders use the short name in lower case, while the index shows it as
    // it is.
    for (char& c : slug) c = char(std::tolower(static_cast<unsigned char>(c)));
    const Picture sheet = ReadPicture(Path("demo/" + slug + "-sheet.png"), "");
    // A lower bound of 12 rows for each kind, half the height given with --size: five kinds need a
    // sheet more than 60 high. The exact layout stays free.
    EXPECT_GT(sheet.height, 12 * int32_t(KindsOf(effect).size())) << effect.symbol;
    size_t folders = 0;
    // Each entry must be a folder with its own final.png, which --frames leaves for each kind. A
    // stray file here would fail this check and also the count below.
    for (const auto& entry : std::filesystem::directory_iterator(Path("demo/" + slug))) {
      EXPECT_TRUE(std::filesystem::exists(entry.path() / "final.png")) << entry.path();
      ++folders;
    }
    EXPECT_EQ(folders, KindsOf(effect).size()) << effect.symbol;
    // The tags around the caption keep a kind from being found just because its name occurs inside
    // other text.
    for (const std::string& kind : KindsOf(effect))
      EXPECT_TRUE(Contains(index, "<b>" + kind + "</b>")) << kind;
  }
}

}  // namespace
}  // namespace host::testing
