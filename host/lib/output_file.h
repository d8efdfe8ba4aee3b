// Files written under a temporary name beside their final name and renamed into place once
// complete, so that a failed or interrupted run never leaves a partial file under the final
// name. The temporary file is removed when the object dies uncommitted, and on SIGINT/SIGTERM.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <optional>
#include <string>

namespace host {

// Removes live temporary files when the process is interrupted; call once at start-up.
void InstallInterruptCleanup();

// A temporary path beside `final_path` (same directory, same extension, so tools that pick a
// format by extension still do). Someone else writes it (e.g. ffmpeg). A final path that
// exists and is not a plain file (/dev/null, a pipe, a symbolic link such as /dev/stdout) is
// written in place: it is never renamed over or removed.
class TemporaryPath {
 public:
  explicit TemporaryPath(std::string final_path);
  ~TemporaryPath();
  TemporaryPath(const TemporaryPath&) = delete;
  TemporaryPath& operator=(const TemporaryPath&) = delete;

  const std::string& path() const { return temp_; }
  const std::string& final_path() const { return final_; }
  // Renames the temporary file to the final name; raises HostError when that fails.
  void Commit();

 private:
  std::string final_;
  std::string temp_;
  int slot_ = -1;
  bool in_place_ = false;
  bool committed_ = false;
};

// A binary file written through stdio with every error checked.
class OutputFile {
 public:
  explicit OutputFile(const std::string& final_path);
  ~OutputFile();
  OutputFile(const OutputFile&) = delete;
  OutputFile& operator=(const OutputFile&) = delete;

  void Write(const void* data, size_t size);
  void Write(const std::string& text) { Write(text.data(), text.size()); }
  FILE* stream() { return file_; }
  // Raises HostError naming the final path, with the system's reason (e.g. a full disk).
  [[noreturn]] void Fail(int error_number);
  // Flushes, closes and renames; raises HostError when any of it fails.
  void Commit();

 private:
  TemporaryPath temp_;
  FILE* file_ = nullptr;
};

// The bytes free for an unprivileged writer on the disk `path` is written to (the disk of the
// nearest folder above it that exists); nullopt when `path` is no file to be written (a device,
// a pipe) or the disk does not say.
std::optional<int64_t> FreeSpaceFor(const std::string& path);

// Writes `bytes` to `path` through an OutputFile.
void WriteWholeFile(const std::string& path, const std::string& bytes);

}  // namespace host
