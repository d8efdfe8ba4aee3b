// Drives the FLTK windows as a person would, with synthetic events through Fl::handle: clicks
// at a widget's centre, keystrokes to the focused widget. A DrivenFormHost runs a script of
// steps, one each time a dialog or message box waits for input, and closes what is still open
// once the script is done, so that no test waits for a person.
#pragma once

#include <FL/Fl_Widget.H>
#include <FL/Fl_Window.H>

#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "host/lib/plugin.h"
#include "host/studio/fltk_form_host.h"

namespace host::studio::testing {

// The plug-in of the build tree, loaded once with a fixed seed.
const Plugin& TestPlugin();
// A new asset of the effect named `symbol`, set up as a new one.
AssetPtr NewAsset(const std::string& symbol, MervoMember* holder);
int32_t IntField(MervoAsset* asset, const char* name);
std::string StringField(MervoAsset* asset, const char* name);

void Click(Fl_Widget& widget);
// Types `text` key by key into the widget, which first takes the focus.
void Type(Fl_Widget& widget, const std::string& text);
// Presses a key `times` times on the widget, which first takes the focus.
void PressKey(Fl_Widget& widget, int key, int times = 1);
// The first child of `window` (any depth) whose label is `label`, or null.
Fl_Widget* ChildLabelled(Fl_Window& window, const std::string& label);

// Writes the window's pixels to $MERVO_SCREENSHOT_DIR (else the build's folder) as NAME.png.
void SaveScreenshot(Fl_Window& window, const std::string& name);

class DrivenFormHost : public FltkFormHost {
 public:
  using Step = std::function<void(DrivenFormHost& host, Fl_Window& window)>;
  void Then(Step step) { steps_.push_back(std::move(step)); }
  // The widget of a control of the open dialog; a missing one fails the test.
  Fl_Widget& Widget(const std::string& name);
  int32_t dialogs_opened() const { return dialogs_opened_; }

 protected:
  int32_t RunModal(MervoForm* form) override;
  void WaitForInput(Fl_Window& window) override;

 private:
  std::deque<Step> steps_;
  int32_t dialogs_opened_ = 0;
};

}  // namespace host::studio::testing
