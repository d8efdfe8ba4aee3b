// Transition: frames between moving pictures, each by the plug-in's frame_at (protocol
// version 3): the frame a fresh run between the moment's two pictures, taken as stills, shows
// at that step. A frame depends only on its call, so calls may come in any order or repeat.
#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "host/lib/picture.h"
#include "host/lib/plugin.h"
#include "host/python/run_options.h"

namespace host::python {

class MovingTransition {
 public:
  // Under the exclusive hold: the run's asset and the plug-in's transition object, the
  // generator reset to the seed just before, so that every frame's run starts from there.
  // Raises HostError with the program's message.
  MovingTransition(const RunOptions& options, int32_t width, int32_t height);
  ~MovingTransition();
  MovingTransition(const MovingTransition&) = delete;
  MovingTransition& operator=(const MovingTransition&) = delete;

  int32_t width() const { return width_; }
  int32_t height() const { return height_; }
  // The steps' elapsed times.
  const std::vector<int32_t>& steps() const { return steps_; }

  // Draws into `stage` the frame at `elapsed` between `old` and `fresh`, all three of the
  // transition's size. The steps handed to the plug-in are those up to the first step at
  // `elapsed`, or, for a time that is no step's, the steps below it and then `elapsed` itself.
  // One call at a time for one object; calls for different objects may overlap. Raises
  // HostError when the plug-in has no frame_at or the transition fails.
  void Frame(const Picture& old, const Picture& fresh, int32_t elapsed, Picture& stage);

 private:
  void PlanSteps(int32_t elapsed);

  int32_t width_ = 0;
  int32_t height_ = 0;
  int32_t duration_ = 0;
  Easing easing_;  // the steps' elapsed times go through it before the engine sees them
  std::vector<int32_t> steps_;
  std::vector<int32_t> plan_;  // the steps of the frame being drawn
  std::unique_ptr<PreparedRun> run_;
  TransitionPtr transition_;
};

}  // namespace host::python
