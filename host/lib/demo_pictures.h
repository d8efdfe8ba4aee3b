// The demo's own pictures, drawn in code: two scenes to go from and to, and a water drop with
// alpha for the kinds that draw with a cast member (as a drop, a stamp or a tiled texture).
#pragma once

#include "host/lib/picture.h"

namespace host {

// A dusk landscape: sky, sun, mountain ridges and their reflection in a lake.
Picture DuskPicture(int32_t width, int32_t height);
// Rainbow bands behind rows of bright dots.
Picture CarnivalPicture(int32_t width, int32_t height);
// A round drop, opaque in its middle and fading out at its rim.
Picture DropPicture(int32_t size);

}  // namespace host
