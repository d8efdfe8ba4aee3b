// Runs the real mervo program for the end-to-end tests, and the small fixtures they share:
// a scratch folder, pictures on disk, and the plug-in loaded in-process to enumerate effects.
#pragma once

#include <gtest/gtest.h>
#include <sys/resource.h>

#include <filesystem>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "host/lib/picture.h"
#include "host/lib/plugin.h"

namespace host::testing {

struct RunOptions {
  std::vector<std::pair<std::string, std::string>> env;  // set or replaced
  rlim_t file_size_limit = 0;                            // RLIMIT_FSIZE, 0 for none
  rlim_t data_limit = 0;                                 // RLIMIT_DATA, 0 for none
  std::string input;                                     // standard input
};

struct RunResult {
  int status = -1;  // exit status; -1 when killed by a signal
  int signal = 0;
  std::string out;
  std::string err;
};

RunResult RunMervo(const std::vector<std::string>& args, const RunOptions& options = {});
// Any program, by its path, with the arguments as they are (no shell).
RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options = {});

// The plug-in as the program sees it, loaded once per test program.
const Plugin& LoadedPlugin();

// A picture whose every pixel differs from its neighbours: the fourth bytes 0.
Picture Pattern(int32_t width, int32_t height, uint32_t salt);

// Reads a PNG the program wrote (via the host's reader) and compares pixels, fourth bytes
// ignored.
::testing::AssertionResult SamePixels(const Picture& expected, const std::string& png_path);

class ScratchTest : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }
  std::string WritePicture(const std::string& name, const Picture& picture);
  // The names in the scratch folder (or a folder in it), sorted.
  std::vector<std::string> List(const std::string& sub = "") const;
  std::filesystem::path dir_;
};

}  // namespace host::testing
