// Forms and controls as a headless model.
//
// The plug-in owns each form's model: its controls and their state, and the handlers that the
// form's class binds by name. A FormHost shows a form: it reads the controls' state, sends the
// user's events (click, text, selection, position, OK, Cancel, close) and reads the state again
// after each one. Activation is the model's own event: it fires when the form is shown and again
// when a message box shown by the form closes; the colour dialog does not reactivate the form.
//
// Input obeys what a person could do: a control that is disabled or hidden, itself or through a
// parent, refuses a click, a keystroke, a selection or a move, with EFormInputRefused.
//
// Form definitions are text resources in the layout of a form file:
//
//   object FWaterOption: TFWaterOption
//     Caption = 'MervoWater Options'
//     ClientWidth = 450
//     ClientHeight = 285
//     BorderStyle = bsSingle        (bsSingle, bsSizeable, bsDialog)
//     Position = poScreenCenter
//     Font.Name = 'Verdana'
//     Font.Height = -13
//     OnActivate = FormActivate
//     object RbCircles: TRadioButton
//       Left = 40
//       Top = 48
//       Width = 113
//       Height = 25
//       Caption = 'Circles'
//       Checked = True
//       TabOrder = 2
//       OnClick = RbRain2Click
//     end
//     object CbDir: TComboBox
//       Style = csDropDownList
//       Items.Strings = (
//         'North'
//         'East')
//     end
//   end
//
// Control classes: TLabel, TRadioButton, TPanel, TShape, TEdit, TComboBox, TCheckBox, TTrackBar,
// TBitBtn (Kind = bkOK or bkCancel), TColorDialog. Other properties: Enabled, Visible, Text,
// ItemIndex, Min, Max, Position, Frequency, TickMarks, Orientation, Brush.Color (a colour value
// in decimal or $BBGGRR hex), Shape (stRectangle), BevelOuter, Color, Pen.Color; events OnClick,
// OnChange, OnMouseDown. Strings are in single quotes with '' for a quote. Objects nest: a
// control defined inside a panel has the panel as its parent and coordinates relative to it.
//
// Colours may also be named (clBlack, clWhite, clBtnFace, ...). A line may end in a // comment.
// Properties of the form designer that only affect the look (PixelsPerInch, TextHeight,
// Font.Style, ParentFont, AutoSize, ...) are accepted and ignored; any other unknown property,
// a property of the wrong type and an unknown handler name are errors that give the line.
// Events are bound once the whole definition has loaded, so loading fires no handler.
#pragma once

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <stdexcept>
#include <string>
#include <vector>

#include "platform/graphics/types.h"

namespace forms {

enum class TModalResult : int32_t { mrNone = 0, mrOk = 1, mrCancel = 2 };

// Raised when scripted or real input asks for something a person could not do.
class EFormInputRefused : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

// Raised when a form definition does not parse or names an unknown control class or handler.
class EFormDefinitionError : public std::runtime_error {
 public:
  using std::runtime_error::runtime_error;
};

enum class TControlKind {
  Label,
  RadioButton,
  Panel,
  Shape,
  Edit,
  ComboBox,
  CheckBox,
  TrackBar,
  BitBtn,
  ColorDialog
};

enum class TBitBtnKind { bkCustom, bkOK, bkCancel };

class TForm;

class TControl {
 public:
  TControl(TControlKind kind, std::string name) : Kind(kind), Name(std::move(name)) {}
  virtual ~TControl() = default;

  const TControlKind Kind;
  const std::string Name;
  TControl* Parent = nullptr;  // the enclosing panel, or nullptr for the form itself
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // relative to the parent
  int32_t TabOrder = -1;
  std::string Caption;
  bool Enabled = true;
  bool Visible = true;

  // Enabled and visible, and so is every enclosing panel: what a person can use.
  bool CanReceiveInput() const;
  // Why a person cannot use the control ("CbDir is disabled", "EdCastLibName is inside Panel1,
  // which is disabled"), or an empty text when they can.
  std::string InputRefusal() const;

