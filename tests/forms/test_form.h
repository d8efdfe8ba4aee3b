// A small dialog in the manner of the effects' option forms, for the forms tests.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace forms_test {

// Builds a dialog from a text definition and connects the event names in it to member functions.
// The constructor registers the handlers and then loads the definition. Activation copies the
// public fields into the controls, the radio buttons switch the panel on or off, and an accepted
// OK copies the edit text back to MemberName. Counters and vectors beside them record events for a
// test to inspect.
inline const char* const kTestDefinition = R"(object FTest: TFTest
  Caption = 'Test Options'
  ClientWidth = 300
  ClientHeight = 200
  BorderStyle = bsSingle
  Position = poScreenCenter
  OnActivate = FormActivate
  object RbA: TRadioButton
    Left = 10
    Top = 20
    Width = 100
    Height = 25
    Caption = 'Needs a name'
    Checked = True
    OnClick = RbClick
  end
  object RbB: TRadioButton
    Caption = 'No name'
    OnClick = RbClick
  end
  object RbHidden: TRadioButton
    Caption = 'Hidden'
    Visible = False
    OnClick = RbClick
  end
  object Panel1: TPanel
    Left = 150
    Top = 10
    BevelOuter = bvNone
    object RbInner: TRadioButton
      Checked = True
    end
    object EdName: TEdit
      Left = 5
      Top = 6
    end
    object CbDir: TComboBox
      Style = csDropDownList
      Items.Strings = (
        'North'
        'East'
        'South')
    end
    object TbSize: TTrackBar
      Min = 1
      Max = 100
      Position = 100
      OnChange = TbSizeChange
    end
  end
  object CkCustom: TCheckBox
    Caption = 'use Custom colors'
    OnClick = CkCustomClick
  end
  object SColor: TShape
    Brush.Color = $000000
    OnMouseDown = SColorMouseDown
  end
  object BtOk: TBitBtn
    Kind = bkOK
    OnClick = BtOkClick
  end
  object BtCancel: TBitBtn
    Kind = bkCancel
  end
  object ColorDialog1: TColorDialog
  end
end
)";

inline const char* const kNameMessage = "A valid bitmap Cast Member Name must be specified";

// Fields carry values in and out like the effects' forms: controls are filled from them on every
// activation and read back on an accepted OK.
class TTestForm : public forms::TForm {
 public:
  std::string MemberName;  // the field behind EdName
  TColor StartColor = 0;   // the field behind SColor
  int activations = 0;
  int check_clicks = 0;
  std::vector<int32_t> size_changes;
  // Holds ModalResult as it stood on entry to each OK click, before the handler can reset it to
  // mrNone.
  std::vector<forms::TModalResult> result_in_ok_click;

  // Each name bound here must match an On... entry of the definition exactly; the names are bound
  // before the definition that refers to them is loaded.
  TTestForm() {
    BindHandler("FormActivate", [this] { FormActivate(); });
    BindHandler("RbClick", [this] { RbClick(); });
    // The position is read at the time of the event, so the vector gives both the number of
    // changes and their order.
    BindHandler("TbSizeChange", [this] { size_changes.push_back(TbSize().Position()); });
    BindHandler("CkCustomClick", [this] { ++check_clicks; });
    BindHandler("SColorMouseDown", [this] { SColorMouseDown(); });
    BindHandler("BtOkClick", [this] { BtOkClick(); });
    LoadDefinition(kTestDefinition);
  }

  forms::TEdit& EdName() { return Find<forms::TEdit>("EdName"); }
  forms::TTrackBar& TbSize() { return Find<forms::TTrackBar>("TbSize"); }
  forms::TShape& SColor() { return Find<forms::TShape>("SColor"); }
  forms::TRadioButton& Radio(const std::string& name) { return Find<forms::TRadioButton>(name); }

 private:
  // Every activation overwrites the edit text and the shape's colour from the fields, so input
  // that was not accepted is lost. The closing RbClick() brings the panel in line with RbA without
  // a click.
  void FormActivate() {
    ++activations;
    EdName().Text = MemberName;
    SColor().BrushColor = StartColor;
    RbClick();
  }
  // RbA, RbB and RbHidden share this handler, so the state is derived from RbA and not from the
  // button clicked.
  void RbClick() { Control("Panel1").Enabled = Radio("RbA").Checked(); }
  void SColorMouseDown() {
    auto& dialog = Find<forms::TColorDialog>("ColorDialog1");
    dialog.Color = SColor().BrushColor;
    // The shape takes the dialog's colour only when Execute() returns true; otherwise it keeps its
    // own.
    if (dialog.Execute()) SColor().BrushColor = dialog.Color;
  }
  void BtOkClick() {
    result_in_ok_click.push_back(ModalResult);
    // An empty name is refused only while the panel is enabled, that is with RbA checked; with the
    // panel disabled, empty text is accepted and stored.
    if (Control("Panel1").Enabled && EdName().Text.empty()) {
      MessageBox(kNameMessage);
      // mrNone withdraws the result of the click, and returning here leaves MemberName unchanged.
      ModalResult = forms::TModalResult::mrNone;
      return;
    }
    MemberName = EdName().Text;
  }
};

}  // namespace forms_test
