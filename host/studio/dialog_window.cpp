/*
 * Mirrors a plug-in form in an FLTK window and carries events between the two. Build records the
 * controls first, then creates their widgets parent by parent, and a first Sync fills them in.
 * From then on a widget's callback leads through OnInput to Send, which passes the input to the
 * form, checks the result and syncs again. The form is the one source of truth: widgets are
 * overwritten from it, and a failure is kept as text for the code that runs the dialog.
 */
#include "host/studio/dialog_window.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Check_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Group.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Menu_Item.H>
#include <FL/Fl_Round_Button.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "host/studio/form_widgets.h"

namespace host::studio {

// What a widget's callback needs to find its way back to the form. FLTK holds a raw pointer to it,
// so each one lives in its own allocation and keeps its address while the vector grows.
struct DialogWindow::Control {
  DialogWindow* owner = nullptr;
  uint32_t index = 0;
  std::string name;
  int32_t kind = MERVO_CONTROL_LABEL;
  int32_t parent = -1;
  int32_t tab_order = -1;
  Fl_Widget* widget = nullptr;  // owned by the window; null for colour dialogs
  std::string caption;
  ChoiceItems items;  // drop-down lists
};

namespace {

std::string Text(const char* text) {
  return text ? text : "";
}

// Ticks as the dialogs draw them: every 10 on the wide ranges, every step on short ones.
int TickEvery(int32_t min, int32_t max) {
  // A range of 0 to 100 gets a tick every 10, one of 0 to 19 a tick at each step.
  return max - min >= 20 ? 10 : 1;
}

}  // namespace

DialogWindow::DialogWindow(MervoForm* form) : form_(form) {
  Build();
}

DialogWindow::~DialogWindow() {
  // Hidden while the controls still exist; they are destroyed before the window, being declared
  // after it.
  if (window_) window_->hide();
}

// Runs once, from the constructor. The control list must be complete before BuildChildren runs,
// because that finds a panel's children by searching the whole list.
void DialogWindow::Build() {
  MervoFormInfo info{};
  form_->vtbl->get_info(form_, &info);
  font_ = DialogFontFor(Text(info.font_name), info.font_height);
  const int w = std::max(1, int(info.client_width));
  const int h = std::max(1, int(info.client_height));

  const uint32_t count = form_->vtbl->control_count(form_);
  for (uint32_t i = 0; i < count; ++i) {
    MervoControlInfo control{};
    auto entry = std::make_unique<Control>();
    entry->owner = this;
    entry->index = i;
    // A control that can't be read still gets an entry, so that a position in the list stays equal
    // to the form's control index.
    if (MERVO_SUCCEEDED(form_->vtbl->get_control(form_, i, &control))) {
      entry->name = Text(control.name);
      entry->kind = control.kind;
      entry->parent = control.parent;
      entry->tab_order = control.tab_order;
    }
    controls_.push_back(std::move(entry));
  }

  window_ = std::make_unique<Fl_Double_Window>(w, h);
  caption_ = Text(info.caption);
  window_->copy_label(caption_.c_str());
  window_->labelfont(font_.face);
  // A parent of -1 means the form itself. The new window is FLTK's current group, so widgets
  // created from here to end() become its children.
  BuildChildren(-1, 0, 0);
  const std::string border = Text(info.border_style);
  if (border == "bsSizeable") {
    // A sizeable form keeps its controls where they are: only an empty corner grows.
    Fl_Box* corner = new Fl_Box(w - 1, h - 1, 1, 1);
    window_->resizable(corner);
    // The smallest size is 120 by 80, or the form's own size where that is less: a form 100 wide
    // can't be made narrower than 100.
    window_->size_range(std::min(w, 120), std::min(h, 80));
  } else {
    // Equal minimum and maximum keep the window at a fixed size.
    window_->size_range(w, h, w, h);
  }
  window_->end();
  window_->position((Fl::w() - w) / 2, (Fl::h() - h) / 2);
  window_->set_modal();
  // Replaces FLTK's default of hiding the window on close, so that the form hears of it and
  // decides.
  window_->callback(OnClose, this);
  // Create sets only place, font and behaviour; captions, values and states arrive here.
  Sync();
}

// Creates the widgets of one parent and calls itself for each panel. The origin is the parent's
// place in the window: FLTK places children relative to the window, the form relative to their
// parent. A control at left 5 in a panel at left 20 goes to x 25.
void DialogWindow::BuildChildren(int32_t parent, int origin_x, int origin_y) {
  // Children in tab order, so that Tab moves the focus as the form says; those that take no
  // focus come last.
  std::vector<uint32_t> children;
  for (uint32_t i = 0; i < controls_.size(); ++i) {
    if (controls_[i]->parent == parent) children.push_back(i);
  }
  // A negative tab order sorts as the largest value, so orders 2, -1, 0 come out as 0, 2, -1. The
  // stable sort leaves equal orders in the form's own sequence.
  std::stable_sort(children.begin(), children.end(), [&](uint32_t a, uint32_t b) {
    const int32_t ta = controls_[a]->tab_order, tb = controls_[b]->tab_order;
    return (ta < 0 ? INT32_MAX : ta) < (tb < 0 ? INT32_MAX : tb);
  });
  for (const uint32_t index : children) {
    MervoControlInfo info{};
    // The widget stays null here, and Sync passes over it.
    if (MERVO_FAILED(form_->vtbl->get_control(form_, index, &info))) continue;
    Control& control = *controls_[index];
    const int x = origin_x + info.left;
    const int y = origin_y + info.top;
    control.widget = Create(control, info, x, y);
    if (control.kind == MERVO_CONTROL_PANEL) {
      // Create has left the panel's group open, so the children land inside it; end() then makes
      // the enclosing group current again for the siblings that follow.
      BuildChildren(int32_t(index), x, y);
      static_cast<Fl_Group*>(control.widget)->end();
    }
  }
}

// Makes the widget for a control's kind and ties its callback to the control's record. Send and
// SyncControl cast the widget by kind, so a type changed here must be changed there too.
Fl_Widget* DialogWindow::Create(Control& control, const MervoControlInfo& info, int x, int y) {
  // A control without width or height still gets a widget of one pixel.
  const int w = std::max(1, int(info.width));
  const int h = std::max(1, int(info.height));
  Fl_Widget* widget = nullptr;
  switch (info.kind) {
    case MERVO_CONTROL_LABEL: {
      auto* box = new Fl_Box(FL_NO_BOX, x, y, w, h, nullptr);
      box->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE);
      widget = box;
      break;
    }
    case MERVO_CONTROL_RADIO_BUTTON: {
      auto* button = new Fl_Round_Button(x, y, w, h);
      // FLTK clears the other radio buttons of the same group when one is pressed, so the panel a
      // button sits in matters.
      button->type(FL_RADIO_BUTTON);
      widget = button;
      break;
    }
    case MERVO_CONTROL_CHECK_BOX:
      widget = new Fl_Check_Button(x, y, w, h);
      break;
    case MERVO_CONTROL_PANEL: {
      auto* panel = new Fl_Group(x, y, w, h);  // begins: the children go inside
      panel->box(FL_NO_BOX);
      widget = panel;
      break;
    }
    case MERVO_CONTROL_SHAPE:
      widget = new ShapeWidget(x, y, w, h);
      break;
    case MERVO_CONTROL_EDIT: {
      auto* edit = new Fl_Input(x, y, w, h);
      edit->when(FL_WHEN_CHANGED);
      edit->textfont(font_.face);
      edit->textsize(font_.size);
      widget = edit;
      break;
    }
    case MERVO_CONTROL_COMBO_BOX: {
      auto* list = new Fl_Choice(x, y, w, h);
      list->when(FL_WHEN_CHANGED);
      list->textfont(font_.face);
      list->textsize(font_.size);
      widget = list;
      break;
    }
    case MERVO_CONTROL_TRACK_BAR: {
      auto* bar = new TrackBarWidget(x, y, w, h);
      // Reports while the knob is being dragged, so the form follows the movement.
      bar->when(FL_WHEN_CHANGED);
      bar->SetTickEvery(TickEvery(info.min, info.max));
      widget = bar;
      break;
    }
    case MERVO_CONTROL_BUTTON:
      widget = new GlyphButton(x, y, w, h, info.button_kind);
      break;
    default:  // the colour dialog opens through the form host
      // Leaves before the label and callback are set, as there is no widget to set them on.
      return nullptr;
  }
  widget->labelfont(font_.face);
  widget->labelsize(font_.size);
  widget->callback(OnInput, &control);
  return widget;
}

