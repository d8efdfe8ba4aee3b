// Fitting a picture to the stage: scaled, keeping its proportions, until it touches two sides
// of the stage, centred, with black bars on the sides it does not reach (letterboxing).
// Scaling is bilinear; a picture of the stage's size is copied unchanged.
#pragma once

#include <string>

#include "host/lib/picture.h"

namespace host {

// The fourth bytes of the result are 0. Raises HostError when the fitted picture would be less
// than one pixel wide or high (a picture far wider than high, or the reverse); `name` names
// the picture in that message.
Picture FitToStage(const Picture& picture, int32_t stage_width, int32_t stage_height,
                   const std::string& name);

// The same into `fitted`, which already has the stage's size (video frames, one after another).
void FitToStageInto(const Picture& picture, Picture& fitted, const std::string& name);

}  // namespace host
