// Hostile files as a mixer's `cast`, in process through the f0r_* functions: a folder, a
// device, a named pipe, a huge sparse file, a file that cannot be read. Each gives the incoming
// frame with one message naming the file, never a crash or a hang, and the instance runs again
// once the parameter changes; also in a child process whose address space is limited.
#include <dlfcn.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

extern "C" {
#include <frei0r.h>

#include "tests/support/sanitized.h"
}

namespace {

namespace fs = std::filesystem;

using testhost::kAddressSanitized;

constexpr unsigned kWidth = 48, kHeight = 32;
using Frame = std::vector<uint32_t>;

Frame Flat(uint32_t colour) {
  return Frame(size_t(kWidth) * kHeight, 0xFF000000u | colour);
}
const Frame kOld = Flat(0x204080);
const Frame kNew = Flat(0xC0A060);

// mervo_wind.so's entry points: every mixer reads its cast the same way.
struct WindMixer {
  WindMixer() {
    handle = dlopen(MERVO_FREI0R_DIR "/mervo_wind.so", RTLD_NOW | RTLD_LOCAL);
    if (!handle) return;
    construct = reinterpret_cast<decltype(construct)>(dlsym(handle, "f0r_construct"));
    destruct = reinterpret_cast<decltype(destruct)>(dlsym(handle, "f0r_destruct"));
    set = reinterpret_cast<decltype(set)>(dlsym(handle, "f0r_set_param_value"));
    param_info = reinterpret_cast<decltype(param_info)>(dlsym(handle, "f0r_get_param_info"));
    update2 = reinterpret_cast<decltype(update2)>(dlsym(handle, "f0r_update2"));
  }
  int Index(const std::string& name) const {
    for (int i = 0;; ++i) {
      f0r_param_info_t info{};
      param_info(&info, i);
      if (!info.name) return -1;
      if (info.name == name) return i;
    }
  }
  void* handle = nullptr;
  f0r_instance_t (*construct)(unsigned, unsigned) = nullptr;
  void (*destruct)(f0r_instance_t) = nullptr;
  void (*set)(f0r_instance_t, f0r_param_t, int) = nullptr;
  void (*param_info)(f0r_param_info_t*, int) = nullptr;
  void (*update2)(f0r_instance_t, double, const uint32_t*, const uint32_t*, const uint32_t*,
                  uint32_t*) = nullptr;
};

const WindMixer& Wind() {
  static const WindMixer mixer;
  return mixer;
}

void SetText(f0r_instance_t instance, const std::string& name, const std::string& value) {
  const char* text = value.c_str();
  Wind().set(instance, &text, Wind().Index(name));
}

// The mixer with `cast` shows the incoming frame before, in the middle of and at the end of
// the run; set back to no cast it draws the transition again. Answers what went wrong, or "".
std::string CheckShowsIncoming(const std::string& cast) {
  const WindMixer& wind = Wind();
  if (!wind.update2) return "mervo_wind.so did not load";
  f0r_instance_t instance = wind.construct(kWidth, kHeight);
  SetText(instance, "kind", "Sand");
  SetText(instance, "cast", cast);
  std::string failure;
  Frame out(kOld.size());
  for (double time : {0.0, 0.5, 1.0, 0.25}) {
    std::fill(out.begin(), out.end(), 0);
    wind.update2(instance, time, kOld.data(), kNew.data(), nullptr, out.data());
    if (out != kNew)
      failure = "the frame at " + std::to_string(time) + " s is not the incoming one";
  }
  SetText(instance, "cast", "");
  wind.update2(instance, 0.5, kOld.data(), kNew.data(), nullptr, out.data());
  if (failure.empty() && (out == kNew || out == kOld)) {
    failure = "the mixer did not run again once the cast changed";
  }
  wind.destruct(instance);
  return failure;
}

// A file of `size` bytes that begins as a PNG of `width` x `height` does and holds nothing
// after its header (sparse: it takes no disk).
std::string SparsePng(const fs::path& path, uint32_t width, uint32_t height, off_t size) {
  const uint8_t header[] = {0x89,
                            'P',
                            'N',
                            'G',
                            '\r',
                            '\n',
                            0x1A,
                            '\n',
                            0,
                            0,
                            0,
                            13,
                            'I',
                            'H',
                            'D',
                            'R',
                            uint8_t(width >> 24),
                            uint8_t(width >> 16),
                            uint8_t(width >> 8),
                            uint8_t(width),
                            uint8_t(height >> 24),
                            uint8_t(height >> 16),
                            uint8_t(height >> 8),
                            uint8_t(height),
                            8,
                            2,
                            0,
                            0,
                            0};
  std::ofstream(path, std::ios::binary).write(reinterpret_cast<const char*>(header), sizeof header);
  fs::resize_file(path, uintmax_t(size));
  return path.string();
}

class HostileCast : public ::testing::Test {
 protected:
  void SetUp() override {
    dir_ = fs::temp_directory_path() / ("mervo-hostile-cast-" + std::to_string(getpid()));
    fs::create_directories(dir_);
  }
  void TearDown() override {
    std::error_code error;
    fs::remove_all(dir_, error);
  }

