#include "host/lib/output_file.h"

#include <sys/stat.h>
#include <sys/statvfs.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <csignal>
#include <cstring>
#include <filesystem>

#include "host/lib/host_error.h"

namespace host {
namespace {

// Temporary paths alive right now, readable from a signal handler: fixed buffers, a flag each.
constexpr int kSlots = 16;
constexpr size_t kPathMax = 4096;
struct Slot {
  volatile sig_atomic_t used = 0;
  char path[kPathMax] = {};
};
std::array<Slot, kSlots> g_slots;
int g_temporary_count = 0;

int Claim(const std::string& path) {
  if (path.size() >= kPathMax) return -1;
  for (int i = 0; i < kSlots; ++i) {
    if (!g_slots[i].used) {
      std::memcpy(g_slots[i].path, path.c_str(), path.size() + 1);
      g_slots[i].used = 1;
      return i;
    }
  }
  return -1;
}

void Release(int slot) {
  if (slot >= 0) g_slots[slot].used = 0;
}

void OnInterrupt(int signal_number) {
  for (Slot& slot : g_slots) {
    if (slot.used) unlink(slot.path);
  }
  std::signal(signal_number, SIG_DFL);
  raise(signal_number);
}

std::string Reason(int error_number) {
  return std::strerror(error_number);
}

}  // namespace

void InstallInterruptCleanup() {
  std::signal(SIGINT, OnInterrupt);
  std::signal(SIGTERM, OnInterrupt);
  std::signal(SIGHUP, OnInterrupt);
  // A pipe to a program that died reports EPIPE instead of killing us; a file-size limit
  // reports EFBIG: both become clear errors.
  std::signal(SIGPIPE, SIG_IGN);
  std::signal(SIGXFSZ, SIG_IGN);
}

TemporaryPath::TemporaryPath(std::string final_path) : final_(std::move(final_path)) {
  // Only a new name or a plain file is replaced by renaming. Anything else (a device, a pipe,
  // a symbolic link such as /dev/stdout) is written in place, so that it survives.
  struct stat info {};
  if (lstat(final_.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    in_place_ = true;
    temp_ = final_;
    return;
  }
  const std::filesystem::path p(final_);
  std::string name = ".";
  name += p.stem().string();
  name += ".tmp-" + std::to_string(getpid()) + "-" + std::to_string(++g_temporary_count);
  name += p.extension().string();
  temp_ = (p.parent_path() / name).string();
  slot_ = Claim(temp_);
}

TemporaryPath::~TemporaryPath() {
  if (!committed_ && !in_place_) unlink(temp_.c_str());
  Release(slot_);
}

void TemporaryPath::Commit() {
  if (in_place_) {
    committed_ = true;
    return;
  }
  if (std::rename(temp_.c_str(), final_.c_str()) != 0) {
    throw HostError("cannot write " + final_ + ": " + Reason(errno));
  }
  committed_ = true;
}

OutputFile::OutputFile(const std::string& final_path) : temp_(final_path) {
  file_ = std::fopen(temp_.path().c_str(), "wb");
  if (!file_) throw HostError("cannot write " + final_path + ": " + Reason(errno));
  // Large buffers: frames are written a row at a time.
  std::setvbuf(file_, nullptr, _IOFBF, 1 << 20);
}

OutputFile::~OutputFile() {
  if (file_) std::fclose(file_);
}

void OutputFile::Write(const void* data, size_t size) {
  if (size == 0) return;
  if (std::fwrite(data, 1, size, file_) != size) Fail(errno);
}

void OutputFile::Fail(int error_number) {
  if (error_number == 0) error_number = EIO;
  throw HostError("cannot write " + temp_.final_path() + ": " + Reason(error_number));
}

void OutputFile::Commit() {
  FILE* file = file_;
  file_ = nullptr;
  errno = 0;
  const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
  const int flush_error = errno;
  const bool closed = std::fclose(file) == 0;
  if (!flushed) Fail(flush_error);
  if (!closed) Fail(errno);
  temp_.Commit();
}

std::optional<int64_t> FreeSpaceFor(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode) && !S_ISDIR(info.st_mode)) {
    return std::nullopt;
  }
  std::error_code error;
  std::filesystem::path folder = std::filesystem::absolute(path, error);
  if (error) return std::nullopt;
  while (!std::filesystem::exists(folder, error) && folder.has_relative_path()) {
    folder = folder.parent_path();
  }
  struct statvfs disk {};
  if (statvfs(folder.c_str(), &disk) != 0) return std::nullopt;
  return int64_t(disk.f_bavail) * int64_t(disk.f_frsize);
}

void WriteWholeFile(const std::string& path, const std::string& bytes) {
  OutputFile file(path);
  file.Write(bytes);
  file.Commit();
}

}  // namespace host
