// TFWaterOption: the options dialog of the Water transition.
//
// Seven radio buttons choose the kind. The bitmap controls are usable for the kinds that paint
// or sample the cast member ("Circles", "Rain", "Reflect", "blur"), the direction list for
// "Reflect" and "blur" only; the values of disabled controls still go back to the asset on OK.
// OK is refused while a kind that needs a bitmap has no cast member name.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form.h"

inline constexpr const char* kMissingCastMemberMessage =
    "A valid bitmap Cast Member Name must be specified";

class TFWaterOption : public forms::TForm {
 public:
  // Loads the library's "TFWATEROPTION" definition.
  TFWaterOption();
  // Loads the given definition text instead (tests read the definition file directly).
  explicit TFWaterOption(const std::string& definition);

  // The values carried between the asset and the controls.
  int32_t Mode = 0;
  std::string CastLibName;
  std::string CastMemberName;
  int32_t Direction = 0;

  // Runs every time the dialog becomes active, also when the refusal message closes: the
  // controls take the values above, which hold what the dialog opened with until OK succeeds.
  void FormActivate();
  // The enabling rules; the click handler of every radio button.
  void RbRain2Click();
  // Checks the cast member name and reads the controls back; the OK button has already set the
  // modal result, which a refusal puts back to none.
  void BtOkClick();

 private:
  void BindHandlers();
  bool IsChecked(const char* radio_button);
};
