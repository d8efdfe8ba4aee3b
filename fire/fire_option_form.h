// TFFireOption: the options dialog of the Fire transition.
//
// Seven radio buttons choose the kind. The bitmap controls are usable for "Circle" only, the
// direction list for "Burning page 2" only, and the flame colours for every kind that draws a
// flame (all but "Circle" and "BurningCenter"); the values of disabled controls still go back
// to the asset on OK. Clicking a colour square opens the colour chooser. OK is refused while
// "Circle" has no cast member name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form.h"
#include "platform/graphics/types.h"

inline constexpr const char* kFireMissingCastMemberMessage =
    "A valid bitmap Cast Member Name must be specified";

class TFFireOption : public forms::TForm {
 public:
  // Loads the library's "TFFIREOPTION" definition.
  TFFireOption();
  // Loads the given definition text instead (tests read the definition file directly).
  explicit TFFireOption(const std::string& definition);

  // The values carried between the asset and the controls.
  int32_t Mode = 0;
  std::string CastLibName;
  std::string CastMemberName;
  int32_t Direction = 0;
  TColor StartColor = 0;
  TColor EndColor = 0;

  // Runs every time the dialog becomes active, also when the refusal message closes: the
  // controls take the values above, which hold what the dialog opened with until OK succeeds.
  void FormActivate();
  // The enabling rules; the click handler of every radio button.
  void RbCircleClick();
  // A colour square: the chooser starts at its colour and, when confirmed, fills it anew.
  void SColorMouseDown();
  void EColorMouseDown();
  // Checks the cast member name and reads the controls back; the OK button has already set the
  // modal result, which a refusal puts back to none.
  void BtOkClick();

 private:
  void BindHandlers();
  bool IsChecked(const char* radio_button);
  void ChooseColor(const char* shape);
};
