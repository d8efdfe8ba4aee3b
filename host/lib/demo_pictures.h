// The demo's own pictures, drawn in code: two scenes to go from and to, and the pictures the
// kinds that draw with a cast member get when the user gives none: a water drop and an ember
// with alpha (drawn as drops and stamps) and a texture that tiles.
#pragma once

#include "host/lib/picture.h"

namespace host {

// A dusk landscape: sky, sun, mountain ridges and their reflection in a lake.
Picture DuskPicture(int32_t width, int32_t height);
// Rainbow bands behind rows of bright dots.
Picture CarnivalPicture(int32_t width, int32_t height);
// A round drop, opaque in its middle and fading out at its rim.
Picture DropPicture(int32_t size);
// Blue-grey ripples whose pattern repeats every `size` pixels both ways, so tiles meet unseen.
Picture TexturePicture(int32_t size);
// A glowing ember: a hot white core in orange, fading out at its rim.
Picture EmberPicture(int32_t size);

}  // namespace host