  struct Case {
    std::string name, path;
  };
  // A file of this user's without permission to read it.
  std::string Unreadable() const {
    const fs::path locked = dir_ / "locked.png";
    std::ofstream(locked) << "\x89PNG";
    fs::permissions(locked, fs::perms::none);
    return locked.string();
  }

  // The hostile files, each with what it is.
  std::vector<Case> Cases() const {
    const std::string pipe = (dir_ / "pipe.png").string();
    mkfifo(pipe.c_str(), 0600);
    std::vector<Case> cases = {
        {"folder", dir_.string()},
        {"device", "/dev/zero"},
        {"endless device", "/dev/urandom"},
        {"named pipe", pipe},
        {"3 GB sparse file of a 1 x 1 picture", SparsePng(dir_ / "huge.png", 1, 1, off_t(3) << 30)},
        {"a file whose reading fails", "/proc/self/mem"},
        {"missing file", (dir_ / "missing.png").string()},
    };
    return cases;
  }

  fs::path dir_;
};

// The incoming frame for every frame, with one message naming the file as the cast.
void ExpectIncomingFrameAndOneMessage(const std::string& name, const std::string& path) {
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(CheckShowsIncoming(path), "") << name;
  const std::string messages = ::testing::internal::GetCapturedStderr();
  EXPECT_NE(messages.find(path + " (cast)"), std::string::npos) << name << ": " << messages;
  // One message, which starts on a line of its own.
  EXPECT_EQ(std::count(messages.begin(), messages.end(), '\n'), 2) << name << ": " << messages;
  EXPECT_EQ(messages.rfind("\nmervo_", 0), 0u) << name << ": " << messages;
}

TEST_F(HostileCast, ShowsTheIncomingFrameWithOneMessageNamingTheFile) {
  for (const Case& c : Cases()) ExpectIncomingFrameAndOneMessage(c.name, c.path);
}

TEST_F(HostileCast, AnUnreadableFileShowsTheIncomingFrame) {
  const std::string locked = Unreadable();
  if (geteuid() != 0) {
    ExpectIncomingFrameAndOneMessage("unreadable file", locked);
    return;
  }
  // Root reads any file: a child that has given up root ("nobody") cannot.
  const std::string messages = (dir_ / "messages.txt").string();
  const pid_t child = fork();
  if (child == 0) {
    if (!std::freopen(messages.c_str(), "w", stderr)) _exit(3);
    if (setgid(65534) != 0 || setuid(65534) != 0) _exit(2);
    const std::string failure = CheckShowsIncoming(locked);
    std::fprintf(stdout, "%s", failure.c_str());
    std::fflush(nullptr);  // _exit flushes nothing
    _exit(failure.empty() ? 0 : 1);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  if (WEXITSTATUS(status) == 2) GTEST_SKIP() << "running as root, and root cannot be given up here";
  ASSERT_EQ(WEXITSTATUS(status), 0);
  std::ifstream in(messages);
  const std::string text((std::istreambuf_iterator<char>(in)), {});
  EXPECT_EQ(text, "\nmervo_wind: cannot read " + locked +
                      " (cast): Permission denied; showing the incoming frame\n");
}

TEST_F(HostileCast, HoldsUnderALimitedAddressSpace) {
  if (kAddressSanitized)
    GTEST_SKIP() << "the sanitizers' shadow memory does not fit an address limit";
  std::vector<Case> cases = Cases();
  if (geteuid() != 0) cases.push_back({"unreadable file", Unreadable()});
  // A header that claims the largest picture there is: only the memory it needs refuses it.
  cases.push_back({"3 GB file of a 30000 x 30000 picture",
                   SparsePng(dir_ / "claims.png", 30000, 30000, off_t(3) << 30)});
  Wind();  // loaded before the limit
  const pid_t child = fork();
  if (child == 0) {
    // Room for what is mapped now and a little more: not for 3 GB, nor for a picture's pixels.
    const rlimit limit{rlim_t(1) << 30, rlim_t(1) << 30};
    if (setrlimit(RLIMIT_AS, &limit) != 0) _exit(2);
    for (const Case& c : cases) {
      const std::string failure = CheckShowsIncoming(c.path);
      if (!failure.empty()) {
        std::fprintf(stderr, "FAILED %s: %s\n", c.name.c_str(), failure.c_str());
        _exit(1);
      }
    }
    _exit(0);
  }
  int status = 0;
  ASSERT_EQ(waitpid(child, &status, 0), child);
  ASSERT_TRUE(WIFEXITED(status)) << "the child died of signal " << WTERMSIG(status);
  EXPECT_EQ(WEXITSTATUS(status), 0);
}

}  // namespace
