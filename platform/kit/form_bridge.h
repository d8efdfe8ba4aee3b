// Dialogs across the protocol: a forms::FormHost over the host's form-host table, and the
// plug-in's form table through which the host reads a form's controls and sends it events.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/protocol.h"

namespace kit {

// Shows the plug-in's forms through the host. Colours scripted with a form's apply_action
// ("ColorDialog1=#RRGGBB", "Shape1=#RRGGBB") answer the colour chooser before the host is asked.
class THostFormHost : public forms::FormHost {
 public:
  explicit THostFormHost(MervoFormHost* host) : host_(host) {}

  forms::TModalResult RunModal(forms::TForm& form) override;
  void ShowMessage(forms::TForm& form, const std::string& text) override;
  bool ChooseColor(forms::TForm& form, TColor& color) override;

  // The colours scripted for the next choosers the form opens; while `only_scripted` is set a
  // chooser with no scripted colour is cancelled instead of shown.
  std::vector<TColor> ScriptedColors;
  bool OnlyScripted = false;

 private:
  MervoFormHost* host_;
};

// The form object handed to the host while it shows `form`.
struct TFormObject : MervoForm {
  TFormObject(forms::TForm& form, THostFormHost& host);
  forms::TForm& Form;
  THostFormHost& Host;
  std::string Error;
};

// One scripted action as a person performs it ("Control=value", "ok", "cancel", "close").
// Raises forms::EFormInputRefused for input a person could not give and std::invalid_argument
// for a value that cannot be read.
void ApplyFormAction(forms::TForm& form, THostFormHost& host, const std::string& action);

}  // namespace kit
