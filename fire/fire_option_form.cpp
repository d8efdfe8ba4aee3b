/*
 * Carries the Fire settings from the form's fields to its controls and back. Construction binds
 * the handlers and loads the controls, activation fills them from the fields and sets which are
 * usable, and OK checks the input before writing the fields. Controls and handlers are found by
 * name, so the strings here must match the form definition. Two zero colours stand for the
 * built-in ones and appear as a cleared check box.
 */
#include "fire/fire_option_form.h"

namespace {

// The radio button of each Mode, in Mode order.
constexpr const char* kModeButtons[7] = {"RbCircle",      "RbBurningCenter", "RbBurningCenter2",
                                         "RbBurningPage", "RbBurningPage2",  "RbRealFire",
                                         "RbRotation"};

}  // namespace

// The handlers are bound before the definition is loaded, so their names are already known while
// it is read.
TFFireOption::TFFireOption() {
  BindHandlers();
  LoadFromResource("TFFIREOPTION");
}

TFFireOption::TFFireOption(const std::string& definition) {
  BindHandlers();
  LoadDefinition(definition);
}

void TFFireOption::BindHandlers() {
  BindHandler("FormActivate", [this] { FormActivate(); });
  BindHandler("RbCircleClick", [this] { RbCircleClick(); });
  BindHandler("SColorMouseDown", [this] { SColorMouseDown(); });
  BindHandler("EColorMouseDown", [this] { EColorMouseDown(); });
  BindHandler("BtOkClick", [this] { BtOkClick(); });
}

bool TFFireOption::IsChecked(const char* radio_button) {
  return Find<forms::TRadioButton>(radio_button).Checked();
}

void TFFireOption::FormActivate() {
  // A Mode outside the list checks no button: the buttons stay as they are.
  if (Mode >= 0 && Mode < 7) Find<forms::TRadioButton>(kModeButtons[Mode]).SetChecked(true);
  Find<forms::TEdit>("EdCastLibName").Text = CastLibName;
  Find<forms::TEdit>("EdCastMemberName").Text = CastMemberName;
  Find<forms::TComboBox>("CbDir").SetItemIndex(Direction);
  Find<forms::TShape>("SColor").BrushColor = StartColor;
  Find<forms::TShape>("EColor").BrushColor = EndColor;
  // One colour other than 0 is enough: StartColor 0 with EndColor 255 ticks the box, and only 0
  // with 0 clears it.
  Find<forms::TCheckBox>("CkCustomColors").Checked = StartColor != 0 || EndColor != 0;
  // Brings the enabled states in line with the buttons, also when Mode was out of range and
  // checked none.
  RbCircleClick();
}

// Works from the buttons' present state alone, so it can run at any time and in any order with the
// clicks.
void TFFireOption::RbCircleClick() {
  forms::TControl& bitmap_panel = Control("Panel1");
  bitmap_panel.Enabled = IsChecked("RbCircle");
  for (const char* name : {"Lb1", "Lb2", "Lb3", "EdCastMemberName", "EdCastLibName"}) {
    Control(name).Enabled = bitmap_panel.Enabled;
  }
  forms::TControl& direction_panel = Control("Panel2");
  direction_panel.Enabled = IsChecked("RbBurningPage2");
  for (const char* name : {"Lb4", "CbDir"}) Control(name).Enabled = direction_panel.Enabled;
  // The colour squares lie inside Panel3 and follow it.
  forms::TControl& colour_panel = Control("Panel3");
  // Off for modes 0 and 1, on for 2 to 6. With no button checked this panel is on, while the other
  // two are off.
  colour_panel.Enabled = !(IsChecked("RbCircle") || IsChecked("RbBurningCenter"));
  for (const char* name : {"CkCustomColors", "Label3", "Label4"}) {
    Control(name).Enabled = colour_panel.Enabled;
  }
}

// Changes the square only. The colour reaches StartColor or EndColor in BtOkClick, and only if
// CkCustomColors is ticked then.
void TFFireOption::ChooseColor(const char* shape) {
  forms::TShape& square = Find<forms::TShape>(shape);
  forms::TColorDialog& chooser = Find<forms::TColorDialog>("ColorDialog1");
  chooser.Color = square.BrushColor;
  if (chooser.Execute()) square.BrushColor = chooser.Color;
}

void TFFireOption::SColorMouseDown() {
  ChooseColor("SColor");
}

void TFFireOption::EColorMouseDown() {
  ChooseColor("EColor");
}

void TFFireOption::BtOkClick() {
  const forms::TEdit& member_name = Find<forms::TEdit>("EdCastMemberName");
  // The test comes before any field is written, so a refusal leaves all of them as they were.
  if (IsChecked("RbCircle") && member_name.Enabled && member_name.Text.empty()) {
    MessageBox(kFireMissingCastMemberMessage);
    ModalResult = forms::TModalResult::mrNone;  // the dialog stays open
    return;
  }
  CastLibName = Find<forms::TEdit>("EdCastLibName").Text;
  CastMemberName = member_name.Text;
  // The index of the checked button becomes the Mode: RbRealFire gives 5. With none checked Mode
  // keeps its value, so a number outside the list survives OK.
  for (int32_t mode = 0; mode < 7; ++mode) {
    if (IsChecked(kModeButtons[mode])) Mode = mode;
  }
  Direction = Find<forms::TComboBox>("CbDir").ItemIndex();
  if (Find<forms::TCheckBox>("CkCustomColors").Checked) {
    StartColor = Find<forms::TShape>("SColor").BrushColor;
    EndColor = Find<forms::TShape>("EColor").BrushColor;
  } else {
    // Clearing the box discards whatever the squares show, since both colours must be 0 to select
    // the built-in ones.
    StartColor = 0;
    EndColor = 0;
  }
}
