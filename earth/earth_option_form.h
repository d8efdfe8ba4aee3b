// TFEarthOption: the options dialog of the Earth transition.
//
// Six radio buttons choose the kind; exactly one settings panel is usable at a time: the bitmap
// panel for "Break", the direction panel for "Step", the grid panel (deformation, pieces across
// and down, outlines) for the four piece kinds. The values of disabled controls still go back to
// the asset on OK. OK is refused while "Break" has no cast member name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form.h"

inline constexpr const char* kEarthMissingCastMemberMessage =
    "A valid bitmap Cast Member Name must be specified";

class TFEarthOption : public forms::TForm {
 public:
  // Loads the library's "TFEARTHOPTION" definition.
  TFEarthOption();
  // Loads the given definition text instead (tests read the definition file directly).
  explicit TFEarthOption(const std::string& definition);

  // The values carried between the asset and the controls.
  int32_t Mode = 0;
  std::string CastLibName;
  std::string CastMemberName;
  int32_t Direction = 0;
  int32_t Deformation = 0;
  int32_t SizeX = 0;
  int32_t SizeY = 0;
  bool DrawBorder = false;

  // Runs every time the dialog becomes active, also when the refusal message closes: the
  // controls take the values above, which hold what the dialog opened with until OK succeeds.
  void FormActivate();
  // The panel rules, then the value labels; the click handler of every radio button.
  void RbStepClick();
  // The value labels beside the track bars.
  void TbSizeXChange();
  void TbSizeYChange();
  void TbDeformChange();
  // Checks the cast member name and reads the controls back; the OK button has already set the
  // modal result, which a refusal puts back to none.
  void BtOkClick();

 private:
  void BindHandlers();
  void FindControls();
  // Enables a panel and the controls inside it that follow it.
  void EnablePanel(const char* panel, bool enabled, std::initializer_list<const char*> controls);

  forms::TRadioButton* FModeButtons[6] = {};  // by Mode
  forms::TEdit* FEdCastMemberName = nullptr;
  forms::TEdit* FEdCastLibName = nullptr;
  forms::TTrackBar* FTbDeform = nullptr;
  forms::TTrackBar* FTbSizeX = nullptr;
  forms::TTrackBar* FTbSizeY = nullptr;
  forms::TCheckBox* FCbDrawBorder = nullptr;
  forms::TComboBox* FCbDir = nullptr;
};
