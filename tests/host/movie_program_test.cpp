// Movies through the real program: play to frames and video, and edit a transition's settings
// through its dialog, scripted or from standard input.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/lib/asset_settings.h"
#include "host/lib/base64.h"
#include "host/lib/guid_text.h"
#include "host/lib/movie_file.h"
#include "host/lib/y4m_sink.h"
#include "tests/host/program_runner.h"

namespace host::testing {
namespace {

// Reads the bytes unchanged, which the before and after comparisons rely on. A file that cannot be
// opened gives an empty string, not an error.
std::string ReadFile(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

bool Contains(const std::string& text, const std::string& part) {
  return text.find(part) != std::string::npos;
}

// Gives null when the plug-in has no such effect, and the tests of its dialog then skip.
const Effect* FindEffect(const std::string& symbol) {
  for (const Effect& effect : LoadedPlugin().effects()) {
    if (effect.symbol == symbol) return &effect;
  }
  return nullptr;
}

// Puts three small pictures into the scratch directory and keeps the two used as frames in memory,
// so that a test can compare the program's output with their pixels.
class MovieProgramTest : public ScratchTest {
 protected:
  void SetUp() override {
    ScratchTest::SetUp();
    a_ = Pattern(6, 4, 1);
    b_ = Pattern(6, 4, 2);
    WritePicture("a.png", a_);
    WritePicture("b.png", b_);
    WritePicture("drop.png", Pattern(3, 3, 3));
  }
  // A movie of 6 x 4 at 10 frames a second: "a" for 100 ms, then for each class a transition
  // of 200 ms to the other picture, which is held for 100 ms.
  std::string WriteMovie(const std::vector<std::string>& transitions,
                         const std::string& extra = "") {
    std::string score = R"({"frame": "a.png", "duration": 100})";
    bool at_a = true;
    for (const std::string& t : transitions) {
      // Flipped before it is used: the first transition leads to "b", the second back to "a". With
      // no transitions the movie is the single frame "a".
      at_a = !at_a;
      score += R"(, {"transition": )" + t + R"(}, {"frame": ")" + (at_a ? "a" : "b") +
               R"(.png", "duration": 100})";
    }
    // The stream is a temporary and closes with this statement, so the program finds a complete
    // file. `extra` goes just before the score and must end with a comma.
    std::ofstream(Path("m.json"))
        << R"({"format": "mervo-movie", "version": 1, "stage": {"width": 6, "height": 4}, "fps": 10, )"
        << R"("cast": [{"name": "Internal", "members": [{"number": 1, "name": "drop", "picture": "drop.png"}]}], )"
        << extra << R"("score": [)" << score << "]}\n";
    return Path("m.json");
  }
  // `fields` must begin with a comma, as it follows the duration.
  static std::string Transition(const Effect& effect, const std::string& fields = "") {
    return R"({"class": ")" + GuidText(effect.asset_class) + R"(", "name": ")" + effect.symbol +
           R"(", "duration": 200)" + fields + "}";
  }
  Picture a_, b_;
};

TEST_F(MovieProgramTest, PlayRunsEveryTransitionBetweenTheFrames) {
  std::vector<std::string> transitions;
  for (const Effect& effect : LoadedPlugin().effects()) transitions.push_back(Transition(effect));
  const std::string movie = WriteMovie(transitions);
  const RunResult run = RunMervo({"play", movie, "-o", Path("play.y4m"), "--quiet", "--seed", "1"});
  ASSERT_EQ(run.status, 0) << run.err;
  // One frame for "a"; per transition steps at 0, 100 and 200 ms, the end, and one held frame.
  const size_t frame_size = 6 + 3 * 6 * 4;
  const std::string video = ReadFile(Path("play.y4m"));
  // The stream header is one line of text; measuring it leaves only frames in the count. Two
  // transitions, for example, would give 11 frames, or 858 bytes.
  const size_t header = video.find('\n') + 1;
  EXPECT_EQ(video.size() - header, (1 + 5 * transitions.size()) * frame_size);
  // As PNG frames: numbered throughout, the first "a", each transition's end its next picture.
  const RunResult frames = RunMervo({"play", movie, "-o", Path("frames/"), "--quiet"});
  ASSERT_EQ(frames.status, 0) << frames.err;
  EXPECT_EQ(List("frames").size(), 1 + 5 * transitions.size());
  EXPECT_FALSE(std::filesystem::exists(Path("frames/final.png")));
  EXPECT_TRUE(SamePixels(a_, Path("frames/0000.png")));
  for (size_t t = 0; t < transitions.size(); ++t) {
    char name[16];
    // The last frame of each group of five is the held one: t = 0 gives 1 + 0 + 4, so 0005.png,
    // which shows "b"; t = 1 gives 0010.png, back at "a".
    std::snprintf(name, sizeof name, "%04zu.png", 1 + 5 * t + 4);
    EXPECT_TRUE(SamePixels(t % 2 == 0 ? b_ : a_, Path("frames/") + name)) << name;
  }
}

