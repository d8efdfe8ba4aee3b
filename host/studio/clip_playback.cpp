/*
 * Maps elapsed time to a frame number on the fps grid and reads that frame from a decoder opened
 * at the first request.
 */
#include "host/studio/clip_playback.h"

namespace host::studio {

ClipPlayback::ClipPlayback(ClipInfo clip, int64_t in_ms, int32_t width, int32_t height,
                           FrameRate fps)
    : clip_(std::move(clip)), in_ms_(in_ms), width_(width), height_(height), fps_(fps) {}

ClipPlayback::~ClipPlayback() = default;

const Picture& ClipPlayback::At(int32_t elapsed) {
  const int64_t index = GridFrameOf(elapsed, fps_);
  // Asking for the same frame again keeps the decoder; only a smaller index reopens it.
  if (!source_ || index < index_) {
    source_ = std::make_unique<VideoSource>(clip_, in_ms_, fps_, width_, height_);
  }
  index_ = index;
  return source_->Frame(index);
}

}  // namespace host::studio
