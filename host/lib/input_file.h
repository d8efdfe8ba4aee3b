// Reading the files the program is handed: pictures, settings streams, movies. One reader for
// all of them, so that every input is refused the same way: only a regular file is read (a
// folder, a named pipe or a device is refused by name at once, before anything blocks), its
// size is held against what a file of its kind can be and against the memory the process can
// have, and every error names the file and what it is used as ("cannot read /tmp (cast): it is
// a folder, not a file").
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/lib/image_files.h"

namespace host {

// A kind of input file: what it is called in messages, and the most bytes one can hold.
struct InputKind {
  const char* name;
  int64_t max_bytes;
};

// The largest picture the program accepts, kMaxPictureSide pixels square, as a 32-bit BMP
// (the largest form a picture of that size takes without compression), and room for metadata.
inline constexpr InputKind kPictureInput{
    "a picture file", int64_t(kMaxPictureSide) * kMaxPictureSide * 4 + (int64_t(64) << 20)};
// A settings stream is a few hundred bytes: fields, colours and a member name.
inline constexpr InputKind kSettingsInput{"a settings stream", int64_t(1) << 20};
// A movie holds paths and its transitions' settings, a few kilobytes for each.
inline constexpr InputKind kMovieInput{"a movie", int64_t(64) << 20};

// A file a command reads, and what it is used as ("FROM", "cast"): for checking that no
// output replaces it.
struct NamedInput {
  std::string path;
  std::string role;
};

// "a.png (cast)", or the path alone when `role` is empty.
std::string InputName(const std::string& path, const std::string& role);

// One input file, open for reading. Opening raises HostError unless `path` names a regular
// file that can be opened: a named pipe is opened without waiting for a writer, then refused.
class InputFile {
 public:
  InputFile(const std::string& path, const std::string& role);
  ~InputFile();
  InputFile(const InputFile&) = delete;
  InputFile& operator=(const InputFile&) = delete;

  // "a.png (cast)": for messages.
  const std::string& name() const { return name_; }
  int64_t size() const { return size_; }
  // The first `count` bytes, fewer when the file is shorter.
  std::vector<uint8_t> Head(size_t count) const;
  // The whole file. Raises HostError when it holds more than `kind.max_bytes` or would not fit
  // in the memory the process can have.
  std::vector<uint8_t> ReadAll(const InputKind& kind) const;

 private:
  [[noreturn]] void Fail(int error_number) const;

  std::string name_;
  int fd_ = -1;
  int64_t size_ = 0;
};

// Raises HostError unless `path` names a regular file that can be opened for reading.
void CheckInputFile(const std::string& path, const std::string& role);

// True when `path` names a regular file (following symbolic links); false for anything else,
// including a path that does not exist.
bool IsRegularFile(const std::string& path);

// InputFile(path, role).ReadAll(kind).
std::vector<uint8_t> ReadInputFile(const std::string& path, const std::string& role,
                                   const InputKind& kind);

}  // namespace host
