// A video file that the ffmpeg program splices from stretches of clips it decodes itself and
// frames the host writes between them (transitions, pictures): the clips' frames outside the
// transitions keep their own pixel format, are never converted to the stage's 32-bit rows and
// never cross a pipe. One ffmpeg process reads every clip, the host's frames from its standard
// input, and the sound, and concatenates them in order, so that decoding and encoding run on
// the threads ffmpeg chooses.
//
// The clips' frames are picked on the grid VideoSource uses, so the picture is the one a host
// that decodes every frame would write. Stretches of clips of another size are fitted to the
// stage like FitToStage places them (bilinear, centred, black bars).
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/lib/frame_sink.h"
#include "host/lib/video_source.h"

namespace host {

// Grid frames [first, end) of a clip opened at `in_ms` (VideoSource's frame indices).
struct ClipStretch {
  const ClipInfo* clip = nullptr;
  int64_t in_ms = 0;
  int64_t first = 0;
  int64_t end = 0;
};

// One stretch of the output, in order: a clip's own frames, or `frames` frames the host writes.
struct OutputStretch {
  std::optional<ClipStretch> clip;
  int64_t frames = 0;  // for the host's stretches
};

// True when OUT is a video ffmpeg can splice for a stage of this size: .mp4, .mkv and .webm
// (not GIF, whose palette is made from all frames), even sizes (no padding column or row).
bool CanSpliceInto(const std::string& out, int32_t width, int32_t height);

// True when ffmpeg gives the clip's frames on the stage without the host's fitting failing:
// the clip fitted to the stage is at least one pixel wide and high.
bool CanSpliceClip(const ClipInfo& clip, int32_t width, int32_t height);

struct SpliceOptions {
  SinkOptions sink;  // size, rate, sound and encoder
  std::vector<OutputStretch> stretches;
  // The progress bar, fed with the frames ffmpeg has encoded.
  bool progress = true;
  std::string label;
};

// Starts ffmpeg on OUT's temporary name. WriteFrame takes the host's frames, all stretches'
// frames in order; Commit raises HostError when they were not as many as the stretches say.
std::unique_ptr<FrameSink> OpenSplicedVideo(const std::string& out, const SpliceOptions& options);

}  // namespace host
