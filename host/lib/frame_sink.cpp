/*
 * Chooses from the output path how frames are stored, and refuses outputs that cannot work before
 * a sink is opened. OpenFrameSink checks the name, then the disk space, then hands over to the
 * PNG, y4m or ffmpeg sink. The space check rests on EstimateOutputSize, which decides in the same
 * order, folder first and extension second, so a new format needs a place in both.
 * RefuseOutputOverInputs is separate: OpenFrameSink does not call it, so its caller must.
 */
#include "host/lib/frame_sink.h"

#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <filesystem>
#include <optional>

#include "host/lib/byte_size.h"
#include "host/lib/host_error.h"
#include "host/lib/output_file.h"

namespace host {
namespace {

std::string LowerExtension(const std::string& path) {
  std::string extension = std::filesystem::path(path).extension().string();
  // Makes ".MP4" equal to ".mp4". The parameter is unsigned because tolower is undefined for
  // negative values, which a plain char may hold.
  std::transform(extension.begin(), extension.end(), extension.begin(),
                 [](unsigned char c) { return char(std::tolower(c)); });
  return extension;
}

// What encoded video takes, roughly, in bytes per 1000 pixels of frame: a low guess, so that
// only a video that plainly cannot fit is refused.
struct VideoRate {
  const char* extension;
  double bytes_per_kilopixel;
};
constexpr VideoRate kVideoRates[] = {{".mp4", 10}, {".mkv", 10}, {".webm", 5}, {".gif", 50}};

}  // namespace

OutputSize EstimateOutputSize(const std::string& out, const SinkOptions& options, int64_t frames) {
  if (IsFrameFolder(out)) {
    return {double(frames) * double(PngFrameBytesAtMost(options.width, options.height)),
            "may take up to"};
  }
  const std::string extension = LowerExtension(out);
  // The size for 0 frames is the header, and the difference between 1 and 0 is one frame.
  // Multiplying as double keeps large frame counts from overflowing.
  if (extension == ".y4m") {
    // The header, and each frame's line and three planes.
    return {double(Y4mBytes(options, 0)) +
                double(frames) * double(Y4mBytes(options, 1) - Y4mBytes(options, 0)),
            "need"};
  }
  const double pixels = double(options.width) * double(options.height);
  for (const VideoRate& rate : kVideoRates) {
    if (extension == rate.extension) {
      // For .mp4 at 1920 x 1080 this is 2073.6 * 10 = 20736 bytes a frame, or about 20.7 million
      // for 1000 frames.
      return {double(frames) * pixels * rate.bytes_per_kilopixel / 1000, "need about"};
    }
  }
  // An unknown extension passes the space check with 0 bytes, so OpenFrameSink gets to report the
  // name as the problem.
  return {0, "need"};
}

void CheckOutputSpace(const std::string& out, const SinkOptions& options, int64_t frames) {
  if (frames <= 0) return;
  const std::optional<int64_t> free = FreeSpaceFor(out);
  // No figure for the free space means no check, not a refusal.
  if (!free) return;
  const OutputSize size = EstimateOutputSize(out, options, frames);
  if (size.bytes <= double(*free)) return;
  throw HostError("cannot write " + out + ": its " + std::to_string(frames) + " frames " +
                  size.how + " " + ByteSize(size.bytes) + ", and its disk has " +
                  ByteSize(double(*free)) + " free");
}

void RefuseOutputOverInputs(const std::string& out, const std::vector<NamedInput>& inputs) {
  namespace fs = std::filesystem;
  const bool folder = IsFrameFolder(out);
  for (const NamedInput& input : inputs) {
    if (input.path.empty()) continue;
    std::error_code error;
    // Compares the files themselves, so links and other spellings of a path are found. With the
    // error argument, an output that does not exist yet gives false instead of an exception.
    if (fs::equivalent(out, input.path, error)) {
      throw HostError("the output " + out + " is " + InputName(input.path, input.role) +
                      ", which it would replace; choose another output");
    }
    const fs::path in(input.path);
    // A bare file name has an empty parent, which stands for the current folder.
    const fs::path holder = in.parent_path().empty() ? fs::path(".") : in.parent_path();
    // Catches an output of "shots/" with "shots/0003.png" among the inputs; the input differs from
    // OUT itself, so the test above misses it.
    if (folder && IsFrameFileName(in.filename().string()) && fs::equivalent(out, holder, error)) {
      throw HostError("the output folder " + out + " holds " + InputName(input.path, input.role) +
                      ", which the run would replace or remove; choose another output");
    }
  }
}

bool IsFrameFolder(const std::string& out) {
  // The slash alone decides, so the folder need not exist yet; without it, an existing directory
  // is recognised by stat.
  if (!out.empty() && out.back() == '/') return true;
  struct stat info {};
  return stat(out.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

std::unique_ptr<FrameSink> OpenFrameSink(const std::string& out, const SinkOptions& options) {
  if (out.empty()) throw HostError("the output name is empty");
  CheckOutputSpace(out, options, options.frames);
  // Comes before the extension, so an existing directory named "a.mp4" receives PNG frames.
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
