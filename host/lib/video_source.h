// Video clips as a source of stage frames, decoded by the ffmpeg program over a pipe (no codec
// library in the host): frames arrive as 32-bit rows in the stage's own byte order, one clip
// frame in memory at a time (two while the latest one at a time is sought).
//
// Timing: a clip opened at in-point IN for a movie at F frames a second gives, for step k,
// its latest frame whose timestamp is at most IN + k / F seconds. Past the clip's end its last
// frame holds. ffmpeg turns rotation metadata into upright frames; ffprobe tells the size
// after rotation, the duration and whether there is sound.
#pragma once

#include <cstdint>
#include <exception>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "host/lib/frame_rate.h"
#include "host/lib/picture.h"

namespace host {

class ChildProcess;

struct ClipInfo {
  std::string path;
  std::string where;  // names the clip in messages: "TO", "movie.json: score[2].clip"
  int32_t width = 0;  // upright, after rotation
  int32_t height = 0;
  int64_t duration_ms = 0;   // the container's duration
  double start_seconds = 0;  // the container's first timestamp
  bool has_audio = false;
  int32_t audio_channels = 0;  // of the first sound stream
  std::string channel_layout;  // ffmpeg's name of it ("mono", "stereo", "5.1"), or ""
  // The video stream's pixels as ffprobe names them ("yuv420p", "unknown" when it does not say).
  std::string pixel_format;
  std::string color_space;
  std::string color_range;
};

// Reads what ffprobe tells of `path`; raises HostError naming `where` and the file when it is
// not a video ffmpeg can read, has no video stream (sound only) or no duration (empty).
ClipInfo ProbeClip(const std::string& path, const std::string& where);

// A file as it was when it was probed (defined where probes are made).
struct FileIdentity;

// The same for several clips (path, where), in order, a few probes running ahead. A clip this
// process has probed already, in the same unchanged file, is not probed again.
class ClipProber {
 public:
  explicit ClipProber(std::vector<std::pair<std::string, std::string>> clips);
  ~ClipProber();
  ClipProber(const ClipProber&) = delete;
  ClipProber& operator=(const ClipProber&) = delete;
  // The next clip's info, or its error.
  ClipInfo Next();
  // True once every clip's info was taken.
  bool AllRead() const { return next_ >= clips_.size(); }

 private:
  void StartAhead();

  std::vector<std::pair<std::string, std::string>> clips_;
  std::vector<std::unique_ptr<ChildProcess>> probes_;
  std::vector<std::exception_ptr> refused_;                // could not start: raised in its turn
  std::vector<std::optional<ClipInfo>> known_;             // from an earlier probe
  std::vector<std::unique_ptr<FileIdentity>> identities_;  // when each probe started
  size_t started_ = 0;
  size_t next_ = 0;
};

// True when `path` starts like a picture the host reads itself (PNG, JPEG, BMP): anything else
// is given to ffmpeg as a video.
bool IsPictureFile(const std::string& path);

// The clip's latest frame whose timestamp is at most `at_ms` (its last frame for an `at_ms`
// past its end), fitted to the stage.
Picture ClipFrameAt(const ClipInfo& clip, int64_t at_ms, int32_t stage_width, int32_t stage_height);

// The grid index of the latest frame at F frames a second that is not after `elapsed_ms`:
// k for k * 1000 div F, so step times in whole milliseconds land on their own frames.
int64_t GridFrameOf(int64_t elapsed_ms, FrameRate fps);

// ffmpeg's filters that turn the clip's frames, decoded with -copyts from a seek at or before
// `in_ms`, into the grid of VideoSource: output frame k is grid frame k.
std::string ClipGridFilter(const ClipInfo& clip, int64_t in_ms, FrameRate fps);

// Where a decoder of grid frames from `first_index` on seeks to (with -noaccurate_seek, so that
// it starts at the key frame before): where that grid frame is, in whole ms.
int64_t GridSeekMs(int64_t in_ms, int64_t first_index, FrameRate fps);

class VideoSource {
 public:
  // Starts decoding `clip` from `in_ms`; raises HostError when ffmpeg is missing or the
  // in-point is past the clip's end. With `first_index` the decoder starts near that frame of
  // the grid (a transition's window at the end of a clip) and gives frames from there on.
  VideoSource(const ClipInfo& clip, int64_t in_ms, FrameRate fps, int32_t stage_width,
              int32_t stage_height, int64_t first_index = 0);
  ~VideoSource();
  VideoSource(const VideoSource&) = delete;
  VideoSource& operator=(const VideoSource&) = delete;

  // Frame `index` of the grid (index / fps seconds after the in-point), fitted to the stage;
  // indices never go back. The picture stays valid until the next call.
  const Picture& Frame(int64_t index);
  // True once a frame was asked for past the clip's last one.
  bool held_last() const { return held_last_; }

 private:
  bool ReadNext();
  void Finish();

  ClipInfo clip_;
  int64_t in_ms_;
  FrameRate fps_;
  int64_t first_index_ = 0;
  std::unique_ptr<ChildProcess> decoder_;
  Picture decoded_;  // the clip's own size
  Picture fitted_;   // the stage's size, when that differs
  int64_t index_ = -1;
  bool ended_ = false;
  bool held_last_ = false;
};

}  // namespace host
