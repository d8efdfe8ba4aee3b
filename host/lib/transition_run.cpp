#include "host/lib/transition_run.h"

#include <algorithm>
#include <chrono>

namespace host {
namespace {

using Clock = std::chrono::steady_clock;

double Seconds(Clock::time_point from) {
  return std::chrono::duration<double>(Clock::now() - from).count();
}

}  // namespace

RunOutcome RunTransition(const Plugin& plugin, const RunRequest& request, Picture& stage,
                         const Picture& target, FrameSink& sink, Progress* progress) {
  RunOutcome outcome;
  TransitionPtr transition(plugin.CreateTransition(request.asset, request.movie));
  MervoTransition* t = transition.get();
  const MervoSurface stage_surface = SurfaceOf(stage);
  const MervoRect rect = RectOf(stage);
  const auto source_at = [&](int32_t elapsed) -> const Picture& {
    return request.source ? request.source(elapsed) : target;
  };
  const auto written = [&](int32_t elapsed) {
    return !request.in_clip_time || elapsed < request.duration;
  };
  int32_t frames = 0;

  {
    // The plug-in copies the snapshot into its old image and only reads it, so the stage itself
    // serves: a second stage-sized picture would only raise the run's peak memory.
    const MervoSurface snapshot_surface = stage_surface;
    const auto started = Clock::now();
    const MervoResult result = t->vtbl->begin(t, &snapshot_surface, &rect);
    outcome.step_seconds += Seconds(started);
    if (MERVO_FAILED(result)) outcome.error = "starting: " + TransitionError(t, result);
  }

  if (outcome.error.empty()) {
    for (const int32_t elapsed : *request.elapsed) {
      const int32_t told =
          request.engine_elapsed ? (*request.engine_elapsed)[size_t(outcome.steps)] : elapsed;
      int32_t finished = 0;
      const MervoSurface source = SourceSurfaceOf(source_at(elapsed));
      const auto stepped = Clock::now();
      const MervoResult result =
          t->vtbl->step(t, &source, &stage_surface, &rect, told, request.duration, &finished);
      outcome.step_seconds += Seconds(stepped);
      ++outcome.steps;
      if (written(elapsed)) {
        const auto writing = Clock::now();
        sink.WriteFrame(stage);
        outcome.sink_seconds += Seconds(writing);
        ++frames;
        if (progress) progress->Advance();
      }
      if (MERVO_FAILED(result)) {
        outcome.error = "step " + std::to_string(outcome.steps - 1) + " (elapsed " +
                        std::to_string(elapsed) + "): " + TransitionError(t, result);
        break;
      }
      if (finished) break;
    }
  }

  if (request.in_clip_time) {
    // A run that ended early still fills its share of the clip's time, with the clip itself.
    const auto writing = Clock::now();
    int32_t step = 0;
    for (const int32_t elapsed : *request.elapsed) {
      if (!written(elapsed)) break;
      if (step++ < frames) continue;
      sink.WriteFrame(source_at(elapsed));
      if (progress) progress->Advance();
    }
    outcome.sink_seconds += Seconds(writing);
  }

  const Picture& last = source_at(request.duration);
  const MervoSurface source = SourceSurfaceOf(last);
  const MervoResult ended = t->vtbl->end(t, &source, &stage_surface, &rect);
  if (MERVO_FAILED(ended) && outcome.error.empty()) {
    outcome.error = "ending: " + TransitionError(t, ended);
  }
  transition.reset();
  // Whatever happened, the transition leaves the new picture on the stage.
  std::copy(last.pixels.begin(), last.pixels.end(), stage.pixels.begin());
  if (!request.in_clip_time) {
    const auto writing = Clock::now();
    sink.WriteFinal(stage);
    outcome.sink_seconds += Seconds(writing);
  }
  return outcome;
}

}  // namespace host