  std::function<void()> OnClick;
  std::function<void()> OnChange;
  std::function<void()> OnMouseDown;
};

class TLabel : public TControl {
 public:
  explicit TLabel(std::string name) : TControl(TControlKind::Label, std::move(name)) {}
};

class TPanel : public TControl {
 public:
  explicit TPanel(std::string name) : TControl(TControlKind::Panel, std::move(name)) {}
  std::string BevelOuter = "bvRaised";  // bvNone, bvLowered, bvRaised
  TColor Color = RGB(240, 240, 240);    // the button face
};

// Radio buttons with the same parent form a group: checking one unchecks the others.
class TRadioButton : public TControl {
 public:
  explicit TRadioButton(std::string name) : TControl(TControlKind::RadioButton, std::move(name)) {}
  bool Checked() const { return checked_; }
  void SetChecked(bool checked);  // keeps the group consistent; fires no event

 private:
  friend class TForm;
  bool checked_ = false;
  TForm* form_ = nullptr;
};

class TCheckBox : public TControl {
 public:
  explicit TCheckBox(std::string name) : TControl(TControlKind::CheckBox, std::move(name)) {}
  bool Checked = false;
};

class TEdit : public TControl {
 public:
  explicit TEdit(std::string name) : TControl(TControlKind::Edit, std::move(name)) {}
  std::string Text;
};

class TComboBox : public TControl {
 public:
  explicit TComboBox(std::string name) : TControl(TControlKind::ComboBox, std::move(name)) {}
  std::vector<std::string> Items;
  std::string Style = "csDropDown";  // csDropDownList: choose only, no typing
  // -1 for no selection; setting a value outside the items selects nothing (-1).
  int32_t ItemIndex() const { return item_index_; }
  void SetItemIndex(int32_t index);

 private:
  int32_t item_index_ = -1;
};

// A track bar holds its position within Min .. Max: a position outside is brought to the nearer
// end. Setting the position fires OnChange when it changes.
class TTrackBar : public TControl {
 public:
  explicit TTrackBar(std::string name) : TControl(TControlKind::TrackBar, std::move(name)) {}
  int32_t Min = 0;
  int32_t Max = 10;
  int32_t Frequency = 1;
  std::string TickMarks = "tmBottomRight";   // tmBottomRight, tmTopLeft, tmBoth
  std::string Orientation = "trHorizontal";  // trHorizontal, trVertical
  int32_t Position() const { return position_; }
  void SetPosition(int32_t position);

 private:
  int32_t position_ = 0;
};

class TShape : public TControl {
 public:
  explicit TShape(std::string name) : TControl(TControlKind::Shape, std::move(name)) {}
  TColor BrushColor = RGB(255, 255, 255);  // the fill
  TColor PenColor = 0;
  std::string Shape = "stRectangle";
};

// OK and Cancel buttons: a click sets the form's modal result (mrOk, mrCancel) before OnClick.
class TBitBtn : public TControl {
 public:
  explicit TBitBtn(std::string name) : TControl(TControlKind::BitBtn, std::move(name)) {}
  TBitBtnKind ButtonKind = TBitBtnKind::bkCustom;
};

// The platform's colour chooser; Execute asks the FormHost.
class TColorDialog : public TControl {
 public:
  explicit TColorDialog(std::string name) : TControl(TControlKind::ColorDialog, std::move(name)) {}
  TColor Color = 0;
  // True when the user confirmed a colour, which is then in Color. Without a FormHost, or
  // outside a form, nothing is shown and the answer is false.
  bool Execute();

 private:
  friend class TForm;
  TForm* form_ = nullptr;
};

class FormHost;

class TForm {
 public:
  TForm();
  virtual ~TForm();
  TForm(const TForm&) = delete;
  TForm& operator=(const TForm&) = delete;

  std::string Name;
  std::string ClassName;
  std::string Caption;
  int32_t Left = 0, Top = 0, Width = 0, Height = 0;  // the window, border included
  int32_t ClientWidth = 0, ClientHeight = 0;
  TColor Color = RGB(240, 240, 240);  // the button face
  std::string BorderStyle = "bsSizeable";
  std::string Position = "poDesigned";
  std::string FontName = "Verdana";
  int32_t FontHeight = -13;
  TColor FontColor = 0;
  std::function<void()> OnActivate;

