// Dialogs across the protocol: a forms::FormHost over the host's form-host table, and the
// plug-in's form table through which the host reads a form's controls and sends it events.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/form.h"
#include "platform/forms/scripted_host.h"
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

  // The colours scripted actions give the choosers the form opens.
  forms::TScriptedColors Colors;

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

}  // namespace kit
