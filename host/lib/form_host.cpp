/*
 * Runs a plug-in's dialog through function tables, with no window drawn. Calls from the plug-in
 * arrive at the thunks, which turn the C pointer back into a FormHost and forward to its virtual
 * methods. In the other direction the front-ends send actions to the form with Perform and ask
 * ModalResult after each whether the dialog has ended; when the actions or the input run out
 * first, Close forces a result. Messages, the refusal and the OK flag gather in the base object,
 * to be read after the run.
 */
#include "host/lib/form_host.h"

#include <cstdio>
#include <iostream>

#include "host/lib/settings_options.h"

namespace host {
namespace {

const char* KindName(int32_t kind) {
  switch (kind) {
    case MERVO_CONTROL_LABEL:
      return "label";
    case MERVO_CONTROL_RADIO_BUTTON:
      return "radio button";
    case MERVO_CONTROL_PANEL:
      return "panel";
    case MERVO_CONTROL_SHAPE:
      return "shape";
    case MERVO_CONTROL_EDIT:
      return "edit box";
    case MERVO_CONTROL_COMBO_BOX:
      return "drop-down list";
    case MERVO_CONTROL_CHECK_BOX:
      return "check box";
    case MERVO_CONTROL_TRACK_BAR:
      return "track bar";
    case MERVO_CONTROL_BUTTON:
      return "button";
    case MERVO_CONTROL_COLOR_DIALOG:
      return "colour dialog";
  }
  // Reached for a kind outside the list, so the caller can print the result without a null check.
  return "control";
}

// Red is in the lowest byte, so 0xFF8000 prints as "#0080FF". The buffer holds exactly the seven
// characters and the closing zero.
std::string ColorText(MervoColor color) {
  char text[8];
  std::snprintf(text, sizeof text, "#%02X%02X%02X", unsigned(color & 0xFF),
                unsigned(color >> 8 & 0xFF), unsigned(color >> 16 & 0xFF));
  return text;
}

// Removing "\r" as well lets input with CR LF line ends work.
std::string Trimmed(const std::string& line) {
  const size_t first = line.find_first_not_of(" \t\r");
  // A blank line has no first character to keep, and substr would throw if given npos.
  if (first == std::string::npos) return {};
  const size_t last = line.find_last_not_of(" \t\r");
  return line.substr(first, last - first + 1);
}

}  // namespace

// ---- the shared part ---------------------------------------------------------------------

const MervoFormHostVtbl FormHost::kVtbl = {RunModalThunk, ShowMessageThunk, ChooseColorThunk};

// Fills in the table pointer of the C base, which is what the plug-in calls through.
FormHost::FormHost() : MervoFormHost{&kVtbl} {}

// The cast holds because kVtbl is private and installed by FormHost's own constructor. It must
// stay a static_cast, which adjusts the address if the base does not lie at the object's start.
int32_t MERVO_CALL FormHost::RunModalThunk(MervoFormHost* self, MervoForm* form) {
  return static_cast<FormHost*>(self)->RunModal(form);
}

void MERVO_CALL FormHost::ShowMessageThunk(MervoFormHost* self, MervoForm* form, const char* text) {
  // A std::string must not be built from a null pointer, so null becomes an empty message.
  static_cast<FormHost*>(self)->ShowMessage(form, text ? text : "");
}

int32_t MERVO_CALL FormHost::ChooseColorThunk(MervoFormHost* self, MervoForm* form,
                                              MervoColor* color) {
  // A null colour pointer is answered as a cancelled chooser, without asking the front-end.
  return color && static_cast<FormHost*>(self)->ChooseColor(form, *color) ? 1 : 0;
}

void FormHost::ShowMessage(MervoForm*, const std::string& text) {
  messages_.push_back(text);
}

bool FormHost::Perform(MervoForm* form, const std::string& action) {
  // Set before the form is asked, so it stays true even when the dialog refuses OK.
  if (action == "ok") pressed_ok_ = true;
  const MervoResult result = form->vtbl->apply_action(form, action.c_str());
  if (MERVO_SUCCEEDED(result)) return true;
  // The form's own explanation is preferred; the general text for the result code stands in when
  // it is null or empty.
  const char* text = form->vtbl->error_text(form);
  failure_ = "the dialog refused \"" + action +
             "\": " + (text && *text ? text : mervo_result_text(result));
  return false;
}

// A form whose state cannot be read counts as still open.
int32_t FormHost::ModalResult(MervoForm* form) {
  MervoFormInfo info{};
  return MERVO_SUCCEEDED(form->vtbl->get_info(form, &info)) ? info.modal_result : MERVO_MODAL_NONE;
}

// Asks the form to close, then presses cancel if that left it open. If there is still no result,
// cancel is reported, so a front-end never returns MERVO_MODAL_NONE from here.
int32_t FormHost::Close(MervoForm* form) {
  form->vtbl->close(form);
  if (ModalResult(form) == MERVO_MODAL_NONE) form->vtbl->press_cancel(form);
  const int32_t result = ModalResult(form);
  return result == MERVO_MODAL_NONE ? MERVO_MODAL_CANCEL : result;
}

// ---- scripted ----------------------------------------------------------------------------

int32_t ScriptedFormHost::RunModal(MervoForm* form) {
  form->vtbl->activate(form);
  for (const std::string& action : actions_) {
    // A refusal ends the script, since later actions may depend on this one; failure_ stays set
    // for the caller.
    if (!Perform(form, action)) break;
    const int32_t result = ModalResult(form);
    // Actions left over once the dialog has ended are not performed.
    if (result != MERVO_MODAL_NONE) return result;
  }
  return Close(form);
}

bool ScriptedFormHost::ChooseColor(MervoForm*, MervoColor&) {
  // The colour is left as it was, and the thunk passes 0 to the plug-in.
  return false;
}

// ---- terminal ----------------------------------------------------------------------------

int32_t TerminalFormHost::RunModal(MervoForm* form) {
  form->vtbl->activate(form);
  Print(form);
  std::string line;
  while (true) {
    out_ << "> " << std::flush;
    if (!std::getline(in_, line)) break;
    const std::string action = Trimmed(line);
    if (action.empty()) continue;
    if (action == "?") {
      Print(form);
      continue;
    }
    if (!Perform(form, action)) {
      out_ << failure_ << "\n";
      // A person can try again, so the refusal is printed and forgotten; unlike in a script,
      // failure() does not keep it.
      failure_.clear();
      continue;
    }
    const int32_t result = ModalResult(form);
    if (result != MERVO_MODAL_NONE) return result;
    // An accepted action may have changed other controls too, so the whole dialog is shown again.
    Print(form);
  }
  // Input ended behind the "> " prompt; this moves later output to a line of its own.
  out_ << "\n";
  return Close(form);
}

void TerminalFormHost::ShowMessage(MervoForm* form, const std::string& text) {
  // The base keeps the message for messages(); printing comes on top of that.
  FormHost::ShowMessage(form, text);
  out_ << "[message] " << text << "\n";
}

bool TerminalFormHost::ChooseColor(MervoForm*, MervoColor& color) {
  out_ << "colour (#RRGGBB, empty to cancel) [" << ColorText(color) << "]: " << std::flush;
  std::string line;
  if (!std::getline(in_, line)) return false;
  const std::optional<uint32_t> chosen = ParseColor(Trimmed(line));
  // Text that is no colour cancels just as the end of input does, and the caller's colour is
  // untouched.
  if (!chosen) return false;
  color = *chosen;
  return true;
}

void TerminalFormHost::Print(MervoForm* form) {
  MervoFormInfo info{};
  form->vtbl->get_info(form, &info);
  out_ << "== " << (info.caption ? info.caption : "") << " ==\n";
  const uint32_t count = form->vtbl->control_count(form);
  for (uint32_t i = 0; i < count; ++i) {
    MervoControlInfo c{};
    // Skipped controls still use up their index, because get_item below needs the form's own
    // numbering.
    if (MERVO_FAILED(form->vtbl->get_control(form, i, &c)) || !c.visible) continue;
    if (c.kind == MERVO_CONTROL_COLOR_DIALOG) continue;
    out_ << "  " << (c.can_receive_input ? " " : "-") << " " << c.name << " (" << KindName(c.kind)
         << ")";
    if (c.caption && *c.caption) out_ << " \"" << c.caption << "\"";
    switch (c.kind) {
      case MERVO_CONTROL_RADIO_BUTTON:
      case MERVO_CONTROL_CHECK_BOX:
        out_ << (c.checked ? " [x]" : " [ ]");
        break;
      case MERVO_CONTROL_EDIT:
        out_ << " = \"" << (c.text ? c.text : "") << "\"";
        break;
      case MERVO_CONTROL_TRACK_BAR:
        out_ << " = " << c.position << " (" << c.min << " to " << c.max << ")";
        break;
      case MERVO_CONTROL_SHAPE:
        out_ << " " << ColorText(c.color);
        break;
      case MERVO_CONTROL_COMBO_BOX: {
        out_ << " =";
        for (uint32_t k = 0; k < c.item_count; ++k) {
          // Printed as it is if get_item sets nothing, since its result is not checked.
          const char* item = "";
          form->vtbl->get_item(form, i, k, &item);
          // The chosen item is bracketed: items Slow and Fast with item_index 1 give "= 0 Slow [1
          // Fast]". An index that matches no item, such as -1, brackets none.
          out_ << (int32_t(k) == c.item_index ? " [" : " ") << k << " " << item
               << (int32_t(k) == c.item_index ? "]" : "");
        }
        break;
      }
      default:
        break;
    }
    out_ << "\n";
  }
  out_ << "  Actions: Control=value, ok, cancel, close; ? shows the dialog again; "
          "- marks controls that take no input.\n";
}

}  // namespace host
