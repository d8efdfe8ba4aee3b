/*
 * Drives one transition of the plug-in over a private stage picture. SeekTo turns a time into a
 * number of steps, starts the transition when it is first needed, then either runs the steps one
 * after another or asks for a single frame by its moment. A failed step, a finished report,
 * Restart and the destructor lead to End, which releases the transition and leaves the new picture
 * on the stage. The scene's pictures and asset must outlive the run, since End still reads the TO
 * picture.
 */
#include "host/studio/preview_run.h"

#include <algorithm>

#include "host/lib/frame_times.h"
#include "host/lib/host_error.h"

namespace host::studio {

// told_ is computed from times_, so times_ must stay declared before it.
PreviewRun::PreviewRun(const PreviewScene& scene)
    : scene_(scene),
      moments_((scene.from_at || scene.to_at) && scene.plugin->RunsMoments()),
      times_(StepTimesAtFps(scene.duration, scene.fps)),
      told_(EaseSteps(scene.easing, times_, scene.duration)),
      stage_(*scene.from) {}

PreviewRun::~PreviewRun() {
  End();
}

int32_t PreviewRun::NextStepTime() const {
  return step_ < times_.size() ? times_[step_] : scene_.duration;
}

void PreviewRun::Restart() {
  // End sets ended_ and copies the new picture in, so it must come before the lines that undo
  // both.
  End();
  stage_ = *scene_.from;
  step_ = 0;
  ended_ = false;
  error_.clear();
}

void PreviewRun::SeekTo(int32_t elapsed) {
  elapsed = std::clamp(elapsed, 0, scene_.duration);
  // Counts the step times at or before elapsed, but at least one: with times 33, 66 and 100, an
  // elapsed of 70 gives 2 and 10 gives 1.
  const size_t wanted = std::max<size_t>(
      1, size_t(std::upper_bound(times_.begin(), times_.end(), elapsed) - times_.begin()));
  if (moments_) {
    // Any frame straight from its moment: a seek back needs a restart only after the end.
    if (ended_ && wanted < step_) Restart();
    if (!transition_ && !ended_) Begin();
    if (!ended_ && wanted != step_) MomentFrame(wanted);
    return;
  }
  if (wanted < step_) Restart();
  if (!transition_ && !ended_) Begin();
  while (!ended_ && step_ < wanted) Step();
}

void PreviewRun::MomentFrame(size_t steps) {
  // SeekTo asks for at least 1, which keeps the index step_ - 1 below from wrapping under zero.
  step_ = std::min(steps, times_.size());
  const int32_t elapsed = times_[step_ - 1];
  const MervoSurface old_picture = SourceSurfaceOf(FromAt(elapsed));
  const MervoSurface new_picture = SourceSurfaceOf(ToAt(elapsed));
  const MervoSurface stage = SurfaceOf(stage_);
  const MervoRect rect = RectOf(stage_);
  int32_t finished = 0;
  const MervoResult result =
      transition_->vtbl->frame_at(transition_.get(), &old_picture, &new_picture, &stage, &rect,
                                  told_.data(), uint32_t(step_), scene_.duration, &finished);
  if (MERVO_FAILED(result)) {
    error_ =
        "step at " + std::to_string(elapsed) + " ms: " + TransitionError(transition_.get(), result);
  }
  if (MERVO_FAILED(result) || finished) End();
}

void PreviewRun::Begin() {
  try {
    // Every run starts from the generator's state at load, so that a replay after scrubbing
    // back draws the same numbers as the first run did (Fire, Wind and Earth never reseed).
    scene_.plugin->ResetGenerator();
    transition_.reset(scene_.plugin->CreateTransition(scene_.asset, scene_.movie));
  } catch (const HostError& error) {
    error_ = error.what();
    ShowTarget();
    return;
  }
  if (moments_) return;  // frame_at takes each moment's pictures
  // The snapshot is the stage as it is now; the plug-in keeps its own copy.
  Picture snapshot = stage_;
  const MervoSurface surface = SurfaceOf(snapshot);
  const MervoRect rect = RectOf(stage_);
  const MervoResult result = transition_->vtbl->begin(transition_.get(), &surface, &rect);
  if (MERVO_FAILED(result)) {
    error_ = "starting: " + TransitionError(transition_.get(), result);
    // End keeps this message, as it writes its own only when error_ is empty.
    End();
  }
}

const Picture& PreviewRun::ToAt(int32_t elapsed) const {
  return scene_.to_at ? scene_.to_at(elapsed) : *scene_.to;
}

const Picture& PreviewRun::FromAt(int32_t elapsed) const {
  return scene_.from_at ? scene_.from_at(elapsed) : *scene_.from;
}

void PreviewRun::Step() {
  // The engine gets the eased time, while a clip's picture is taken at the real one.
  const int32_t told = told_[step_];
  const int32_t elapsed = times_[step_++];
  const MervoSurface source = SourceSurfaceOf(ToAt(elapsed));
  const MervoSurface stage = SurfaceOf(stage_);
  const MervoRect rect = RectOf(stage_);
  int32_t finished = 0;
  const MervoResult result = transition_->vtbl->step(transition_.get(), &source, &stage, &rect,
                                                     told, scene_.duration, &finished);
  if (MERVO_FAILED(result)) {
    error_ =
        "step at " + std::to_string(elapsed) + " ms: " + TransitionError(transition_.get(), result);
  }
  if (MERVO_FAILED(result) || finished) End();
}

void PreviewRun::End() {
  // Without a transition there is nothing to end, so Restart and the destructor may call this in
  // any state.
  if (!transition_) return;
  if (moments_) {
    transition_.reset();
    ShowTarget();
    return;
  }
  const MervoSurface source = SourceSurfaceOf(ToAt(scene_.duration));
  const MervoSurface stage = SurfaceOf(stage_);
  const MervoRect rect = RectOf(stage_);
  const MervoResult result = transition_->vtbl->end(transition_.get(), &source, &stage, &rect);
  if (MERVO_FAILED(result) && error_.empty()) {
    error_ = "ending: " + TransitionError(transition_.get(), result);
  }
  transition_.reset();
  ShowTarget();
}

void PreviewRun::ShowTarget() {
  // However the run ended, the new picture is on the stage.
  const Picture& to = ToAt(scene_.duration);
  // Relies on both pictures having the same size; the stage's buffer is not resized.
  std::copy(to.pixels.begin(), to.pixels.end(), stage_.pixels.begin());
  ended_ = true;
}

}  // namespace host::studio
