#include "host/studio/screenshot.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>
#include <FL/x.H>

#include <memory>

namespace host::studio {

Picture CaptureWindow(Fl_Window& window) {
  // A window just shown is mapped by the server in its own time: let its events arrive, then
  // draw it all once more.
  for (int i = 0; i < 3; ++i) {
    XSync(fl_display, False);
    Fl::check();
  }
  window.redraw();
  Fl::flush();
  XSync(fl_display, False);
  window.make_current();
  const int w = window.w();
  const int h = window.h();
  const std::unique_ptr<uchar[]> rgb(fl_read_image(nullptr, 0, 0, w, h));
  Picture picture(w, h);
  if (!rgb) return picture;
  const uchar* p = rgb.get();
  for (uint32_t& pixel : picture.pixels) {
    pixel = Rgb(p[0], p[1], p[2]);
    p += 3;
  }
  return picture;
}

}  // namespace host::studio
