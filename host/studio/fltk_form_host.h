// The plug-in's dialogs as real windows: each form a modal FLTK window (see DialogWindow), the
// form's message box a small modal window with its line of text and OK, and the colour
// chooser FLTK's own. The loop of a dialog ends once the form has a modal result.
#pragma once

#include <FL/Fl_Window.H>

#include <memory>
#include <string>

#include "host/lib/form_host.h"
#include "host/studio/dialog_window.h"

namespace host::studio {

class FltkFormHost : public FormHost {
 public:
  // The dialog open now (the innermost), or null.
  DialogWindow* dialog() const { return dialog_; }

 protected:
  int32_t RunModal(MervoForm* form) override;
  void ShowMessage(MervoForm* form, const std::string& text) override;
  bool ChooseColor(MervoForm* form, MervoColor& color) override;
  // Waits for and handles the user's next input while `window` is the modal window. Tests
  // override it to give the input themselves.
  virtual void WaitForInput(Fl_Window& window);

 private:
  DialogWindow* dialog_ = nullptr;
};

// A window form host when a display answers, else null.
std::unique_ptr<FormHost> WindowFormHostIfDisplay();

}  // namespace host::studio
