#include "host/studio/display.h"

#include <X11/Xlib.h>

#include <cstdlib>

namespace host::studio {

bool DisplayAvailable() {
  const char* name = std::getenv("DISPLAY");
  if (!name || !*name) return false;
  // FLTK ends the program when it cannot open its display, so ask the server first.
  Display* display = XOpenDisplay(name);
  if (!display) return false;
  XCloseDisplay(display);
  return true;
}

}  // namespace host::studio
