// The widgets that stand for the form controls FLTK has no ready widget for: a shape (a filled,
// outlined rectangle that reports a press), a track bar with tick marks below, and the OK and
// Cancel buttons with their glyphs.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Widget.H>

#include <string>
#include <vector>

#include "platform/protocol.h"

namespace host::studio {

// A colour value (red in the low byte) as an FLTK colour.
Fl_Color FlColorOf(MervoColor color);

class ShapeWidget : public Fl_Widget {
 public:
  ShapeWidget(int x, int y, int w, int h);
  void SetColors(MervoColor fill, MervoColor pen);
  void draw() override;
  // A press of any mouse button is the control's click.
  int handle(int event) override;

 private:
  MervoColor fill_ = 0xFFFFFF;
  MervoColor pen_ = 0;
};

class TrackBarWidget : public Fl_Slider {
 public:
  TrackBarWidget(int x, int y, int w, int h);
  void SetTickEvery(int frequency) { frequency_ = frequency; }
  void draw() override;

 private:
  int frequency_ = 1;
};

// MERVO_BUTTON_OK draws a check mark before its caption, MERVO_BUTTON_CANCEL a cross.
class GlyphButton : public Fl_Button {
 public:
  GlyphButton(int x, int y, int w, int h, int32_t kind);
  void draw() override;
  int handle(int event) override;

 private:
  int32_t kind_;
};

// The items of a drop-down list, shown as they are: FLTK's add() would read '/', '&' and '_'
// in them as menu structure.
class ChoiceItems {
 public:
  // Replaces the list's items when they differ from those it shows.
  void Set(Fl_Choice& choice, std::vector<std::string> items, Fl_Font font, int size);
  const std::vector<std::string>& items() const { return items_; }

 private:
  std::vector<std::string> items_;
  std::vector<Fl_Menu_Item> menu_;  // points into items_
};

}  // namespace host::studio