TEST_F(MovieProgramTest, PlayRefusesWhatItCannotPlay) {
  const Effect& effect = LoadedPlugin().effects().front();
  struct Case {
    std::string transition;
    std::string extra;
    std::string message;
  };
  // These movies are well formed, so loading alone does not refuse them. The class is a proper
  // identifier that no effect has, the settings are good base64 for a single byte, and the picture
  // path names no file.
  const std::vector<Case> cases = {
      {R"({"class": "{01234567-89AB-CDEF-0123-456789ABCDEF}"})", "",
       "transition 1 (score[1]).class: {01234567-89AB-CDEF-0123-456789ABCDEF} is no asset class"},
      {Transition(effect, R"(, "settings": "AQ==")"), "",
       "transition 1 (score[1]).settings: the settings do not parse: "},
      {Transition(effect), R"("cast": [{"members": [{"number": 1, "picture": "none.png"}]}], )",
       "cast[0].members[0].picture: cannot read"},
  };
  for (const Case& c : cases) {
    std::string movie = WriteMovie({c.transition});
    // WriteMovie has already written a cast, and adding another would give the object the same key
    // twice. The text from "cast" up to "score" is therefore cut out and the case's own cast put
    // in its place.
    if (!c.extra.empty()) {
      std::string text = ReadFile(movie);
      const size_t cast = text.find(R"("cast")");
      text.erase(cast, text.find(R"("score")") - cast);
      text.insert(cast, c.extra);
      std::ofstream(movie) << text;
    }
    const RunResult run = RunMervo({"play", movie, "-o", Path("p.y4m")});
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    // A refusal must also leave no output file behind, not even an empty one.
    EXPECT_FALSE(std::filesystem::exists(Path("p.y4m")));
  }
  // Done last, since the cases above need the picture.
  std::filesystem::remove(Path("a.png"));
  const RunResult missing = RunMervo({"play", WriteMovie({}), "-o", Path("p.y4m")});
  EXPECT_TRUE(Contains(missing.err, "score[0].frame: cannot read " + Path("a.png"))) << missing.err;
}

// ---- edit --------------------------------------------------------------------------------

// The settings an asset holds, read back in-process.
int32_t ModeOf(const Effect& effect, const std::vector<uint8_t>& settings,
               std::string* member = nullptr) {
  // Declared before the asset, which is opened with its address, so that it is destroyed after the
  // asset.
  HostMember holder;
  const AssetPtr asset = OpenAsset(LoadedPlugin(), effect.asset_class, &holder, settings, "test");
  // Stays -1 if the field is not written, which matches no mode the tests expect.
  int32_t mode = -1;
  asset->vtbl->get_int_field(asset.get(), "Mode", &mode);
  // The asset hands back only a pointer, so the name is copied into the caller's string while the
  // asset is still open.
  if (member) {
    const char* name = "";
    asset->vtbl->get_string_field(asset.get(), "CastMemberName", &name);
    *member = name;
  }
  return mode;
}

TEST_F(MovieProgramTest, EditCancelledOrClosedLeavesEveryMovieByteAsItWas) {
  std::vector<std::string> transitions;
  for (const Effect& effect : LoadedPlugin().effects()) transitions.push_back(Transition(effect));
  const std::string movie = WriteMovie(transitions);
  const std::string before = ReadFile(movie);
  // The program numbers transitions from 1. Two ways of leaving the dialog without OK are tried on
  // each one, and both count as success.
  for (size_t i = 1; i <= transitions.size(); ++i) {
    const RunResult cancelled = RunMervo({"edit", movie, std::to_string(i), "--cancel"});
    EXPECT_EQ(cancelled.status, 0) << cancelled.err;
    EXPECT_TRUE(Contains(cancelled.out, "Cancelled")) << cancelled.out;
    // The terminal front-end: the dialog is printed, and the end of the input closes it.
    const RunResult closed = RunMervo({"edit", movie, std::to_string(i)});
    EXPECT_EQ(closed.status, 0) << closed.err;
    EXPECT_TRUE(Contains(closed.out, "== ")) << closed.out;
  }
  // Compared once, after all the runs, as a change made by one of them would still be there.
  EXPECT_EQ(ReadFile(movie), before);
  // One past the last number, with --ok, so that only the number can be at fault.
  const RunResult out_of_range =
      RunMervo({"edit", movie, std::to_string(transitions.size() + 1), "--ok"});
  EXPECT_EQ(out_of_range.status, 1);
  EXPECT_TRUE(Contains(out_of_range.err, "has no transition")) << out_of_range.err;
}

