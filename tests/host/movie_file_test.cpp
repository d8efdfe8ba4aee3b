// Movie files: what loading accepts, the field each refusal names, and what saving keeps.
#include "host/lib/movie_file.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <iterator>

#include "host/lib/base64.h"
#include "host/lib/host_error.h"

namespace host {
namespace {

constexpr const char* kWater = "{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}";

// Gives each test an empty directory and the path of one movie file in it. The process number in
// the name keeps test programs running side by side apart, and the directory goes away after each
// test, which lets a test count what was left in it.
class MovieFileTest : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = std::filesystem::temp_directory_path() / ("mervo-movie-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    path_ = (dir_ / "m.json").string();
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }
  // The stream is a temporary, so the file is flushed and closed by the end of the statement and
  // can be loaded on the next line.
  void Write(const std::string& text) { std::ofstream(path_, std::ios::binary) << text; }
  std::string Read() {
    std::ifstream in(path_, std::ios::binary);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
  }
  // Gives the text of the refusal, or "(loaded)" when there was none. That marker contains none of
  // the expected messages, so a movie accepted by mistake fails its case instead of passing
  // unnoticed. An exception of another type is not caught here and fails the test.
  std::string ErrorLoading(const std::string& text) {
    Write(text);
    try {
      LoadMovie(path_);
    } catch (const HostError& error) {
      return error.what();
    }
    return "(loaded)";
  }
  std::filesystem::path dir_;
  std::string path_;
};

// Both arguments are raw JSON. `extra` lands in front of the score, so it has to end with a comma,
// as in "fps": 12, followed by the next key.
std::string MovieText(const std::string& score, const std::string& extra = "") {
  return R"({"format": "mervo-movie", "version": 1, "stage": {"width": 8, "height": 6}, )" + extra +
         R"("score": )" + score + "}";
}

// `fields` follows the class directly and so has to begin with a comma; an empty string leaves the
// class as the only field.
std::string Transition(const std::string& fields) {
  return R"({"transition": {"class": ")" + std::string(kWater) + R"(")" + fields + "}}";
}

TEST_F(MovieFileTest, LoadsTheScoreAndResolvesPathsAgainstTheMovie) {
  Write(MovieText(
      R"([{"frame": "a.png", "duration": 500}, )" +
          Transition(R"(, "name": "MervoWater", "duration": 1500, "settings": "AQAAAA==")") +
          R"(, {"frame": "/abs/b.png"}])",
      R"("fps": 12, "cast": [{"name": "Internal", "members": [{"number": 2, "name": "drop", "picture": "d.png"}]}], )"));
  const Movie movie = LoadMovie(path_);
  EXPECT_EQ(movie.width, 8);
  EXPECT_EQ(movie.fps, 12);
  ASSERT_EQ(movie.score.size(), 3u);
  EXPECT_EQ(movie.score[0].frame, (dir_ / "a.png").string());
  EXPECT_EQ(movie.score[0].duration, 500);
  EXPECT_EQ(movie.score[2].frame, "/abs/b.png");
  EXPECT_EQ(movie.score[2].duration, 1000);  // the default
  // Transitions are numbered from 1 and frames are not counted, while score_index is the position
  // from 0 in the whole score. The two agree here only because one frame comes first.
  const MovieTransition& t = movie.Transition(1);
  EXPECT_EQ(t.name, "MervoWater");
  EXPECT_EQ(t.duration, 1500);
  EXPECT_EQ(t.settings, (std::vector<uint8_t>{1, 0, 0, 0}));
  EXPECT_EQ(t.score_index, 1u);
  EXPECT_EQ(movie.cast.at(0).members.at(0).picture, (dir_ / "d.png").string());
  // The score has three entries but a single transition, so number 2 is already out of range.
  EXPECT_THROW(movie.Transition(2), HostError);
}

TEST_F(MovieFileTest, RefusalsNameTheFieldAndTheTransition) {
  const std::string frame = R"({"frame": "a.png"})";
  struct Case {
    std::string text;
    const char* message;
  };
  // Some of these texts lack more than the field named: the one with format "other" has no stage
  // either. Their messages therefore also pin the order of the checks, format and version before
  // the stage. In the transition cases the message gives both numberings, the transition's from 1
  // and the score's from 0.
  const Case cases[] = {
      {"{\"format\": ", "is not valid JSON"},
      {"[]", "the movie must be a JSON object"},
      {R"({"format": "other", "version": 1})", "format: must be \"mervo-movie\""},
      {R"({"format": "mervo-movie", "version": 3})",
       "version: version 3 is not known (1 and 2 are)"},
      {R"({"format": "mervo-movie", "version": 1, "score": []})", "stage: is missing"},
      {R"({"format": "mervo-movie", "version": 1, "stage": {"width": 0, "height": 6}, "score": []})",
       "stage.width: 0 is out of range"},
      {R"({"format": "mervo-movie", "version": 1, "stage": {"width": "8", "height": 6}, "score": []})",
       "stage.width: must be a whole number"},
      {MovieText("[]", R"("fps": 0, )"), "fps: 0 is out of range"},
      {MovieText("{}"), "score: must be an array"},
      {MovieText(R"([{"frame": "a.png", "duration": -1}])"),
       "score[0].duration: -1 is out of range"},
      {MovieText(R"([{"frame": 7}])"), "score[0].frame: must be a string"},
      {MovieText(R"([{"frame": "a.png", "transition": {}}])"), "score[0]: must have either"},
      {MovieText(R"([{}])"), "score[0]: must have either"},
      {MovieText("[" + frame + R"(, {"transition": {"class": "water"}}, )" + frame + "]"),
       "transition 1 (score[1]).class: \"water\" is not a class identifier"},
      {MovieText("[" + frame + R"(, {"transition": {}}, )" + frame + "]"),
       "transition 1 (score[1]).class: is missing"},
      {MovieText("[" + frame + "," + Transition(R"(, "settings": "AQ=")") + "," + frame + "]"),
       "transition 1 (score[1]).settings: is not valid base64"},
      {MovieText("[" + frame + "," + Transition(R"(, "duration": 1.5)") + "," + frame + "]"),
       "transition 1 (score[1]).duration: must be a whole number"},
      {MovieText("[" + frame + "," + Transition("") + "]"),
       "transition 1 (score[1]): must be followed by a frame"},
      {MovieText("[" + Transition("") + "," + Transition("") + "," + frame + "]"),
       "transition 1 (score[0]): must be followed by a frame"},
      {MovieText(
           "[]",
           R"("cast": [{"members": [{"number": 1, "picture": "a.png"}, {"number": 1, "picture": "b.png"}]}], )"),
       "cast[0].members[1].number: member 1 appears twice"},
      {MovieText("[]", R"("cast": [{"members": [{"number": 1}]}], )"),
       "cast[0].members[0].picture: is missing"},
      {MovieText("[]", R"("fps": "30000/0", )"),
       "fps: \"30000/0\" is not a frame rate above 0 and up to 1000"},
      {MovieText("[]", R"("fps": true, )"), "fps: must be a number or a rate"},
      {MovieText("[" + frame + "," + Transition(R"(, "easing": "bounce")") + "," + frame + "]"),
       "transition 1 (score[1]).easing: \"bounce\" is not linear, ease, ease-in, ease-out"},
      {MovieText("[" + frame + "," + Transition(R"(, "easing": 1)") + "," + frame + "]"),
       "transition 1 (score[1]).easing: must be a string"},
  };
  for (const Case& c : cases) {
    const std::string message = ErrorLoading(c.text);
    // A part of the message is enough, because the path of the movie stands in front of it.
    EXPECT_NE(message.find(c.message), std::string::npos) << c.text << "\n  gave: " << message;
    // rfind with position 0 can match only at the start, which makes it a prefix test. A refused
    // field puts a colon after the path; text that is not JSON reads "is not" there.
    EXPECT_EQ(message.rfind(path_ + ":", 0) == 0 || message.rfind(path_ + " is not", 0) == 0, true)
        << message;
  }
}

TEST_F(MovieFileTest, RatesAndEasingAreReadAndOldMoviesLackThem) {
  const std::string frame = R"({"frame": "a.png"})";
  // One transition has an easing and the other has none, so each rate below also checks the
  // default.
  const std::string eased = "[" + frame + "," + Transition(R"(, "easing": "ease-in-out")") + "," +
                            frame + "," + Transition("") + "," + frame + "]";
  // Without a rate the movie runs at 30. The number 29.97 is taken as the exact 30000/1001, the
  // same as the written fraction, and "12.5" becomes 25/2 in lowest terms.
  struct Case {
    std::string extra;
    int32_t num, den;
  } rates[] = {
      {"", 30, 1},
      {R"("fps": 25, )", 25, 1},
      {R"("fps": "30000/1001", )", 30000, 1001},
      {R"("fps": 29.97, )", 30000, 1001},
      {R"("fps": "12.5", )", 25, 2},
  };
  for (const Case& c : rates) {
    Write(MovieText(eased, c.extra));
    const Movie movie = LoadMovie(path_);
    EXPECT_EQ(movie.fps.num, c.num) << c.extra;
    EXPECT_EQ(movie.fps.den, c.den) << c.extra;
    EXPECT_FALSE(movie.Transition(1).easing.linear);
    // The usual ease-in-out curve has its first control point at x = 0.42.
    EXPECT_EQ(movie.Transition(1).easing.x1, 0.42);
    EXPECT_TRUE(movie.Transition(2).easing.linear);  // none given: linear
  }
}

TEST_F(MovieFileTest, SavingChangesOnlyTheEditedSettingsAndKeepsTheOrder) {
  // The movie carries keys that mean nothing to the loader, such as "note" and "custom", and has
  // "zeta" before "alpha" and "z" before "a". A save that dropped unknown keys or sorted them
  // would show up in the comparison below.
  Write(MovieText(R"([{"frame": "a.png", "duration": 500, "note": "keep me"}, )" +
                      Transition(R"(, "name": "Rain", "duration": 1500, "settings": "AQAAAA==")") +
                      R"(, {"frame": "b.png"}, )" + Transition(R"(, "zeta": 1, "alpha": [1, 2])") +
                      R"(, {"frame": "c.png"}])",
                  R"("custom": {"z": 1, "a": 2}, )"));
  const Movie before = LoadMovie(path_);
  // The second transition starts with neither settings nor a name, so both keys have to be added,
  // while the first transition's settings must stay.
  SaveTransitionSettings(before, before.Transition(2), {9, 8, 7}, std::string("MervoWater"));
  const Movie after = LoadMovie(path_);
  EXPECT_EQ(after.Transition(2).settings, (std::vector<uint8_t>{9, 8, 7}));
  EXPECT_EQ(after.Transition(2).name, "MervoWater");
  EXPECT_EQ(after.Transition(1).settings, (std::vector<uint8_t>{1, 0, 0, 0}));
  // Everything else is as it was, in the same order.
  nlohmann::ordered_json expected = before.document;
  // Entry 3 of the score is transition 2, as frames and transitions alternate. New keys go to the
  // end of an ordered_json object, so the settings have to be added before the name for the two
  // dumps to agree.
  expected["score"][3]["transition"]["settings"] = EncodeBase64({9, 8, 7});
  expected["score"][3]["transition"]["name"] = "MervoWater";
  EXPECT_EQ(after.document.dump(), expected.dump());
  EXPECT_EQ(after.document["custom"].dump(), R"({"z":1,"a":2})");
  // The one entry is the movie itself; a temporary file left by the save would make it two.
  EXPECT_EQ(std::distance(std::filesystem::directory_iterator(dir_), {}), 1);  // no leftovers
}

}  // namespace
}  // namespace host
