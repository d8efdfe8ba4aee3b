/*
 * Starts a program as a child process with its three standard streams on temporary files, waits
 * for it to end, and hands back its exit status, signal and captured text. RunMervo fills in the
 * program path and goes through RunProgram. Environment and resource limits are applied between
 * fork and exec, so they do not touch the test process. The rest supplies test data: a plug-in
 * loaded once, computed pictures, a pixel comparison, and a scratch folder that SetUp creates and
 * TearDown deletes.
 */
#include "tests/host/program_runner.h"

#include <fcntl.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstdlib>
#include <fstream>
#include <sstream>

#include "host/lib/image_files.h"

namespace host::testing {
namespace {

std::string ReadAll(int fd) {
  std::string text;
  char buffer[4096];
  // The child shares this offset and leaves it at the end of its output, so reading has to start
  // over from 0.
  lseek(fd, 0, SEEK_SET);
  ssize_t n;
  while ((n = read(fd, buffer, sizeof buffer)) > 0) text.append(buffer, size_t(n));
  return text;
}

int ScratchFile() {
  char name[] = "/tmp/mervo-run-XXXXXX";
  const int fd = mkstemp(name);
  // With its name gone the file lasts only while a descriptor to it is open, so nothing stays
  // behind in /tmp.
  unlink(name);
  return fd;
}

}  // namespace

RunResult RunMervo(const std::vector<std::string>& args, const RunOptions& options) {
  return RunProgram(MERVO_PROGRAM, args, options);
}

RunResult RunProgram(const std::string& program, const std::vector<std::string>& args,
                     const RunOptions& options) {
  std::vector<std::string> argv_text = {program};
  argv_text.insert(argv_text.end(), args.begin(), args.end());
  std::vector<char*> argv;
  // The pointers refer into argv_text, which must not change from here until execv.
  for (std::string& a : argv_text) argv.push_back(a.data());
  argv.push_back(nullptr);

  const int in = ScratchFile(), out = ScratchFile(), err = ScratchFile();
  if (write(in, options.input.data(), options.input.size()) != ssize_t(options.input.size())) {
    return {};
  }
  // The child inherits the offset, and without this it would read end of file at once.
  lseek(in, 0, SEEK_SET);
  const pid_t pid = fork();
  if (pid == 0) {
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    for (const auto& [key, value] : options.env) setenv(key.c_str(), value.c_str(), 1);
    // Standard output and error are regular files here, so this limit covers them too.
    if (options.file_size_limit) {
      const rlimit limit{options.file_size_limit, options.file_size_limit};
      setrlimit(RLIMIT_FSIZE, &limit);
    }
    if (options.data_limit) {
      const rlimit limit{options.data_limit, options.data_limit};
      setrlimit(RLIMIT_DATA, &limit);
    }
    execv(argv[0], argv.data());
    // Reached only when execv fails. _exit skips the exit handlers and buffered output copied from
    // the test process.
    _exit(127);
  }
  int status = 0;
  waitpid(pid, &status, 0);
  RunResult result;
  result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
  result.signal = WIFSIGNALED(status) ? WTERMSIG(status) : 0;
  result.out = ReadAll(out);
  result.err = ReadAll(err);
  close(in);
  close(out);
  close(err);
  return result;
}

const Plugin& LoadedPlugin() {
  static const std::unique_ptr<Plugin> plugin = Plugin::Load(MERVO_PLUGIN_DIR, std::nullopt);
  return *plugin;
}

Picture Pattern(int32_t width, int32_t height, uint32_t salt) {
  Picture picture(width, height);
  for (int32_t y = 0; y < height; ++y) {
    for (int32_t x = 0; x < width; ++x) {
      // The odd factors 37 and 53 make red change with each step in x and green with each step in
      // y. With salt 1, pixel (1, 0) has red 48, green 29 and blue 84.
      picture.At(x, y) = Rgb((x * 37 + salt * 11) & 0xFF, (y * 53 + salt * 29) & 0xFF,
                             (x * y * 7 + salt * 71 + 13) & 0xFF);
    }
  }
  return picture;
}

::testing::AssertionResult SamePixels(const Picture& expected, const std::string& png_path) {
  Picture actual;
  try {
    actual = ReadPicture(png_path, "");
  } catch (const std::exception& error) {
    return ::testing::AssertionFailure() << error.what();
  }
  // Equal sizes come first, since the loop below uses one index for both pictures.
  if (actual.width != expected.width || actual.height != expected.height) {
    return ::testing::AssertionFailure()
           << png_path << " is " << actual.width << "x" << actual.height << ", expected "
           << expected.width << "x" << expected.height;
  }
  for (size_t i = 0; i < actual.pixels.size(); ++i) {
    if ((actual.pixels[i] & 0xFFFFFF) != (expected.pixels[i] & 0xFFFFFF)) {
      return ::testing::AssertionFailure()
             << png_path << " differs at pixel " << i << ": " << std::hex
             << (actual.pixels[i] & 0xFFFFFF) << " instead of " << (expected.pixels[i] & 0xFFFFFF);
    }
  }
  return ::testing::AssertionSuccess();
}

void ScratchTest::SetUp() {
  static int count = 0;
  dir_ = std::filesystem::temp_directory_path() /
         ("mervo-host-test-" + std::to_string(getpid()) + "-" + std::to_string(++count));
  // A folder may remain from an earlier process that had the same id.
  std::filesystem::remove_all(dir_);
  std::filesystem::create_directories(dir_);
}

void ScratchTest::TearDown() {
  std::filesystem::remove_all(dir_);
}

std::string ScratchTest::WritePicture(const std::string& name, const Picture& picture) {
  WritePng(Path(name), picture, kPngDefault);
  return Path(name);
}

std::vector<std::string> ScratchTest::List(const std::string& sub) const {
  std::vector<std::string> names;
  for (const auto& entry : std::filesystem::directory_iterator(dir_ / sub)) {
    names.push_back(entry.path().filename().string());
  }
  std::sort(names.begin(), names.end());
  return names;
}

}  // namespace host::testing
