// The mervo program's memory on a 4K stage: a Wind "Explosion" render to y4m stays under 300 MB
// resident, and a stage that does not fit in the memory the process may have is refused with a
// one-line error before anything is written.
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "host/lib/image_files.h"
#include "host/lib/picture.h"
#include "tests/support/sanitized.h"

namespace {

using testhost::kAddressSanitized;

constexpr int32_t kWidth = 4096, kHeight = 2160;

struct Outcome {
  int status = -1;           // exit status, -1 when killed by a signal
  int64_t peak_kb = 0;       // the child's peak resident size
  std::string error_output;  // standard error
};

// Runs the program with `args`; a non-zero data limit caps what it may allocate.
Outcome RunMervo(const std::vector<std::string>& args, const std::string& stderr_path,
                 rlim_t data_limit = 0) {
  std::vector<std::string> full = {MERVO_PROGRAM, "--quiet", "--plugins", MERVO_PLUGIN_DIR};
  full.insert(full.end(), args.begin(), args.end());
  std::vector<char*> argv;
  for (std::string& a : full) argv.push_back(a.data());
  argv.push_back(nullptr);

  const pid_t pid = fork();
  if (pid == 0) {
    if (data_limit) {
      const rlimit limit{data_limit, data_limit};
      setrlimit(RLIMIT_DATA, &limit);
    }
    if (!std::freopen(stderr_path.c_str(), "w", stderr)) _exit(126);
    execv(argv[0], argv.data());
    _exit(127);
  }
  Outcome outcome;
  int status = 0;
  rusage usage{};
  if (pid < 0 || wait4(pid, &status, 0, &usage) != pid) return outcome;
  outcome.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  outcome.peak_kb = usage.ru_maxrss;
  std::ifstream in(stderr_path);
  outcome.error_output.assign(std::istreambuf_iterator<char>(in), {});
  return outcome;
}

class RenderMemory : public ::testing::Test {
 protected:
  void SetUp() override {
    if (kAddressSanitized) GTEST_SKIP() << "resident sizes and memory limits mean nothing here";
    dir_ = std::filesystem::temp_directory_path() /
           ("mervo-render-memory-" + std::to_string(getpid()));
    std::filesystem::create_directories(dir_);
    // Smooth pictures: quick to write and read, so the run's memory is the stage's.
    host::Picture from(kWidth, kHeight), to(kWidth, kHeight);
    for (int32_t y = 0; y < kHeight; ++y) {
      for (int32_t x = 0; x < kWidth; ++x) {
        from.At(x, y) = host::Rgb(x & 255, y & 255, 64);
        to.At(x, y) = host::Rgb(200, x & 255, y & 255);
      }
    }
    host::WritePng(Path("from.png"), from, host::kPngFast);
    host::WritePng(Path("to.png"), to, host::kPngFast);
  }
  void TearDown() override {
    if (!dir_.empty()) std::filesystem::remove_all(dir_);
  }
  std::string Path(const std::string& name) const { return (dir_ / name).string(); }

  std::vector<std::string> Render(const std::string& out) const {
    // Three steps and the final stage: enough for every allocation of a run to have happened.
    return {"render",    "Wind",      Path("from.png"), Path("to.png"), "--kind",
            "Explosion", "--elapsed", "0,1000,2000",    "-o",           out};
  }

  std::filesystem::path dir_;
};

TEST_F(RenderMemory, ExplosionAt4KStaysUnder300MB) {
  const Outcome run = RunMervo(Render(Path("out.y4m")), Path("stderr.txt"));
  ASSERT_EQ(run.status, 0) << run.error_output;
  EXPECT_LT(run.peak_kb, 300 * 1024) << "peak resident size " << run.peak_kb / 1024 << " MB";
  // Four frames of 4:4:4 video, each "FRAME\n" and three planes.
  const uintmax_t frame = 6 + uintmax_t(kWidth) * kHeight * 3;
  const uintmax_t size = std::filesystem::file_size(Path("out.y4m"));
  EXPECT_GT(size, 4 * frame);
  EXPECT_LT(size, 4 * frame + 200);
}

TEST_F(RenderMemory, StageTooLargeForMemoryIsRefused) {
  // Room for the pictures while they are read, not for the stage and the frame images.
  const Outcome run = RunMervo(Render(Path("out.y4m")), Path("stderr.txt"), rlim_t(300) << 20);
  EXPECT_NE(run.status, 0);
  EXPECT_NE(run.status, -1) << "killed by a signal";
  EXPECT_EQ(run.error_output.rfind("mervo: ", 0), 0u) << run.error_output;
  EXPECT_NE(run.error_output.find("4096 x 2160"), std::string::npos) << run.error_output;
  EXPECT_NE(run.error_output.find(" MB"), std::string::npos) << run.error_output;
  EXPECT_EQ(run.error_output.find('\n'), run.error_output.size() - 1) << run.error_output;
  EXPECT_FALSE(std::filesystem::exists(Path("out.y4m")));
}

}  // namespace
