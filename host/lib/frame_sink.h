// Where rendered frames go: a folder of PNG files, a y4m stream, or a video file made by the
// ffmpeg program. Chosen by the output path; nothing appears under the final name until
// Commit, and a sink destroyed uncommitted leaves nothing behind.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/lib/frame_rate.h"
#include "host/lib/input_file.h"
#include "host/lib/picture.h"

namespace host {

class AudioTrack;

class FrameSink {
 public:
  virtual ~FrameSink() = default;
  // One frame, the stage as it is now.
  virtual void WriteFrame(const Picture& stage) = 0;
  // The stage after the end of a transition: a frame of its own in a video, "final.png" in a
  // folder of frames written for one transition.
  virtual void WriteFinal(const Picture& stage) { WriteFrame(stage); }
  virtual void Commit() = 0;
  // What was written, for the user.
  virtual std::string Description() const = 0;
};

// The video encoder's quality and speed for .mp4, .mkv (x264) and .webm (VP9); empty: the
// defaults, crf 18 (VP9: 32) and preset "fast".
struct EncoderOptions {
  std::optional<int32_t> crf;         // x264 0 to 51, VP9 0 to 63; lower is better
  std::optional<std::string> preset;  // x264's names; VP9 takes the nearest deadline and speed
};

struct SinkOptions {
  int32_t width = 0;
  int32_t height = 0;
  FrameRate fps = 30;
  // Folders of frames: write the final stage as "final.png" (one transition) rather than as
  // the next numbered frame (a movie).
  bool final_png = true;
  // Folders of frames: how many threads compress the PNG files, 0 for one per core.
  int32_t png_threads = 0;
  // The sound to go with the frames, for the formats that carry sound (.mp4, .mkv, .webm).
  const AudioTrack* sound = nullptr;
  EncoderOptions encoder = {};
  // How many frames will be written, when known: the disk is checked for room before the
  // first. 0 when not known.
  int64_t frames = 0;
};

// OUT ending in "/" or naming a folder: PNG frames "0000.png", ...; ".y4m"; ".mp4", ".webm",
// ".mkv", ".gif" through ffmpeg. Raises HostError for any other name, or when ffmpeg is needed
// and not installed.
std::unique_ptr<FrameSink> OpenFrameSink(const std::string& out, const SinkOptions& options);

// What OUT takes for `frames` frames of the options' size: exactly for y4m, at most for a folder
// of PNG frames, roughly for encoded video.
struct OutputSize {
  double bytes;
  const char* how;  // "need", "may take up to", "need about": how sure the size is
};
OutputSize EstimateOutputSize(const std::string& out, const SinkOptions& options, int64_t frames);

// Raises HostError, before anything is written, when `frames` frames of OUT do not fit in the
// free space of its disk, saying how much they need. Outputs that are no file (/dev/null, a
// pipe) are not checked.
void CheckOutputSpace(const std::string& out, const SinkOptions& options, int64_t frames);

// The exact size of a y4m stream of `frames` frames, and the most one PNG frame file can take.
int64_t Y4mBytes(const SinkOptions& options, int64_t frames);
int64_t PngFrameBytesAtMost(int32_t width, int32_t height);

// Raises HostError when OUT would replace one of the inputs: the same file by any name, or for
// a folder of frames, a frame file in it (the run replaces or removes those).
void RefuseOutputOverInputs(const std::string& out, const std::vector<NamedInput>& inputs);

// "0000.png", "0123.png", "final.png": the names a folder of frames holds.
bool IsFrameFileName(const std::string& name);

// True when the output goes to a folder of PNG frames.
bool IsFrameFolder(const std::string& out);

// A sink of each kind, for the commands and the tests.
std::unique_ptr<FrameSink> OpenPngFolder(const std::string& folder, const SinkOptions& options);
std::unique_ptr<FrameSink> OpenY4m(const std::string& path, const SinkOptions& options);
std::unique_ptr<FrameSink> OpenFfmpeg(const std::string& path, const SinkOptions& options);

// Raises HostError when the encoder options do not fit OUT's format: a crf out of its
// encoder's range, a preset x264 does not name, either for an output without an encoder.
void CheckEncoderOptions(const std::string& out, const EncoderOptions& encoder);

// True when OUT is a format that carries sound.
bool OutputTakesSound(const std::string& out);

// The ffmpeg program on PATH, or "" when there is none.
std::string FindFfmpeg();

}  // namespace host