  // Binds a handler name used by the definition ("RbRain2Click") to code. Bind before loading.
  void BindHandler(const std::string& name, std::function<void()> handler);
  // Builds the controls from a definition text / from the library's text resource of that name.
  // Raises EFormDefinitionError (with the line) for a faulty definition and EResNotFound for a
  // missing resource. A form whose definition failed to load is only fit to be discarded.
  void LoadDefinition(const std::string& text);
  void LoadFromResource(const std::string& resource_name);

  // Controls by name; raises std::out_of_range for an unknown name or a control of another kind.
  TControl& Control(const std::string& name);
  // nullptr for an unknown name.
  TControl* FindControl(const std::string& name) const;
  template <class T>
  T& Find(const std::string& name);
  // All controls in definition order (parents before their children).
  const std::vector<std::unique_ptr<TControl>>& Controls() const { return controls_; }

  TModalResult ModalResult = TModalResult::mrNone;

  // Shows the form modally through the current FormHost and answers its modal result.
  TModalResult ShowModal();
  // Fires OnActivate.
  void Activate();
  // Shows a one-line message with an OK button through the FormHost; the form is then active
  // again, so OnActivate fires.
  void MessageBox(const std::string& text);
  // Frees the form once the events already queued for it have been handled (see
  // ProcessReleasedForms).
  static void Release(std::unique_ptr<TForm> form);

  // ---- input, as a FormHost delivers it; each refuses what a person could not do ----
  // Radio button: checks it, then OnClick. Check box: toggles it, then OnClick. Button: sets the
  // modal result of its kind, then OnClick. Shape: OnMouseDown. Label, panel: OnClick if any.
  // Like a mouse, every click runs the control's OnMouseDown first (if any). A colour dialog is
  // not on the form and refuses a click.
  void Click(const std::string& control);
  void TypeText(const std::string& control, const std::string& text);  // edit box; OnChange
  void SelectItem(const std::string& control, int32_t index);          // drop-down list; OnChange
  void MoveTrackBar(const std::string& control, int32_t position);     // clamped; OnChange
  // Presses the OK or Cancel button of the form (the first button of that kind); a form without
  // one refuses.
  void PressOk();
  void PressCancel();
  // Closing the window by other means: the modal result becomes mrCancel.
  void Close();

 private:
  friend class TRadioButton;
  friend class TFormLoader;
  void RegisterControl(std::unique_ptr<TControl> control);
  TControl& Usable(const std::string& name);

  std::vector<std::unique_ptr<TControl>> controls_;
  std::map<std::string, TControl*> by_name_;
  std::map<std::string, std::function<void()>> handlers_;
};

// Shows forms. The host of the plug-in supplies one; tests use TScriptedFormHost.
class FormHost {
 public:
  virtual ~FormHost() = default;
  // Runs the form modally: activates it, delivers input until the modal result is not mrNone,
  // and answers that result.
  virtual TModalResult RunModal(TForm& form) = 0;
  // Shows a message box with one line of text and an OK button, and returns once it is closed.
  virtual void ShowMessage(TForm& form, const std::string& text) = 0;
  // The colour chooser, starting at `color`; true with the chosen colour when confirmed.
  virtual bool ChooseColor(TForm& form, TColor& color) = 0;
};

// The FormHost that ShowModal uses; nullptr (the default) makes ShowModal answer mrCancel
// without showing anything.
void SetCurrentFormHost(FormHost* host);
FormHost* CurrentFormHost();

// Frees the forms passed to TForm::Release.
void ProcessReleasedForms();

template <class T>
T& TForm::Find(const std::string& name) {
  T* control = dynamic_cast<T*>(&Control(name));
  if (!control) throw std::out_of_range("Control " + name + " is not of the expected kind");
  return *control;
}

}  // namespace forms
