// Text on a canvas. A placeholder that lays out nothing; the real layout arrives with the flame's
// text seed.
#include "platform/graphics/canvas.h"

int32_t TCanvas::DrawText(const std::string&, TRect& rect, uint32_t format) {
  if (format & DT_CALCRECT) rect.bottom = rect.top;
  return 0;
}
