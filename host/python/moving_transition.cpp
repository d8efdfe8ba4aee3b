/*
 * Keeps one prepared run of the plug-in and draws single frames of it on request. The constructor
 * checks the options and size, works out the step times and makes the plug-in's objects; each
 * frame then plans the eased times that lead up to its moment and hands them to frame_at with both
 * pictures. Making and destroying take the exclusive hold, drawing the shared one, so callers must
 * not already hold PluginCalls().
 */
#include "host/python/moving_transition.h"

#include <algorithm>
#include <mutex>

#include "host/lib/host_error.h"
#include "host/lib/memory_budget.h"
#include "host/python/loaded_plugin.h"

namespace host::python {

MovingTransition::MovingTransition(const RunOptions& options, int32_t width, int32_t height)
    : width_(width), height_(height), duration_(options.duration), easing_(options.easing) {
  CheckRunOptions(options);
  if (width < 1 || height < 1) {
    throw HostError("the stage of " + std::to_string(width) + " x " + std::to_string(height) +
                    " has no pixels");
  }
  CheckFits("the stage", width, height, kStageBytesPerPixel);
  steps_ = StepTimes(options);
  // One hold spans both calls below, so no other run can move the random generator between them.
  std::unique_lock hold(PluginCalls());
  const Plugin& plugin = LoadedPlugin();
  run_ = PrepareRun(plugin, options);
  transition_.reset(plugin.CreateTransition(run_->asset.get(), &run_->cast));
}

MovingTransition::~MovingTransition() {
  std::unique_lock hold(PluginCalls());
  // The transition was made from the run's asset and cast, so it goes first. Both go inside the
  // body, while `hold` still lasts.
  transition_.reset();
  run_.reset();
}

// With steps 500, 1000 and 1500, elapsed 1000 plans 500, 1000, and elapsed 1200 plans 500, 1000,
// 1200. Times are matched before easing, so `elapsed` is always an uneased time.
void MovingTransition::PlanSteps(int32_t elapsed) {
  const auto at = std::find(steps_.begin(), steps_.end(), elapsed);
  plan_.clear();
  if (at != steps_.end()) {
    plan_.assign(steps_.begin(), at + 1);
    plan_ = EaseSteps(easing_, plan_, duration_);
    return;
  }
  for (const int32_t step : steps_) {
    if (step >= elapsed) break;
    plan_.push_back(step);
  }
  plan_.push_back(elapsed);
  plan_ = EaseSteps(easing_, plan_, duration_);
}

void MovingTransition::Frame(const Picture& old, const Picture& fresh, int32_t elapsed,
                             Picture& stage) {
  const Plugin& plugin = LoadedPlugin();
  MervoTransition* t = transition_.get();
  // The order matters: the frame_at entry is looked at only after the plug-in is known to run
  // moments.
  if (!plugin.RunsMoments() || !t->vtbl->frame_at) {
    throw HostError(plugin.path() + " has no frames between moving pictures (frame_at, " +
                    "protocol version 3): it speaks version " +
                    std::to_string(plugin.library().protocol_version));
  }
  if (elapsed < 0) throw HostError("elapsed " + std::to_string(elapsed) + " is negative");
  PlanSteps(elapsed);
  const MervoSurface old_surface = SourceSurfaceOf(old);
  const MervoSurface new_surface = SourceSurfaceOf(fresh);
  const MervoSurface stage_surface = SurfaceOf(stage);
  const MervoRect rect = RectOf(stage);
  int32_t finished = 0;
  std::shared_lock hold(PluginCalls());
  const MervoResult result =
      t->vtbl->frame_at(t, &old_surface, &new_surface, &stage_surface, &rect, plan_.data(),
                        uint32_t(plan_.size()), duration_, &finished);
  if (MERVO_FAILED(result)) {
    throw HostError(run_->effect->ShortName() + " failed at elapsed " + std::to_string(elapsed) +
                    ": " + TransitionError(t, result));
  }
}

}  // namespace host::python
