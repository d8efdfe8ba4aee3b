// Plays a movie into a frame sink: its pictures for their durations, its clips from their
// in-points, and the transitions between them at the movie's frame rate.
//
// Time: a transition between two pictures takes its own time (its steps, then the final
// stage). A transition beside a clip runs in the clip's time instead: over the last D ms of a
// clip before it (the stage is that clip's frame where the transition starts) and the first
// D ms of a clip after it, which plays live under it; one frame for each step before D. So a
// join of clips of A and B ms with a transition of D ms lasts A + B - D. The sound of the
// clips plays with them and crosses over the transitions with equal power.
#pragma once

#include <functional>
#include <string>

#include "host/lib/frame_sink.h"
#include "host/lib/movie_file.h"
#include "host/lib/plugin.h"

namespace host {

struct PlayRequest {
  const Movie* movie = nullptr;
  std::string out;
  bool progress = true;
  std::string label;  // the progress bar's
  // One-line warnings that do not stop the movie: a clip too short.
  std::function<void(const std::string&)> warn;
  EncoderOptions encoder;  // for .mp4, .mkv and .webm
};

// Plays the movie. Raises HostError for bad input, before anything is written under OUT, and
// when a transition fails, leaving nothing under OUT.
void PlayMovie(const Plugin& plugin, const PlayRequest& request);

// The effect of a transition of the movie, or a HostError naming the transition.
const Effect& EffectOf(const Plugin& plugin, const Movie& movie, const MovieTransition& t);

}  // namespace host
