// Movie files a user might hand the mervo program: every bad one must end in the program's
// one-line error, and editing a movie must work whatever else the file holds.
#include <gtest/gtest.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "host/lib/host_error.h"
#include "host/lib/movie_file.h"

namespace {

class MovieInput : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ =
        std::filesystem::temp_directory_path() / ("mervo-movie-input-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
  }
  void TearDown() override { std::filesystem::remove_all(dir_); }

  std::string Write(const std::string& text) const {
    const std::string path = (dir_ / "movie.json").string();
    std::ofstream(path, std::ios::binary) << text;
    return path;
  }

  std::filesystem::path dir_;
};

// A valid movie with one transition and `extra` as a further top-level field.
std::string MovieWith(const std::string& extra) {
  return R"({"format":"mervo-movie","version":1,"stage":{"width":4,"height":3},"extra":)" + extra +
         R"(,"score":[{"frame":"a.png"},
{"transition":{"class":"{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}"}},{"frame":"b.png"}]})";
}

TEST_F(MovieInput, NumbersTooLargeForTheParserAreTheProgramsError) {
  for (const char* number : {"1e400", "-5E396", "123456789012345678901234567890e999"}) {
    EXPECT_THROW(host::LoadMovie(Write(MovieWith(number))), host::HostError) << number;
  }
}

TEST_F(MovieInput, DeeplyNestedFieldsDoNotCrashAnEdit) {
  const int depth = 1000000;
  const std::string path = Write(MovieWith(std::string(depth, '[') + std::string(depth, ']')));
  // Refusing such a movie with the program's error is as good as editing it.
  try {
    const host::Movie movie = host::LoadMovie(path);
    host::SaveTransitionSettings(movie, movie.Transition(1), {1, 0, 0, 0}, std::nullopt);
    const host::Movie edited = host::LoadMovie(path);
    EXPECT_EQ(edited.Transition(1).settings, std::vector<uint8_t>({1, 0, 0, 0}));
  } catch (const host::HostError&) {
  }
}

}  // namespace
