/*
 * Moves the Water settings between the form's public fields and its controls. Activation fills the
 * controls from the fields, a click on a kind recomputes which controls are enabled, and OK either
 * refuses or writes everything back. The position of a button's name in the table is the Mode it
 * stands for.
 */
#include "water/water_option_form.h"

namespace {

// The radio button of each Mode, in Mode order.
constexpr const char* kModeButtons[7] = {"RbCircles",      "RbRain", "RbRain2", "RbRain3",
                                         "RbSwimmingPool", "RbBlur", "RbRain4"};

}  // namespace

TFWaterOption::TFWaterOption() {
  BindHandlers();
  LoadFromResource("TFWATEROPTION");
}

TFWaterOption::TFWaterOption(const std::string& definition) {
  BindHandlers();
  LoadDefinition(definition);
}

void TFWaterOption::BindHandlers() {
  BindHandler("FormActivate", [this] { FormActivate(); });
  BindHandler("RbRain2Click", [this] { RbRain2Click(); });
  BindHandler("BtOkClick", [this] { BtOkClick(); });
}

bool TFWaterOption::IsChecked(const char* radio_button) {
  return Find<forms::TRadioButton>(radio_button).Checked();
}

void TFWaterOption::FormActivate() {
  // A Mode outside the list leaves the buttons as they are (the definition checks "Circles").
  if (Mode >= 0 && Mode < 7) Find<forms::TRadioButton>(kModeButtons[Mode]).SetChecked(true);
  Find<forms::TEdit>("EdCastLibName").Text = CastLibName;
  Find<forms::TEdit>("EdCastMemberName").Text = CastMemberName;
  Find<forms::TComboBox>("CbDir").SetItemIndex(Direction);
  // Recomputes the enabled states from the button now checked, so they fit the Mode just loaded.
  RbRain2Click();
}

void TFWaterOption::RbRain2Click() {
  forms::TControl& bitmap_panel = Control("Panel1");
  // Modes 2, 3 and 6 use no bitmap, so they also skip the name check on OK.
  bitmap_panel.Enabled = !(IsChecked("RbRain3") || IsChecked("RbRain2") || IsChecked("RbRain4"));
  for (const char* name : {"Lb1", "Lb2", "Lb3", "EdCastMemberName", "EdCastLibName"}) {
    Control(name).Enabled = bitmap_panel.Enabled;
  }
  forms::TControl& direction_panel = Control("Panel2");
  direction_panel.Enabled = IsChecked("RbSwimmingPool") || IsChecked("RbBlur");
  for (const char* name : {"Lb4", "CbDir"}) Control(name).Enabled = direction_panel.Enabled;
}

void TFWaterOption::BtOkClick() {
  const forms::TEdit& member_name = Find<forms::TEdit>("EdCastMemberName");
  // Only an empty name is refused; whether the member can be loaded is not tested here.
  if (Control("Panel1").Enabled && member_name.Enabled && member_name.Text.empty()) {
    ModalResult = forms::TModalResult::mrNone;  // the dialog stays open
    MessageBox(kMissingCastMemberMessage);
    return;
  }
  CastLibName = Find<forms::TEdit>("EdCastLibName").Text;
  CastMemberName = member_name.Text;
  // With no button checked Mode keeps its value. A Mode of 9 on a fresh form leaves "RbCircles"
  // checked, so OK stores 0.
  for (int32_t mode = 0; mode < 7; ++mode) {
    if (IsChecked(kModeButtons[mode])) Mode = mode;
  }
  Direction = Find<forms::TComboBox>("CbDir").ItemIndex();
}
