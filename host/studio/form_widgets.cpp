/*
 * The widgets that stand in for form controls FLTK has no exact match for, and the item list
 * behind a drop-down. They draw themselves and report input through the ordinary FLTK callback,
 * knowing nothing of the form. ChoiceItems owns the strings and menu entries that an Fl_Choice
 * only points to, so it has to live as long as the choice uses them.
 */
#include "host/studio/form_widgets.h"

#include <FL/Fl.H>
#include <FL/fl_draw.H>

#include <algorithm>

namespace host::studio {

Fl_Color FlColorOf(MervoColor color) {
  // Takes the bytes from the lowest up as red, green and blue: 0xFF8000 gives red 0, green 128,
  // blue 255.
  return fl_rgb_color(uchar(color & 0xFF), uchar(color >> 8 & 0xFF), uchar(color >> 16 & 0xFF));
}

// ---- shape ---------------------------------------------------------------------------------

ShapeWidget::ShapeWidget(int x, int y, int w, int h) : Fl_Widget(x, y, w, h) {
  box(FL_NO_BOX);
}

void ShapeWidget::SetColors(MervoColor fill, MervoColor pen) {
  // The colours are set again after each event, so an unchanged pair asks for no redraw.
  if (fill == fill_ && pen == pen_) return;
  fill_ = fill;
  pen_ = pen;
  redraw();
}

void ShapeWidget::draw() {
  fl_color(FlColorOf(fill_));
  fl_rectf(x(), y(), w(), h());
  fl_color(FlColorOf(pen_));
  fl_rect(x(), y(), w(), h());
}

int ShapeWidget::handle(int event) {
  switch (event) {
    // A shape answers on the press, not the release. Returning 1 claims the mouse, so the release
    // comes here as well.
    case FL_PUSH:
      do_callback();
      return 1;
    case FL_RELEASE:
      return 1;
    default:
      return Fl_Widget::handle(event);
  }
}

// ---- track bar -------------------------------------------------------------------------------

namespace {
constexpr int kTickSpace = 7;  // below the slider
}

TrackBarWidget::TrackBarWidget(int x, int y, int w, int h) : Fl_Slider(x, y, w, h) {
  type(FL_HOR_NICE_SLIDER);
  box(FL_FLAT_BOX);
  // Keeps dragging on whole positions.
  step(1);
}

void TrackBarWidget::draw() {
  // The ticks take the lowest 7 pixels, unless that would leave the slider less than 8 high.
  const int slider_height = std::max(8, h() - kTickSpace);
  fl_color(color());
  fl_rectf(x(), y(), w(), h());
  Fl_Slider::draw(x(), y(), w(), slider_height);
  const int lo = int(minimum());
  const int hi = int(maximum());
  // An empty range has no ticks, and the division by hi - lo below relies on this exit.
  if (hi <= lo || frequency_ <= 0) return;
  // The knob's centre travels from half a knob in from each end.
  const int knob = slider_height / 2;
  // At a height of 27 the slider is 20 high and the knob counts as 10 wide. In a width of 114 the
  // ticks then start 7 pixels in and span 100.
  const int left = x() + knob / 2 + 2;
  const int span = w() - knob - 4;
  fl_color(active_r() ? FL_FOREGROUND_COLOR : fl_inactive(FL_FOREGROUND_COLOR));
  const int top = y() + slider_height + 1;
  // The last tick always falls on the maximum, even off the spacing: 0 to 25 by 10 gives 0, 10, 20
  // and 25.
  for (int v = lo;; v += frequency_) {
    const int at = std::min(v, hi);
    // Multiplied in 64 bits, so that a wide range can't overflow before the division.
    const int tx = left + int(int64_t(span) * (at - lo) / (hi - lo));
    fl_line(tx, top, tx, top + 3);
    if (at == hi) break;
  }
}

// ---- OK and Cancel -------------------------------------------------------------------------

GlyphButton::GlyphButton(int x, int y, int w, int h, int32_t kind)
    : Fl_Button(x, y, w, h), kind_(kind) {}

void GlyphButton::draw() {
  const bool pressed = value() != 0;
  // Without a pressed box of its own the button uses the sunken form of its normal one.
  draw_box(pressed ? (down_box() ? down_box() : fl_down(box())) : box(), color());
  if (kind_ != MERVO_BUTTON_OK && kind_ != MERVO_BUTTON_CANCEL) {
    draw_label();
  } else {
    // The glyph at the left, the caption centred in what is left.
    const int size = std::min(12, h() - 10);
    const int gx = x() + 8;
    const int gy = y() + (h() - size) / 2;
    fl_line_style(FL_SOLID, 2);
    if (kind_ == MERVO_BUTTON_OK) {
      fl_color(active_r() ? fl_rgb_color(0, 128, 0) : fl_inactive(FL_DARK3));
      fl_line(gx, gy + size / 2, gx + size / 3, gy + size, gx + size, gy);
    } else {
      fl_color(active_r() ? fl_rgb_color(192, 0, 0) : fl_inactive(FL_DARK3));
      fl_line(gx, gy, gx + size, gy + size);
      fl_line(gx + size, gy, gx, gy + size);
    }
    // The line style is shared by later drawing, so the thick pen is put back to the default.
    fl_line_style(0);
    const int text_left = gx + size + 2;
    draw_label(text_left, y(), x() + w() - text_left, h(), align());
  }
  if (Fl::focus() == this) draw_focus();
}

int GlyphButton::handle(int event) {
  // Enter presses OK and Escape Cancel, wherever the focus is.
  if (event == FL_SHORTCUT && active_r()) {
    const int key = Fl::event_key();
    if ((kind_ == MERVO_BUTTON_OK && (key == FL_Enter || key == FL_KP_Enter)) ||
        (kind_ == MERVO_BUTTON_CANCEL && key == FL_Escape)) {
      do_callback();
      return 1;
    }
  }
  return Fl_Button::handle(event);
}

// ---- drop-down items ------------------------------------------------------------------------

void ChoiceItems::Set(Fl_Choice& choice, std::vector<std::string> items, Fl_Font font, int size) {
  // The second test lets a first call with no items through, so that even an empty list gets a
  // menu.
  if (items == items_ && !menu_.empty()) return;
  items_ = std::move(items);
  // One entry more than the items: its null text marks the end of an FLTK menu.
  menu_.assign(items_.size() + 1, Fl_Menu_Item{});
  for (size_t i = 0; i < items_.size(); ++i) {
    // Points into the stored strings, which is why they are moved into place first.
    menu_[i].text = items_[i].c_str();
    menu_[i].labelfont_ = font;
    menu_[i].labelsize_ = size;
  }
  choice.menu(menu_.data());
}

}  // namespace host::studio