// The first control with the name decides, even if it has no widget.
Fl_Widget* DialogWindow::Find(const std::string& name) const {
  for (const auto& control : controls_) {
    if (control->name == name) return control->widget;
  }
  return nullptr;
}

void DialogWindow::OnInput(Fl_Widget*, void* data) {
  Control& control = *static_cast<Control*>(data);
  control.owner->Send(control);
}

void DialogWindow::OnClose(Fl_Widget*, void* data) {
  auto* self = static_cast<DialogWindow*>(data);
  // Close can fail like any other event, and the Sync after it shows whatever the form changed in
  // response.
  self->Check(self->form_->vtbl->close(self->form_), "closing the window");
  self->Sync();
}

// Passes the widget's new state to the form as the event for its kind. The widget has already
// changed by now, so the closing Sync also undoes a change the form didn't accept.
void DialogWindow::Send(Control& control) {
  const char* name = control.name.c_str();
  MervoResult result = MERVO_S_OK;
  switch (control.kind) {
    case MERVO_CONTROL_EDIT:
      result = form_->vtbl->type_text(form_, name, static_cast<Fl_Input*>(control.widget)->value());
      break;
    case MERVO_CONTROL_COMBO_BOX:
      result =
          form_->vtbl->select_item(form_, name, static_cast<Fl_Choice*>(control.widget)->value());
      break;
    case MERVO_CONTROL_TRACK_BAR:
      // FLTK sliders hold a double; the form takes whole positions, so the value is rounded to the
      // nearest.
      result = form_->vtbl->move_track_bar(
          form_, name, int32_t(std::lround(static_cast<Fl_Slider*>(control.widget)->value())));
      break;
    default:  // radio buttons, check boxes, buttons, shapes
      result = form_->vtbl->click(form_, name);
      break;
  }
  Check(result, control.name);
  Sync();
}

