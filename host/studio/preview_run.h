// The studio's preview of one transition: the stage at any time of the run, stepped as a host
// plays it (step times k * 1000 div fps, then the duration). Going forward continues the run;
// going back starts it again and steps up to the time, since some kinds build every frame on
// the frame before. With a clip as FROM or TO, each frame comes from the two pictures of its
// own moment (the plug-in's frame_at), so both clips play under the transition. Every run begins
// with the plug-in's generator reset to the studio's seed, so a replay repeats the first run
// exactly.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/lib/easing.h"
#include "host/lib/frame_rate.h"
#include "host/lib/picture.h"
#include "host/lib/plugin.h"

namespace host::studio {

struct PreviewScene {
  const Plugin* plugin = nullptr;
  MervoAsset* asset = nullptr;
  MervoMovie* movie = nullptr;
  const Picture* from = nullptr;  // the stage when the transition starts
  const Picture* to = nullptr;    // the picture it leads to, of the same size
  int32_t duration = 2000;
  FrameRate fps = 30;
  Easing easing = {};  // maps each step's time before the engine sees it
  // A clip playing as TO: its picture at each step's elapsed time; when empty, `to` serves.
  std::function<const Picture&(int32_t elapsed)> to_at = {};
  // A clip playing as FROM under the transition; when empty, `from` serves.
  std::function<const Picture&(int32_t elapsed)> from_at = {};
};

class PreviewRun {
 public:
  explicit PreviewRun(const PreviewScene& scene);
  ~PreviewRun();
  PreviewRun(const PreviewRun&) = delete;
  PreviewRun& operator=(const PreviewRun&) = delete;

  // Shows the stage after the last step at or before `elapsed` (clamped to the run).
  void SeekTo(int32_t elapsed);
  // The next step's time, or the duration once the run is over.
  int32_t NextStepTime() const;

  const Picture& stage() const { return stage_; }
  // The time of the step the stage shows; -1 before the first.
  int32_t elapsed() const { return step_ == 0 ? -1 : times_[step_ - 1]; }
  // Steps taken so far in this run.
  size_t steps() const { return step_; }
  // True once the run has ended (the stage then shows the new picture).
  bool finished() const { return ended_; }
  // Why the run ended early; empty when it did not.
  const std::string& error() const { return error_; }
  // Starts over: the stage shows the old picture again, and the asset's settings are read
  // afresh by the next step.
  void Restart();

 private:
  void Begin();
  void Step();
  void MomentFrame(size_t steps);
  void End();
  void ShowTarget();
  const Picture& ToAt(int32_t elapsed) const;
  const Picture& FromAt(int32_t elapsed) const;

  PreviewScene scene_;
  bool moments_ = false;  // frames from frame_at
  std::vector<int32_t> times_;
  std::vector<int32_t> told_;  // the times through the easing curve, as the engine sees them
  Picture stage_;
  TransitionPtr transition_;
  size_t step_ = 0;
  bool ended_ = false;
  std::string error_;
};

}  // namespace host::studio
