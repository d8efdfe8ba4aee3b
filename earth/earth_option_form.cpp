/*
 * Moves the Earth settings between the public value members and the dialog's controls.
 * Construction binds the handlers, loads the form definition and caches the controls; activation
 * then copies the values into the controls, and OK copies them back. The radio buttons decide
 * which panel is enabled, and the OK check relies on that enabled state.
 */
#include "earth/earth_option_form.h"

#include <initializer_list>

namespace {

// The radio button of each Mode, in Mode order.
constexpr const char* kModeButtons[6] = {"RbBreakDown", "RbPuzzle", "RbBreakBottom",
                                         "RbRunAway",   "RbBreak",  "RbStep"};
// Positions in kModeButtons, so reordering that list means changing these too.
constexpr int32_t kBreakMode = 4, kStepMode = 5;

}  // namespace

TFEarthOption::TFEarthOption() {
  BindHandlers();
  LoadFromResource("TFEARTHOPTION");
  // Comes last because the lookups need the controls that the definition creates.
  FindControls();
}

TFEarthOption::TFEarthOption(const std::string& definition) {
  BindHandlers();
  LoadDefinition(definition);
  FindControls();
}

void TFEarthOption::BindHandlers() {
  BindHandler("FormActivate", [this] { FormActivate(); });
  BindHandler("RbStepClick", [this] { RbStepClick(); });
  BindHandler("TbSizeXChange", [this] { TbSizeXChange(); });
  BindHandler("TbSizeYChange", [this] { TbSizeYChange(); });
  BindHandler("TbDeformChange", [this] { TbDeformChange(); });
  BindHandler("BtOkClick", [this] { BtOkClick(); });
}

void TFEarthOption::FindControls() {
  for (int32_t mode = 0; mode < 6; ++mode) {
    FModeButtons[mode] = &Find<forms::TRadioButton>(kModeButtons[mode]);
  }
  FEdCastMemberName = &Find<forms::TEdit>("EdCastMemberName");
  FEdCastLibName = &Find<forms::TEdit>("EdCastLibName");
  FTbDeform = &Find<forms::TTrackBar>("TbDeform");
  FTbSizeX = &Find<forms::TTrackBar>("TbSizeX");
  FTbSizeY = &Find<forms::TTrackBar>("TbSizeY");
  FCbDrawBorder = &Find<forms::TCheckBox>("CbDrawBorder");
  FCbDir = &Find<forms::TComboBox>("CbDir");
}

void TFEarthOption::FormActivate() {
  // A Mode outside the list leaves the buttons as they are (the definition checks "Puzzle").
  if (Mode >= 0 && Mode < 6) FModeButtons[Mode]->SetChecked(true);
  FEdCastLibName->Text = CastLibName;
  FEdCastMemberName->Text = CastMemberName;
  // The track bars bring a value outside their range to the nearer end.
  FTbDeform->SetPosition(Deformation);
  FTbSizeX->SetPosition(SizeX);
  FTbSizeY->SetPosition(SizeY);
  FCbDrawBorder->Checked = DrawBorder;
  FCbDir->SetItemIndex(Direction);
  // Called directly so that panels and labels match the values just loaded, whatever setting the
  // button triggered.
  RbStepClick();
}

// Only the listed controls are switched with the panel, so a control added to the definition must
// also be named in the caller's list.
void TFEarthOption::EnablePanel(const char* panel, bool enabled,
                                std::initializer_list<const char*> controls) {
  Control(panel).Enabled = enabled;
  for (const char* name : controls) Control(name).Enabled = enabled;
}

void TFEarthOption::RbStepClick() {
  const bool bitmap = FModeButtons[kBreakMode]->Checked();
  const bool direction = FModeButtons[kStepMode]->Checked();
  EnablePanel("Panel1", bitmap, {"Lb1", "Lb2", "Lb3", "EdCastMemberName", "EdCastLibName"});
  EnablePanel("Panel2", direction, {"CbDir", "Lb4"});
  // The piece kinds are the remaining case: with Mode 5 only Panel2 is enabled, with Mode 0 only
  // Panel3.
  EnablePanel("Panel3", !bitmap && !direction,
              {"Label2", "Label3", "Label4", "Label5", "Label6", "Label7", "TbDeform", "TbSizeX",
               "TbSizeY", "CbDrawBorder"});
  TbSizeXChange();
  TbSizeYChange();
  TbDeformChange();
}

void TFEarthOption::TbSizeXChange() {
  Control("Label2").Caption = std::to_string(FTbSizeX->Position());
}

void TFEarthOption::TbSizeYChange() {
  Control("Label3").Caption = std::to_string(FTbSizeY->Position());
}

void TFEarthOption::TbDeformChange() {
  Control("Label4").Caption = std::to_string(FTbDeform->Position());
}

void TFEarthOption::BtOkClick() {
  // Panel1 is enabled only while "Break" is checked, so other kinds accept an empty name. The test
  // precedes every assignment, so a refusal leaves the stored values unchanged.
  if (Control("Panel1").Enabled && FEdCastMemberName->Enabled && FEdCastMemberName->Text.empty()) {
    MessageBox(kEarthMissingCastMemberMessage);
    ModalResult = forms::TModalResult::mrNone;  // the dialog stays open
    return;
  }
  CastLibName = FEdCastLibName->Text;
  CastMemberName = FEdCastMemberName->Text;
  Direction = FCbDir->ItemIndex();
  // With no button checked Mode keeps its value. A stored Mode of 9 becomes 1 if the definition's
  // "Puzzle" choice is still checked.
  for (int32_t mode = 0; mode < 6; ++mode) {
    if (FModeButtons[mode]->Checked()) Mode = mode;
  }
  Deformation = FTbDeform->Position();
  SizeX = FTbSizeX->Position();
  SizeY = FTbSizeY->Position();
  DrawBorder = FCbDrawBorder->Checked;
}