// Sorts a form call's result three ways: success does nothing, a refusal only beeps and lets the
// dialog go on, and anything else is recorded as the failure.
void DialogWindow::Check(MervoResult result, const std::string& what) {
  if (MERVO_SUCCEEDED(result)) return;
  if (result == MERVO_E_REFUSED) {
    // The widgets follow the form's enabling, so this is a race at most: the next Sync shows
    // the form's own state again.
    fl_beep();
    return;
  }
  const char* text = form_->vtbl->error_text(form_);
  // Only the first failure is kept, since later ones may just follow from it.
  if (failure_.empty()) {
    // The form's own error text is preferred; the general text for the result code stands in when
    // that is null or empty.
    failure_ = "the dialog failed at " + what + ": " +
               (text && *text ? std::string(text) : mervo_result_text(result));
  }
}

// Setting a value from code doesn't run an FLTK widget's callback, so this can't loop back into
// Send.
void DialogWindow::Sync() {
  MervoFormInfo info{};
  if (MERVO_SUCCEEDED(form_->vtbl->get_info(form_, &info)) && Text(info.caption) != caption_) {
    caption_ = Text(info.caption);
    window_->copy_label(caption_.c_str());
  }
  // Bounded by both counts: a control the form gained after Build has no entry here, and one it
  // lost can't be read.
  const uint32_t count =
      std::min<uint32_t>(form_->vtbl->control_count(form_), uint32_t(controls_.size()));
  for (uint32_t i = 0; i < count; ++i) {
    MervoControlInfo control{};
    if (controls_[i]->widget && MERVO_SUCCEEDED(form_->vtbl->get_control(form_, i, &control))) {
      SyncControl(*controls_[i], control);
    }
  }
  // Labels may draw past their boxes: the whole window is drawn again.
  window_->redraw();
}

// Brings one widget in line with the form. Visibility, enabling and caption are touched only where
// they differ; visible() and active() tell the widget's own flag, whatever its parents' state.
void DialogWindow::SyncControl(Control& control, const MervoControlInfo& info) {
  Fl_Widget& widget = *control.widget;
  if (info.visible && !widget.visible()) widget.show();
  if (!info.visible && widget.visible()) widget.hide();
  if (info.enabled && !widget.active()) widget.activate();
  if (!info.enabled && widget.active()) widget.deactivate();
  // A panel's caption is never shown.
  if (control.kind != MERVO_CONTROL_PANEL && Text(info.caption) != control.caption) {
    control.caption = Text(info.caption);
    widget.copy_label(control.caption.c_str());
  }
  switch (control.kind) {
    case MERVO_CONTROL_RADIO_BUTTON:
    case MERVO_CONTROL_CHECK_BOX:
      static_cast<Fl_Button&>(widget).value(info.checked ? 1 : 0);
      break;
    case MERVO_CONTROL_EDIT: {
      auto& edit = static_cast<Fl_Input&>(widget);
      // Only a real change is written back, so typing keeps its cursor.
      if (std::strcmp(edit.value(), Text(info.text).c_str()) != 0) edit.value(info.text);
      break;
    }
    case MERVO_CONTROL_COMBO_BOX: {
      // The list is read afresh each time, as an event may have changed it. An item that can't be
      // read becomes an empty string, which keeps the later items at the form's indexes.
      std::vector<std::string> items;
      for (uint32_t i = 0; i < info.item_count; ++i) {
        const char* item = nullptr;
        items.push_back(MERVO_SUCCEEDED(form_->vtbl->get_item(form_, control.index, i, &item))
                            ? Text(item)
                            : std::string());
      }
      auto& list = static_cast<Fl_Choice&>(widget);
      control.items.Set(list, std::move(items), font_.face, font_.size);
      // An index below 0 or past the end selects nothing, so the box shows no item.
      if (info.item_index >= 0 && uint32_t(info.item_index) < control.items.items().size()) {
        list.value(info.item_index);
      } else {
        list.value(static_cast<const Fl_Menu_Item*>(nullptr));
      }
      break;
    }
    case MERVO_CONTROL_TRACK_BAR: {
      auto& bar = static_cast<Fl_Slider&>(widget);
      // The range goes first, so that the position is set against the form's current limits.
      if (bar.minimum() != info.min || bar.maximum() != info.max) bar.bounds(info.min, info.max);
      bar.value(info.position);
      break;
    }
    case MERVO_CONTROL_SHAPE:
      static_cast<ShapeWidget&>(widget).SetColors(info.color, info.pen_color);
      break;
    default:
      break;
  }
}

}  // namespace host::studio
