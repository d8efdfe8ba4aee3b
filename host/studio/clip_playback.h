// A video clip playing as the studio's TO: its frame at any elapsed time of the run, fitted to
// the stage. Going forward reads on; going back (the slider moved left, a replay) starts the
// decoder again from the clip's in-point.
#pragma once

#include <cstdint>
#include <memory>

#include "host/lib/video_source.h"

namespace host::studio {

class ClipPlayback {
 public:
  ClipPlayback(ClipInfo clip, int64_t in_ms, int32_t width, int32_t height, FrameRate fps);
  ~ClipPlayback();

  // The clip's latest frame at or before `elapsed` ms after its in-point.
  const Picture& At(int32_t elapsed);

 private:
  ClipInfo clip_;
  int64_t in_ms_;
  int32_t width_, height_;
  FrameRate fps_;
  std::unique_ptr<VideoSource> source_;
  int64_t index_ = -1;
};

}  // namespace host::studio
