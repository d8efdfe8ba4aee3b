#include "host/lib/frame_sink.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>

#include "host/lib/host_error.h"

namespace host {
namespace {

std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

}  // namespace

bool IsFrameFolder(const std::string& out) {
  if (!out.empty() && out.back() == '/') return true;
  struct stat info {};
  return stat(out.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::unique_ptr<FrameSink> OpenFrameSink(const std::string& out, const SinkOptions& options) {
  if (out.empty()) throw HostError("the output name is empty");
  if (IsFrameFolder(out)) return OpenPngFolder(out, options);
  const std::string extension = LowerExtension(out);
  if (extension == ".y4m") return OpenY4m(out, options);
  if (extension == ".mp4" || extension == ".webm" || extension == ".mkv" || extension == ".gif") {
    return OpenFfmpeg(out, options);
  }
  throw HostError("cannot write " + out +
                  ": the output must be a folder (ending in /) for PNG frames, or a .y4m, .mp4, "
                  ".webm, .mkv or .gif file");
}

}  // namespace host
