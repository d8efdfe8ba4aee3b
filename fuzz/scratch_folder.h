// Where a fuzz target puts the files it hands the program: a folder of its own under $TMPDIR
// (or /tmp), removed when the target exits. Writing there can fail for reasons that say nothing
// about the code under test (a full disk, a read-only TMPDIR), so a failure is reported on
// stderr, once, and the input skipped, never trapped as if it were a crash.
#pragma once

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <string>

namespace fuzz {

class ScratchFolder {
 public:
  explicit ScratchFolder(const char* target) {
    const char* dir = std::getenv("TMPDIR");
    std::string pattern = std::string(dir && *dir ? dir : "/tmp") + "/" + target + "-XXXXXX";
    if (mkdtemp(pattern.data())) {
      folder_ = pattern;
    } else {
      Report(pattern, errno);
    }
  }
  ~ScratchFolder() {
    std::error_code error;
    if (!folder_.empty()) std::filesystem::remove_all(folder_, error);
  }
  ScratchFolder(const ScratchFolder&) = delete;
  ScratchFolder& operator=(const ScratchFolder&) = delete;

  // A path in the folder ("" when there is no folder).
  std::string Path(const std::string& name) const {
    return folder_.empty() ? std::string() : folder_ + "/" + name;
  }

  // Writes the whole file; false (reported) when that fails.
  bool Write(const std::string& path, const uint8_t* data, size_t size) const {
    if (path.empty()) return false;
    const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    if (fd < 0) return Report(path, errno);
    size_t done = 0;
    while (done < size) {
      const ssize_t wrote = write(fd, data + done, size - done);
      if (wrote < 0 && errno == EINTR) continue;
      if (wrote <= 0) {
        const int error = wrote < 0 ? errno : EIO;
        close(fd);
        return Report(path, error);
      }
      done += size_t(wrote);
    }
    if (close(fd) != 0) return Report(path, errno);
    return true;
  }

 private:
  static bool Report(const std::string& path, int error) {
    static bool reported = false;
    if (!reported) {
      std::fprintf(stderr, "fuzz: cannot write the scratch file %s: %s; such inputs are skipped\n",
                   path.c_str(), std::strerror(error));
      reported = true;
    }
    return false;
  }

  std::string folder_;
};

}  // namespace fuzz
