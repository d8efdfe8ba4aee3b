// Export from the studio: the transition rendered to a video file (or a folder of PNG frames)
// through the host's frame sinks, with a progress bar and a Cancel button.
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "host/lib/easing.h"
#include "host/lib/frame_rate.h"
#include "host/lib/picture.h"
#include "host/lib/plugin.h"

namespace host::studio {

struct ExportRequest {
  const Plugin* plugin = nullptr;
  MervoAsset* asset = nullptr;
  MervoMovie* movie = nullptr;
  const Picture* from = nullptr;
  const Picture* to = nullptr;
  std::function<const Picture&(int32_t elapsed)> to_at;    // a video TO playing; else `to`
  std::function<const Picture&(int32_t elapsed)> from_at;  // a video FROM playing; else `from`
  int32_t duration = 2000;
  FrameRate fps = 30;
  std::string out;  // as for render -o: folder/, .y4m, .mp4, .webm, .mkv, .gif
  Easing easing = {};
};

// Answers what was written, with a note when the transition failed part way (the video then
// shows the new picture from there). Raises HostError when the output cannot be written or
// the export is cancelled; nothing is left under the output's name then.
std::string ExportTransition(const ExportRequest& request);

}  // namespace host::studio
