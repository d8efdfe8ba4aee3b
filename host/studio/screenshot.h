// A window's pixels as they are on the screen, for the README's pictures and the tests.
#pragma once

#include <FL/Fl_Window.H>

#include "host/lib/picture.h"

namespace host::studio {

// Draws what is pending, then reads the window's client area.
Picture CaptureWindow(Fl_Window& window);

}  // namespace host::studio
