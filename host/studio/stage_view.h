// Shows a stage picture: at its own size when it fits, else scaled down (nearest pixel) to
// fit, centred on black.
#pragma once

#include <FL/Fl_Widget.H>

#include <vector>

#include "host/lib/picture.h"

namespace host::studio {

class StageView : public Fl_Widget {
 public:
  StageView(int x, int y, int w, int h);
  // The picture stays the caller's; it is read at every draw.
  void SetPicture(const Picture* picture);
  void draw() override;

 private:
  static void DrawLine(void* data, int x, int y, int w, uchar* rgb);
  void Layout();

  const Picture* picture_ = nullptr;
  // Which source column and row each shown one samples; rebuilt when the sizes change.
  std::vector<int32_t> columns_;
  std::vector<int32_t> rows_;
  int32_t laid_out_for_[4] = {0, 0, 0, 0};  // picture and widget sizes of that map
};

}  // namespace host::studio