TEST_F(MovieProgramTest, WaterEditSavesTheDialogsValuesOnOk) {
  const Effect* water = FindEffect("MervoWater");
  if (!water) GTEST_SKIP() << "Water is not registered";
  const std::string movie = WriteMovie({Transition(*water)}, R"("custom": [3, 2, 1], )");
  const Movie before = LoadMovie(movie);
  const RunResult run =
      RunMervo({"edit", movie, "1", "--set", "RbRain=1", "--set", "EdCastMemberName=drop", "--ok"});
  ASSERT_EQ(run.status, 0) << run.err;
  const Movie after = LoadMovie(movie);
  // Version 1, Mode 1, "drop", an empty cast library name, Direction 0.
  const std::vector<uint8_t> expected = {1,   0,   0,   0,   1, 0, 0, 0, 4, 0,
                                         'd', 'r', 'o', 'p', 0, 0, 0, 0, 0, 0};
  // Integers take four bytes, lowest first, and a string is a two-byte length followed by its
  // characters: 4, 0 stands before "drop". The six zeros at the end are the empty name's length
  // and then Direction, which makes 20 bytes.
  EXPECT_EQ(after.Transition(1).settings, expected);
  // The transition already had its name, so the settings are the only key added; "custom" and the
  // order of the rest must come through as they were.
  nlohmann::ordered_json unchanged = before.document;
  unchanged["score"][1]["transition"]["settings"] = EncodeBase64(expected);
  EXPECT_EQ(after.document.dump(), unchanged.dump());

  // The stored settings open the dialog again; from standard input this time.
  RunOptions typed;
  // A line sets a control in the same form as --set, and "ok" on its own line presses the button.
  typed.input = "RbRain3=1\nok\n";
  const RunResult terminal = RunMervo({"edit", movie, "1"}, typed);
  ASSERT_EQ(terminal.status, 0) << terminal.err;
  std::string member;
  // The new mode comes from the typed line, but "drop" can only come from the settings saved by
  // the first edit, so the two checks together show that the dialog was opened on them.
  EXPECT_EQ(ModeOf(*water, *LoadMovie(movie).Transition(1).settings, &member), 3);
  EXPECT_EQ(member, "drop");
}

TEST_F(MovieProgramTest, WaterDialogRefusalsLeaveTheMovieUnchanged) {
  const Effect* water = FindEffect("MervoWater");
  if (!water) GTEST_SKIP() << "Water is not registered";
  // No settings: a new asset, "Circles" with no cast member name.
  const std::string movie = WriteMovie({Transition(*water)});
  const std::string before = ReadFile(movie);
  struct Case {
    std::vector<std::string> script;
    std::string message;
  };
  const std::vector<Case> cases = {
      {{"--ok"}, "the dialog refused OK: A valid bitmap Cast Member Name must be specified"},
      // "Little Rain" disables the cast member's edit box: a person cannot type into it.
      {{"--set", "RbRain3=1", "--set", "EdCastMemberName=drop", "--ok"},
       "the dialog refused \"EdCastMemberName=drop\": EdCastMemberName is disabled;"},
      {{"--set", "NoSuchControl=1", "--ok"}, "the dialog refused \"NoSuchControl=1\""},
  };
  // The cases share one movie file. The byte comparison at the end of each turn also ensures that
  // the next case starts from the same text.
  for (const Case& c : cases) {
    std::vector<std::string> args = {"edit", movie, "1"};
    args.insert(args.end(), c.script.begin(), c.script.end());
    const RunResult run = RunMervo(args);
    EXPECT_EQ(run.status, 1);
    EXPECT_TRUE(Contains(run.err, c.message)) << run.err;
    EXPECT_TRUE(Contains(run.err, "is unchanged")) << run.err;
    EXPECT_EQ(ReadFile(movie), before);
  }
  // A new asset accepted on OK gets its settings and the name the plug-in gave its member.
  std::string text = ReadFile(movie);
  // 20 is the length of the text searched for, quotes, colon and space included. The value is part
  // of the search because the cast in the same file has a "name" too.
  text.replace(text.find(R"("name": "MervoWater")"), 20, R"("name": "")");
  std::ofstream(movie) << text;
  // With this control set, OK goes through without a cast member name, whereas the new asset's
  // starting mode was refused above for lacking one.
  const RunResult accepted = RunMervo({"edit", movie, "1", "--set", "RbRain3=1", "--ok"});
  ASSERT_EQ(accepted.status, 0) << accepted.err;
  EXPECT_EQ(LoadMovie(movie).Transition(1).name, "MervoWater");
  EXPECT_EQ(ModeOf(*water, *LoadMovie(movie).Transition(1).settings), 3);
}

}  // namespace
}  // namespace host::testing
