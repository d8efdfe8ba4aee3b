/*
 * Runs the plug-in's forms, messages and colour choice as modal FLTK windows. RunModal shows a
 * form, activates it and handles input until the form has a modal result or something fails; a
 * message box has a smaller loop of its own. Both loops wait through WaitForInput, so one override
 * drives them both.
 */
#include "host/studio/fltk_form_host.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Return_Button.H>
#include <FL/Fl_Window.H>
#include <FL/fl_draw.H>

#include <algorithm>

#include "host/studio/display.h"

namespace host::studio {
namespace {

// A message box: one line of text and OK, sized to the text, centred on the screen.
class MessageWindow {
 public:
  MessageWindow(const std::string& text, const std::string& title, const DialogFont& font)
      : text_(text), title_(title) {
    // The font must be set before fl_width can measure. A text 100 pixels wide needs 148 with its
    // margins and is raised to the minimum of 240.
    fl_font(font.face, font.size);
    const int w = std::clamp(int(fl_width(text_.c_str())) + 48, 240, Fl::w() - 40);
    const int h = 100;
    window_ = std::make_unique<Fl_Window>(w, h);
    window_->copy_label(title_.c_str());
    // FLTK keeps this label's pointer without copying, so the text is a member declared before the
    // window and outlives it.
    auto* line = new Fl_Box(16, 16, w - 32, 28, text_.c_str());
    line->labelfont(font.face);
    line->labelsize(font.size);
    line->align(FL_ALIGN_LEFT | FL_ALIGN_INSIDE);
    auto* ok = new Fl_Return_Button((w - 80) / 2, h - 40, 80, 26, "OK");
    ok->labelfont(font.face);
    ok->labelsize(font.size);
    // Hiding the window is what ends ShowMessage's loop.
    ok->callback([](Fl_Widget* button, void*) { button->window()->hide(); });
    window_->end();
    window_->position((Fl::w() - w) / 2, (Fl::h() - h) / 2);
    window_->set_modal();
  }
  Fl_Window& window() { return *window_; }

 private:
  std::string text_;
  std::string title_;
  std::unique_ptr<Fl_Window> window_;
};

}  // namespace

void FltkFormHost::WaitForInput(Fl_Window&) {
  // May return without any input having been handled, so callers test their condition again each
  // time.
  Fl::wait();
}

int32_t FltkFormHost::RunModal(MervoForm* form) {
  DialogWindow dialog(form);
  // Remembered so that a dialog opened from within another one gives the place back when it ends.
  DialogWindow* outer = dialog_;
  dialog_ = &dialog;
  dialog.window().show();
  // The form's activation fills its controls from its fields; the plug-in itself activates
  // it again after each message box.
  const MervoResult activated = form->vtbl->activate(form);
  if (MERVO_FAILED(activated)) {
    const char* text = form->vtbl->error_text(form);
    failure_ = std::string("the dialog failed at its activation: ") +
               (text && *text ? text : mervo_result_text(activated));
  }
  dialog.Sync();
  // Either failure ends the loop: one of the host's own or one the window recorded while handling
  // an event.
  while (failure_.empty() && dialog.failure().empty() && ModalResult(form) == MERVO_MODAL_NONE) {
    WaitForInput(dialog.window());
  }
  int32_t result = ModalResult(form);
  if (failure_.empty()) failure_ = dialog.failure();
  // A dialog that failed before reaching a result is closed, and the result of that is returned.
  if (!failure_.empty() && result == MERVO_MODAL_NONE) result = Close(form);
  dialog.window().hide();
  dialog_ = outer;
  return result;
}

void FltkFormHost::ShowMessage(MervoForm* form, const std::string& text) {
  FormHost::ShowMessage(form, text);
  MervoFormInfo info{};
  form->vtbl->get_info(form, &info);
  MessageWindow message(text, info.caption ? info.caption : "",
                        DialogFontFor(info.font_name ? info.font_name : "", info.font_height));
  message.window().show();
  while (message.window().shown()) WaitForInput(message.window());
}

bool FltkFormHost::ChooseColor(MervoForm*, MervoColor& color) {
  // Red sits in the lowest byte: 0x0000FF is pure red.
  uchar r = uchar(color & 0xFF), g = uchar(color >> 8 & 0xFF), b = uchar(color >> 16 & 0xFF);
  // On cancel the caller's colour stays as it was.
  if (!fl_color_chooser("Colour", r, g, b, 1)) return false;
  color = MervoColor(r) | MervoColor(g) << 8 | MervoColor(b) << 16;
  return true;
}

std::unique_ptr<FormHost> WindowFormHostIfDisplay() {
  if (!DisplayAvailable()) return nullptr;
  return std::make_unique<FltkFormHost>();
}

}  // namespace host::studio
