/*
 * Draws a picture through FLTK one line at a time. draw paints the background, lets Layout bring
 * the column and row maps up to date, then has FLTK call DrawLine, which picks source pixels
 * through those maps. No scaled copy is kept, so new pixels in a picture of the same size need
 * only a redraw.
 */
#include "host/studio/stage_view.h"

#include <FL/fl_draw.H>

#include <algorithm>

namespace host::studio {

StageView::StageView(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_FLAT_BOX);
  color(FL_BLACK);
}

void StageView::SetPicture(const Picture* picture) {
  picture_ = picture;
  redraw();
}

void StageView::Layout() {
  const int32_t sizes[4] = {picture_->width, picture_->height, w(), h()};
  if (std::equal(sizes, sizes + 4, laid_out_for_)) return;
  std::copy(sizes, sizes + 4, laid_out_for_);
  // Shrink only: the largest scale that fits, and never above 1.
  const double scale =
      std::min({1.0, double(w()) / picture_->width, double(h()) / picture_->height});
  // A 1280 x 720 picture in a 640 x 480 widget gets scale 0.5 and shows as 640 x 360; column 100
  // then samples source column 200.
  const int32_t shown_w = std::max(1, int32_t(picture_->width * scale));
  const int32_t shown_h = std::max(1, int32_t(picture_->height * scale));
  columns_.resize(size_t(shown_w));
  rows_.resize(size_t(shown_h));
  for (int32_t i = 0; i < shown_w; ++i) {
    columns_[size_t(i)] = int32_t(int64_t(i) * picture_->width / shown_w);
  }
  for (int32_t i = 0; i < shown_h; ++i) {
    rows_[size_t(i)] = int32_t(int64_t(i) * picture_->height / shown_h);
  }
}

void StageView::DrawLine(void* data, int x, int y, int w, uchar* rgb) {
  const auto* self = static_cast<const StageView*>(data);
  const uint32_t* row = self->picture_->Row(self->rows_[size_t(y)]);
  // x is the first column FLTK wants of this line, not always 0.
  const int32_t* column = self->columns_.data() + x;
  for (int i = 0; i < w; ++i) {
    const uint32_t pixel = row[column[i]];
    rgb[0] = uchar(RedOf(pixel));
    rgb[1] = uchar(GreenOf(pixel));
    rgb[2] = uchar(BlueOf(pixel));
    rgb += 3;
  }
}

void StageView::draw() {
  draw_box();
  if (!picture_ || picture_->width <= 0 || picture_->height <= 0) return;
  Layout();
  const int shown_w = int(columns_.size());
  const int shown_h = int(rows_.size());
  fl_draw_image(DrawLine, this, x() + (w() - shown_w) / 2, y() + (h() - shown_h) / 2, shown_w,
                shown_h, 3);
}

}  // namespace host::studio
