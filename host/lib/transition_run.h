// One run of a transition on the host's stage: the snapshot for the start, the source and the
// stage for every step, and the new picture on the stage when it ends, also after an error.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "host/lib/frame_sink.h"
#include "host/lib/picture.h"
#include "host/lib/plugin.h"
#include "host/lib/progress.h"

namespace host {

struct RunRequest {
  MervoAsset* asset = nullptr;
  MervoMovie* movie = nullptr;
  const std::vector<int32_t>* elapsed = nullptr;  // the steps' elapsed times
  int32_t duration = 2000;
  // The source at each step's elapsed time (a clip playing), and at the duration for the end;
  // when empty the target serves throughout.
  std::function<const Picture&(int32_t elapsed)> source = {};
  // The transition runs in the time of a clip: only the steps before the duration become
  // frames (the clip's own frame follows in their place), one frame for each of them even
  // when the transition fails early.
  bool in_clip_time = false;
  // What the engine is told at each step, as many as `elapsed`: the elapsed times through an
  // easing curve (EaseSteps); null: the elapsed times themselves. The sources still follow
  // `elapsed`.
  const std::vector<int32_t>* engine_elapsed = nullptr;
  // The outgoing picture at each step's elapsed time (a clip playing on under the transition);
  // when empty the stage as it was at the start serves throughout. With either source given,
  // each frame is the one a run between that moment's two pictures gives (the plug-in's
  // frame_at), so both sides play; a library without frame_at sees the classic run.
  std::function<const Picture&(int32_t elapsed)> old_source = {};
};

struct RunOutcome {
  int32_t steps = 0;  // steps the transition took
  // Empty for a clean run; else what went wrong, the transition having been ended there.
  std::string error;
  // Wall time inside the plug-in's step calls and inside the sink, in seconds.
  double step_seconds = 0;
  double sink_seconds = 0;
};

// Runs a new transition object of the asset from `stage` (what is shown now) to `target` (the
// picture it leads to, already of the stage's size; or the request's source). Writes the stage
// after every step and the final stage to `sink`. Afterwards `stage` holds exactly the target.
// Raises HostError only when the transition cannot be created or the sink fails; errors of the
// transition itself end it and are reported in the outcome.
RunOutcome RunTransition(const Plugin& plugin, const RunRequest& request, Picture& stage,
                         const Picture& target, FrameSink& sink, Progress* progress);

}  // namespace host
