#include "host/lib/input_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "host/lib/byte_size.h"
#include "host/lib/host_error.h"
#include "host/lib/memory_budget.h"

namespace host {
namespace {

// What a file that is not a regular one is, for the message that refuses it.
const char* WhatItIs(mode_t mode) {
  if (S_ISDIR(mode)) return "it is a folder, not a file";
  if (S_ISFIFO(mode)) return "it is a named pipe, not a file";
  if (S_ISCHR(mode) || S_ISBLK(mode)) return "it is a device, not a file";
  if (S_ISSOCK(mode)) return "it is a socket, not a file";
  return "it is not a regular file";
}

// Files grow past the size they had when opened (a log, a file being copied in): read in
// pieces of this size once the known size is reached.
constexpr size_t kReadPiece = size_t(1) << 20;

}  // namespace

std::string InputName(const std::string& path, const std::string& role) {
  return role.empty() ? path : path + " (" + role + ")";
}

InputFile::InputFile(const std::string& path, const std::string& role)
    : name_(InputName(path, role)) {
  if (path.empty()) {
    throw HostError("the file name" + (role.empty() ? "" : " for " + role) + " is empty");
  }
  // Anything but a regular file is refused before it is opened: opening a device may do
  // something (a tape rewinds), and opening a named pipe waits for a writer.
  struct stat info {};
  if (stat(path.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
    throw HostError("cannot read " + name_ + ": " + WhatItIs(info.st_mode));
  }
  // The file may be swapped for another kind between the two looks: O_NONBLOCK keeps even
  // that open from waiting, and the open file is looked at again.
  fd_ = open(path.c_str(), O_RDONLY | O_NONBLOCK | O_NOCTTY | O_CLOEXEC);
  if (fd_ < 0) Fail(errno);
  const int error = fstat(fd_, &info) == 0 ? 0 : errno;
  if (error || !S_ISREG(info.st_mode)) {
    close(fd_);
    fd_ = -1;
    if (error) Fail(error);
    throw HostError("cannot read " + name_ + ": " + WhatItIs(info.st_mode));
  }
  size_ = int64_t(info.st_size);
  // Reads of a regular file never wait; the flag only mattered for opening.
  fcntl(fd_, F_SETFL, fcntl(fd_, F_GETFL) & ~O_NONBLOCK);
}

InputFile::~InputFile() {
  if (fd_ >= 0) close(fd_);
}

void InputFile::Fail(int error_number) const {
  throw HostError("cannot read " + name_ + ": " + std::strerror(error_number ? error_number : EIO));
}

std::vector<uint8_t> InputFile::Head(size_t count) const {
  std::vector<uint8_t> bytes(count);
  size_t have = 0;
  while (have < count) {
    const ssize_t got = pread(fd_, bytes.data() + have, count - have, off_t(have));
    if (got < 0 && errno == EINTR) continue;
    if (got < 0) Fail(errno);
    if (got == 0) break;
    have += size_t(got);
  }
  bytes.resize(have);
  return bytes;
}

std::vector<uint8_t> InputFile::ReadAll(const InputKind& kind) const {
  // `bytes` is the file's size, or -1 when it is only known to be past the bound (it grew, or
  // said it was empty as the files of /proc do).
  const auto too_large = [&](int64_t bytes) {
    const std::string holds = bytes >= 0 ? ByteSize(double(bytes)) : "more";
    if (bytes < 0 || bytes > kind.max_bytes) {
      return HostError("cannot read " + name_ + ": it holds " + holds + ", more than the " +
                       ByteSize(double(kind.max_bytes)) + " " + kind.name + " can");
    }
    return HostError("cannot read " + name_ + ": it holds " + holds + ", more than the " +
                     ByteSize(double(AvailableMemory() - kReserveBytes)) +
                     " this process can have");
  };
  if (size_ > kind.max_bytes || size_ + kReserveBytes > AvailableMemory()) throw too_large(size_);
  std::vector<uint8_t> bytes;
  size_t have = 0;
  try {
    bytes.resize(size_t(size_));
    for (;;) {
      if (have == bytes.size()) {
        // The known size is read: one byte more tells the end from a file that grew.
        uint8_t probe = 0;
        const ssize_t got = pread(fd_, &probe, 1, off_t(have));
        if (got < 0 && errno == EINTR) continue;
        if (got < 0) Fail(errno);
        if (got == 0) break;
        if (int64_t(have) >= kind.max_bytes) throw too_large(-1);
        bytes.resize(std::min(have + kReadPiece, size_t(kind.max_bytes)));
        bytes[have++] = probe;
        continue;
      }
      const ssize_t got = pread(fd_, bytes.data() + have, bytes.size() - have, off_t(have));
      if (got < 0 && errno == EINTR) continue;
      if (got < 0) Fail(errno);
      if (got == 0) break;
      have += size_t(got);
    }
  } catch (const std::bad_alloc&) {
    throw too_large(size_);  // no memory for what the file holds
  }
  bytes.resize(have);
  return bytes;
}

void CheckInputFile(const std::string& path, const std::string& role) {
  const InputFile file(path, role);
}

bool IsRegularFile(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

std::vector<uint8_t> ReadInputFile(const std::string& path, const std::string& role,
                                   const InputKind& kind) {
  return InputFile(path, role).ReadAll(kind);
}

}  // namespace host
