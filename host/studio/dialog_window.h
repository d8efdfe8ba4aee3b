// A form of the plug-in shown as an FLTK window: one widget per control at the control's place
// and size, captions, items, values, enabled and visible states read from the form. The
// widgets send the user's input to the form as its events, and the whole window is read again
// from the form after every event, since any event may change any control.
//
// Edit boxes send their text with every change (each keystroke or paste), so the form always
// holds what the box shows.
#pragma once

#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Widget.H>

#include <memory>
#include <string>
#include <vector>

#include "host/studio/dialog_font.h"
#include "platform/protocol.h"

namespace host::studio {

class DialogWindow {
 public:
  explicit DialogWindow(MervoForm* form);
  ~DialogWindow();
  DialogWindow(const DialogWindow&) = delete;
  DialogWindow& operator=(const DialogWindow&) = delete;

  Fl_Double_Window& window() { return *window_; }
  // Reads every control and the form's caption again.
  void Sync();
  // The widget of control `name`, or null (colour dialogs have none).
  Fl_Widget* Find(const std::string& name) const;
  // A handler's error or input the form refused, ending the dialog; empty while all is well.
  const std::string& failure() const { return failure_; }

 private:
  struct Control;
  static void OnInput(Fl_Widget* widget, void* data);
  static void OnClose(Fl_Widget* widget, void* data);
  void Build();
  void BuildChildren(int32_t parent, int origin_x, int origin_y);
  Fl_Widget* Create(Control& control, const MervoControlInfo& info, int x, int y);
  void Send(Control& control);
  void Check(MervoResult result, const std::string& what);
  void SyncControl(Control& control, const MervoControlInfo& info);

  MervoForm* form_;
  DialogFont font_;
  std::unique_ptr<Fl_Double_Window> window_;
  std::vector<std::unique_ptr<Control>> controls_;  // by control index
  std::string caption_;
  std::string failure_;
};

}  // namespace host::studio
