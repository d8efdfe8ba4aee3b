// TFWindOption: the options dialog of the Wind transition.
//
// The kind is chosen with eight radio buttons, one of them ("Sand", the default of a new asset)
// hidden: it can only be selected by the stored settings. The direction list is usable for
// "SideWind" and "Push" only, the size track bar for "Loop", "Center" and "Explosion" only; the
// values of disabled controls still go back to the asset on OK.
#pragma once

#include <cstdint>
#include <string>

#include "platform/forms/form.h"

class TFWindOption : public forms::TForm {
 public:
  // Loads the library's "TFWINDOPTION" definition.
  TFWindOption();
  // Loads the given definition text instead (tests read the definition file directly).
  explicit TFWindOption(const std::string& definition);

  // The values carried between the asset and the controls.
  int32_t Mode = 0;
  int32_t Size = 0;
  int32_t Direction = 0;

  // Runs every time the dialog becomes active: the controls take Mode, Direction and Size.
  void FormActivate();
  // The enabling rules; the click handler of every radio button.
  void RbSandClick();
  // Reads the controls back into Mode, Direction and Size; the OK button has already set the
  // modal result.
  void BtOkClick();

 private:
  void BindHandlers();
  bool IsChecked(const char* radio_button);
};
