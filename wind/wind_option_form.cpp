/*
 * Carries Mode, Direction and Size between the dialog's public fields and its controls, which are
 * found by name. Activation copies the fields into the controls, a click works out again which
 * panels are usable, and OK copies the controls back. A caller therefore sets the fields before
 * the dialog is activated and reads them after OK.
 */
#include "wind/wind_option_form.h"

namespace {

// The radio button of each Mode, in Mode order.
constexpr const char* kModeButtons[8] = {
    "RbSand",  // hidden
    "RbSideWind", "RbPush", "RbBlackHole", "RbExpand", "RbLoop", "Rbcenter", "RdExplosion",
};

}  // namespace

TFWindOption::TFWindOption() {
  BindHandlers();
  LoadFromResource("TFWINDOPTION");
}

TFWindOption::TFWindOption(const std::string& definition) {
  BindHandlers();
  LoadDefinition(definition);
}

void TFWindOption::BindHandlers() {
  BindHandler("FormActivate", [this] { FormActivate(); });
  BindHandler("RbSandClick", [this] { RbSandClick(); });
  BindHandler("BtOkClick", [this] { BtOkClick(); });
}

bool TFWindOption::IsChecked(const char* radio_button) {
  return Find<forms::TRadioButton>(radio_button).Checked();
}

void TFWindOption::FormActivate() {
  // A Mode outside the list leaves the buttons as they are (the definition checks "SideWind").
  if (Mode >= 0 && Mode <= 7) Find<forms::TRadioButton>(kModeButtons[Mode]).SetChecked(true);
  Find<forms::TComboBox>("CbDir").SetItemIndex(Direction);
  Find<forms::TTrackBar>("TbSize").SetPosition(Size);  // held within 1 .. 100
  // Called directly so that the enabling fits the buttons even when Mode was out of range and none
  // was set.
  RbSandClick();
}

void TFWindOption::RbSandClick() {
  forms::TControl& direction_panel = Control("Panel2");
  direction_panel.Enabled = IsChecked("RbSideWind") || IsChecked("RbPush");
  for (const char* name : {"Lb4", "CbDir"}) Control(name).Enabled = direction_panel.Enabled;

  forms::TControl& size_panel = Control("Panel1");
  size_panel.Enabled = IsChecked("Rbcenter") || IsChecked("RdExplosion") || IsChecked("RbLoop");
  for (const char* name : {"TbSize", "Label2", "Label3", "Label4"}) {
    Control(name).Enabled = size_panel.Enabled;
  }
}

void TFWindOption::BtOkClick() {
  for (int32_t mode = 0; mode < 8; ++mode) {
    // The index in kModeButtons is the stored value: "RbBlackHole" gives 3. With no button
    // checked, Mode keeps its old value.
    if (IsChecked(kModeButtons[mode])) Mode = mode;
  }
  Direction = Find<forms::TComboBox>("CbDir").ItemIndex();
  Size = Find<forms::TTrackBar>("TbSize").Position();
}
