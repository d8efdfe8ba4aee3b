/*
 * Sends synthetic FLTK events to widgets and plays queued steps in place of a person at a dialog.
 * Click, Type and PressKey fill the static event fields of Fl and then call Fl::handle, so the
 * fields have to be set before each event. RunModal counts a dialog and hands it to the base
 * class; WaitForInput plays one step from the front of the queue per call.
 */
#include "gui_driver.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Group.H>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "host/lib/asset_settings.h"
#include "host/lib/image_files.h"
#include "host/studio/screenshot.h"

namespace host::studio::testing {

const Plugin& TestPlugin() {
  static const std::unique_ptr<Plugin> plugin = Plugin::Load(MERVO_PLUGIN_DIR, 43200000u);
  return *plugin;
}

AssetPtr NewAsset(const std::string& symbol, MervoMember* holder) {
  const Effect& effect = TestPlugin().FindEffect(symbol);
  return OpenAsset(TestPlugin(), effect.asset_class, holder, std::nullopt, symbol);
}

int32_t IntField(MervoAsset* asset, const char* name) {
  // The check reports a failure without stopping the test; -12345 is then returned if the plug-in
  // left the value untouched.
  int32_t value = -12345;
  EXPECT_EQ(asset->vtbl->get_int_field(asset, name, &value), MERVO_S_OK) << name;
  return value;
}

std::string StringField(MervoAsset* asset, const char* name) {
  const char* value = nullptr;
  EXPECT_EQ(asset->vtbl->get_string_field(asset, name, &value), MERVO_S_OK) << name;
  return value ? value : "";
}

namespace {

Fl_Window& WindowOf(Fl_Widget& widget) {
  // window() gives the enclosing window, which is null for a top-level window, so a window stands
  // for itself.
  Fl_Window* window = widget.as_window() ? widget.as_window() : widget.window();
  EXPECT_NE(window, nullptr);
  return *window;
}

void Focus(Fl_Widget& widget) {
  Fl::focus(&widget);
  // Fl::focus only redirects the keyboard and sends no FL_FOCUS to the new widget, so the widget
  // gets that event here.
  widget.handle(FL_FOCUS);
}

}  // namespace

void Click(Fl_Widget& widget) {
  Fl_Window& window = WindowOf(widget);
  // Widget coordinates are the window's own, as Fl::handle takes them for that window.
  Fl::e_x = widget.x() + widget.w() / 2;
  Fl::e_y = widget.y() + widget.h() / 2;
  // Root coordinates add the window's place on the screen: a centre at 50 in a window at 200 gives
  // 250.
  Fl::e_x_root = window.x() + Fl::e_x;
  Fl::e_y_root = window.y() + Fl::e_y;
  Fl::e_keysym = FL_Button + FL_LEFT_MOUSE;
  Fl::e_state = FL_BUTTON1;
  Fl::e_is_click = 0;
  Fl::handle(FL_PUSH, &window);
  Fl::e_state = 0;
  Fl::handle(FL_RELEASE, &window);
}

void Type(Fl_Widget& widget, const std::string& text) {
  Fl_Window& window = WindowOf(widget);
  Focus(widget);
  for (char c : text) {
    char key[2] = {c, 0};
    Fl::e_text = key;
    Fl::e_length = 1;
    Fl::e_keysym = (unsigned char)c;
    Fl::e_state = 0;
    Fl::handle(FL_KEYBOARD, &window);
  }
  // e_text still pointed at the loop's local buffer, which is gone by now.
  Fl::e_text = const_cast<char*>("");
  Fl::e_length = 0;
}

void PressKey(Fl_Widget& widget, int key, int times) {
  Fl_Window& window = WindowOf(widget);
  Focus(widget);
  for (int i = 0; i < times; ++i) {
    Fl::e_text = const_cast<char*>("");
    Fl::e_length = 0;
    Fl::e_keysym = key;
    Fl::e_state = 0;
    Fl::handle(FL_KEYBOARD, &window);
  }
}

Fl_Widget* ChildLabelled(Fl_Window& window, const std::string& label) {
  // Depth first: a child's whole subtree is searched before its next sibling. The window's own
  // label is not compared.
  std::function<Fl_Widget*(Fl_Group&)> search = [&](Fl_Group& group) -> Fl_Widget* {
    for (int i = 0; i < group.children(); ++i) {
      Fl_Widget* child = group.child(i);
      if (child->label() && label == child->label()) return child;
      if (Fl_Group* inner = child->as_group()) {
        if (Fl_Widget* found = search(*inner)) return found;
      }
    }
    return nullptr;
  };
  return search(window);
}

void SaveScreenshot(Fl_Window& window, const std::string& name) {
  const char* dir = std::getenv("MERVO_SCREENSHOT_DIR");
  // An empty variable counts as unset.
  const std::filesystem::path folder = dir && *dir ? dir : MERVO_SCREENSHOT_DIR;
  std::filesystem::create_directories(folder);
  WritePng((folder / (name + ".png")).string(), CaptureWindow(window), 9);
}

Fl_Widget& DrivenFormHost::Widget(const std::string& name) {
  if (Fl_Widget* widget = dialog() ? dialog()->Find(name) : nullptr) return *widget;
  // Steps run inside the plug-in's call, where no exception may pass: a stand-in takes the
  // events instead.
  ADD_FAILURE() << "the dialog has no widget " << name;
  static Fl_Box* nowhere = new Fl_Box(0, 0, 1, 1);
  return *nowhere;
}

int32_t DrivenFormHost::RunModal(MervoForm* form) {
  // Counted before the dialog runs, so steps inside it already see it in dialogs_opened().
  ++dialogs_opened_;
  return FltkFormHost::RunModal(form);
}

void DrivenFormHost::WaitForInput(Fl_Window& window) {
  Fl::flush();
  Fl::check();
  if (steps_.empty()) {
    // Nothing left to do: close it as a person would, by its window's close box.
    window.do_callback();
    return;
  }
  // The step leaves the queue before it runs: if it opens another dialog, the nested wait takes
  // the next step and not this one again.
  Step step = std::move(steps_.front());
  steps_.pop_front();
  step(*this, window);
}

}  // namespace host::studio::testing

// FLTK keeps every font it has opened until the program ends, and fontconfig its parsed
// configuration; the leak checker of the sanitizer build is told so.
extern "C" const char* __lsan_default_suppressions() {
  return "leak:Fl_Font_Descriptor\nleak:libfontconfig.so\n";
}
