// Easing: how a transition's progress follows the clock, as CSS's timing functions define it.
// The curve maps each step's elapsed time before the engine sees it, so every kind eases alike;
// the clips under a transition keep playing at their own pace. `linear` (the default) maps
// nothing: its frames are the frames of a run without easing.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Easing {
  // The cubic Bézier from (0, 0) through (x1, y1) and (x2, y2) to (1, 1).
  double x1 = 0, y1 = 0, x2 = 1, y2 = 1;
  bool linear = true;
  std::string text = "linear";  // as a movie stores it: "ease-in", "cubic-bezier(0.1,0.7,1,0.1)"

  // The curve's output progress at input progress x (0 to 1): y of the point whose x is x.
  double At(double x) const;
};

// linear, ease, ease-in, ease-out, ease-in-out, or cubic-bezier(x1,y1,x2,y2) with x1 and x2
// from 0 to 1 (any case, spaces allowed); nullopt for anything else.
std::optional<Easing> ParseEasing(const std::string& text);

// What `ParseEasing` takes, for messages.
extern const char* const kEasingChoices;

// The elapsed times the engine sees for steps at `elapsed`: duration x At(elapsed / duration),
// rounded. 0 and the duration stay as they are (the first and last frames do not change);
// times between are kept from 0 to duration - 1, so that a curve overshooting its ends (a
// y outside 0 .. 1) neither ends the run early nor asks for progress below 0.
std::vector<int32_t> EaseSteps(const Easing& easing, const std::vector<int32_t>& elapsed,
                               int32_t duration);

}  // namespace host
