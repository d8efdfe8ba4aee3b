#include "host/lib/transition_run.h"

#include <algorithm>
#include <chrono>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

// What the steps of one run share.
struct Run {
  const RunRequest& request;
  MervoTransition* t;
  Picture& stage;
  const Picture& target;
  FrameSink& sink;
  Progress* progress;
  RunOutcome outcome;
  MervoSurface stage_surface = SurfaceOf(stage);
  MervoRect rect = RectOf(stage);
  int32_t frames = 0;

  const Picture& SourceAt(int32_t elapsed) const {
    return request.source ? request.source(elapsed) : target;
  }
  bool Written(int32_t elapsed) const {
    return !request.in_clip_time || elapsed < request.duration;
  }
  // What the engine is told for the next step, whose real time is `elapsed`.
  int32_t Told(int32_t elapsed) const {
    return request.engine_elapsed ? (*request.engine_elapsed)[size_t(outcome.steps)] : elapsed;
  }
  // The stage after a step, as a frame; false when the step failed or finished the run.
  bool Stepped(int32_t elapsed, MervoResult result, int32_t finished) {
    ++outcome.steps;
    if (Written(elapsed)) {
      const auto writing = Clock::now();
      sink.WriteFrame(stage);
      outcome.sink_seconds += Seconds(writing);
      ++frames;
      if (progress) progress->Advance();
    }
    if (MERVO_FAILED(result)) {
      outcome.error = "step " + std::to_string(outcome.steps - 1) + " (elapsed " +
                      std::to_string(elapsed) + "): " + TransitionError(t, result);
      return false;
    }
    return !finished;
  }
};

// Begin, then a step for each elapsed time: the plug-in keeps the old picture it began with and
// the source of the first step.
void ClassicSteps(Run& run) {
  const RunRequest& request = run.request;
  MervoTransition* t = run.t;
  {
    // The plug-in copies the snapshot into its old image and only reads it, so the stage itself
    // serves: a second stage-sized picture would only raise the run's peak memory.
    const MervoSurface snapshot_surface = run.stage_surface;
    const auto started = Clock::now();
    const MervoResult result = t->vtbl->begin(t, &snapshot_surface, &run.rect);
    run.outcome.step_seconds += Seconds(started);
    if (MERVO_FAILED(result)) {
      run.outcome.error = "starting: " + TransitionError(t, result);
      return;
    }
  }
  for (const int32_t elapsed : *request.elapsed) {
    int32_t finished = 0;
    const MervoSurface source = SourceSurfaceOf(run.SourceAt(elapsed));
    const int32_t told = run.Told(elapsed);
    const auto stepped = Clock::now();
    const MervoResult result =
        t->vtbl->step(t, &source, &run.stage_surface, &run.rect, told, request.duration, &finished);
    run.outcome.step_seconds += Seconds(stepped);
    if (!run.Stepped(elapsed, result, finished)) break;
  }
}

// Each frame from the two pictures of its own moment. The plug-in steps a run on while the
// steps asked for extend the ones it took, so playing forward costs one step a frame.
void MomentSteps(Run& run) {
  const RunRequest& request = run.request;
  MervoTransition* t = run.t;
  Picture start;  // the outgoing picture when no clip plays under the run
  if (!request.old_source) start = run.stage;
  std::vector<int32_t> taken;
  taken.reserve(request.elapsed->size());
  for (const int32_t elapsed : *request.elapsed) {
    taken.push_back(run.Told(elapsed));
    int32_t finished = 0;
    const MervoSurface old_picture =
        SourceSurfaceOf(request.old_source ? request.old_source(elapsed) : start);
    const MervoSurface new_picture = SourceSurfaceOf(run.SourceAt(elapsed));
    const auto stepped = Clock::now();
    const MervoResult result =
        t->vtbl->frame_at(t, &old_picture, &new_picture, &run.stage_surface, &run.rect,
                          taken.data(), uint32_t(taken.size()), request.duration, &finished);
    run.outcome.step_seconds += Seconds(stepped);
    if (!run.Stepped(elapsed, result, finished)) break;
  }
}

}  // namespace

RunOutcome RunTransition(const Plugin& plugin, const RunRequest& request, Picture& stage,
                         const Picture& target, FrameSink& sink, Progress* progress) {
  TransitionPtr transition(plugin.CreateTransition(request.asset, request.movie));
  Run run{request, transition.get(), stage, target, sink, progress, {}};
  const bool moments = (request.source || request.old_source) && plugin.RunsMoments();
  if (moments) {
    MomentSteps(run);
  } else {
    ClassicSteps(run);
  }

  if (request.in_clip_time) {
    // A run that ended early still fills its share of the clip's time, with the clip itself.
    const auto writing = Clock::now();
    int32_t step = 0;
    for (const int32_t elapsed : *request.elapsed) {
      if (!run.Written(elapsed)) break;
      if (step++ < run.frames) continue;
      sink.WriteFrame(run.SourceAt(elapsed));
      if (progress) progress->Advance();
    }
    run.outcome.sink_seconds += Seconds(writing);
  }

  const Picture& last = run.SourceAt(request.duration);
  if (!moments) {
    MervoTransition* t = run.t;
    const MervoSurface source = SourceSurfaceOf(last);
    const MervoResult ended = t->vtbl->end(t, &source, &run.stage_surface, &run.rect);
    if (MERVO_FAILED(ended) && run.outcome.error.empty()) {
      run.outcome.error = "ending: " + TransitionError(t, ended);
    }
  }
  transition.reset();
  // Whatever happened, the transition leaves the new picture on the stage.
  std::copy(last.pixels.begin(), last.pixels.end(), stage.pixels.begin());
  if (!request.in_clip_time) {
    const auto writing = Clock::now();
    sink.WriteFinal(stage);
    run.outcome.sink_seconds += Seconds(writing);
  }
  return run.outcome;
}

}  // namespace host
