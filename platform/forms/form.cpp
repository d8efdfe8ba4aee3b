// The run-time behaviour of forms and controls: groups, clamping, input, the modal run,
// activation, message boxes and deferred release.
#include "platform/forms/form.h"

#include <algorithm>
#include <utility>

namespace forms {

namespace {

// Not owned. While it is null, modal runs return mrCancel, and messages and colour choices do
// nothing.
FormHost* g_current_host = nullptr;

// Forms handed to TForm::Release, freed by ProcessReleasedForms.
std::vector<std::unique_ptr<TForm>>& ReleasedForms() {
  static std::vector<std::unique_ptr<TForm>> forms;
  return forms;
}

void Fire(const std::function<void()>& handler) {
  // Calling an empty std::function would throw, so unassigned events are skipped here.
  if (handler) handler();
}

}  // namespace

// ---- controls ----

std::string TControl::InputRefusal() const {
  // Gives the reason for refusing input, or an empty string when the control is usable. Its own
  // state comes first, then its parents from the nearest outwards, so the message names the
  // closest obstacle.
  if (!Visible) return Name + " is hidden";
  if (!Enabled) return Name + " is disabled";
  for (const TControl* p = Parent; p; p = p->Parent) {
    if (!p->Visible) return Name + " is inside " + p->Name + ", which is hidden";
    if (!p->Enabled) return Name + " is inside " + p->Name + ", which is disabled";
  }
  return {};
}

bool TControl::CanReceiveInput() const {
  return InputRefusal().empty();
}

void TRadioButton::SetChecked(bool checked) {
  // Only checking affects the others; unchecking a button may leave its group with none checked.
  // Before RegisterControl sets form_, just the button's own flag changes.
  if (checked && form_) {
    for (const auto& control : form_->Controls()) {
      if (control.get() == this || control->Kind != TControlKind::RadioButton) continue;
      // Radio buttons that share a Parent form one group.
      if (control->Parent != Parent) continue;
      // Sets the flag directly, so clearing the siblings neither recurses nor fires events.
      static_cast<TRadioButton*>(control.get())->checked_ = false;
    }
  }
  checked_ = checked;
}

void TComboBox::SetItemIndex(int32_t index) {
  const bool inside = index >= 0 && size_t(index) < Items.size();
  // An index outside the list means no selection: with 3 items, 0 to 2 are kept and 3 becomes -1.
  item_index_ = inside ? index : -1;
}

void TTrackBar::SetPosition(int32_t position) {
  // A range whose Max lies below Min holds only Min.
  const int32_t clamped = std::max(Min, std::min(position, std::max(Min, Max)));
  // Compared after clamping, so moving from 10 to 15 when Max is 10 fires nothing. The new
  // position is stored before OnChange, so a handler reads the current value.
  if (clamped == position_) return;
  position_ = clamped;
  Fire(OnChange);
}

bool TColorDialog::Execute() {
  FormHost* host = CurrentFormHost();
  if (!host || !form_) return false;
  // The host works on a copy, so Color keeps its old value when the choice is refused.
  TColor chosen = Color;
  if (!host->ChooseColor(*form_, chosen)) return false;
  Color = chosen;
  return true;
}

// ---- the form ----

TForm::TForm() = default;
TForm::~TForm() = default;

void TForm::BindHandler(const std::string& name, std::function<void()> handler) {
  handlers_[name] = std::move(handler);
}

TControl* TForm::FindControl(const std::string& name) const {
  const auto it = by_name_.find(name);
  return it == by_name_.end() ? nullptr : it->second;
}

TControl& TForm::Control(const std::string& name) {
  TControl* control = FindControl(name);
  if (!control) throw std::out_of_range("Form " + Name + " has no control named " + name);
  return *control;
}

void TForm::RegisterControl(std::unique_ptr<TControl> control) {
  // Checked before anything is stored, so a duplicate leaves the form unchanged.
  if (FindControl(control->Name)) {
    throw EFormDefinitionError("Form " + Name + " already has a control named " + control->Name);
  }
  if (control->Kind == TControlKind::RadioButton) {
    // Radio buttons need the form to find their group, and colour dialogs need it to pass to the
    // host.
    static_cast<TRadioButton*>(control.get())->form_ = this;
  } else if (control->Kind == TControlKind::ColorDialog) {
    static_cast<TColorDialog*>(control.get())->form_ = this;
  }
  // Must precede the move, which empties `control`. The map's plain pointer stays valid because
  // moving a unique_ptr does not move the control.
  by_name_[control->Name] = control.get();
  controls_.push_back(std::move(control));
}

TModalResult TForm::ShowModal() {
  // Clears the result left by an earlier run.
  ModalResult = TModalResult::mrNone;
  FormHost* host = CurrentFormHost();
  if (!host) {
    ModalResult = TModalResult::mrCancel;
    return ModalResult;
  }
  return host->RunModal(*this);
}

void TForm::Activate() {
  Fire(OnActivate);
}

void TForm::MessageBox(const std::string& text) {
  FormHost* host = CurrentFormHost();
  if (!host) return;  // nothing was shown, so the form never lost the focus
  host->ShowMessage(*this, text);
  Activate();
}

void TForm::Release(std::unique_ptr<TForm> form) {
  // The form lives on until ProcessReleasedForms runs, so it can be released while one of its own
  // handlers is still executing.
  if (form) ReleasedForms().push_back(std::move(form));
}

// ---- input ----

TControl& TForm::Usable(const std::string& name) {
  // An unknown name raises std::out_of_range here, while a control that exists but cannot be used
  // raises EFormInputRefused.
  TControl& control = Control(name);
  if (control.Kind == TControlKind::ColorDialog) {
    throw EFormInputRefused("Cannot use " + name + ": the colour dialog is not on the form");
  }
  const std::string refusal = control.InputRefusal();
  if (!refusal.empty()) throw EFormInputRefused(refusal);
  return control;
}

namespace {

template <class T>
T& OfKind(TControl& control, TControlKind kind, const char* what) {
  // This check is what makes the static_cast below valid.
  if (control.Kind != kind) {
    throw EFormInputRefused("Cannot use " + control.Name + " as " + what);
  }
  return static_cast<T&>(control);
}

TModalResult ResultOf(TBitBtnKind kind) {
  switch (kind) {
    case TBitBtnKind::bkOK:
      return TModalResult::mrOk;
    case TBitBtnKind::bkCancel:
      return TModalResult::mrCancel;
    case TBitBtnKind::bkCustom:
      break;
  }
  return TModalResult::mrNone;
}

}  // namespace

void TForm::Click(const std::string& name) {
  TControl& control = Usable(name);
  // OnMouseDown runs before the state changes and OnClick after it, so for a check box the first
  // sees the old Checked and the second the new one.
  Fire(control.OnMouseDown);
  switch (control.Kind) {
    case TControlKind::RadioButton:
      static_cast<TRadioButton&>(control).SetChecked(true);
      break;
    case TControlKind::CheckBox: {
      auto& box = static_cast<TCheckBox&>(control);
      box.Checked = !box.Checked;
      break;
    }
    case TControlKind::BitBtn: {
      const TModalResult result = ResultOf(static_cast<TBitBtn&>(control).ButtonKind);
      // A custom button gives mrNone and leaves ModalResult alone. The result is set before
      // OnClick, so a handler can still replace it.
      if (result != TModalResult::mrNone) ModalResult = result;
      break;
    }
    default:
      break;
  }
  Fire(control.OnClick);
}

void TForm::TypeText(const std::string& name, const std::string& text) {
  auto& edit = OfKind<TEdit>(Usable(name), TControlKind::Edit, "an edit box");
  edit.Text = text;
  // Fires even if the text is the same as before, unlike a track bar.
  Fire(edit.OnChange);
}

void TForm::SelectItem(const std::string& name, int32_t index) {
  auto& combo = OfKind<TComboBox>(Usable(name), TControlKind::ComboBox, "a drop-down list");
  // Refused here because SetItemIndex would quietly turn a bad index into -1.
  if (index < 0 || size_t(index) >= combo.Items.size()) {
    throw EFormInputRefused("Cannot select item " + std::to_string(index) + " of " + name +
                            ": it has " + std::to_string(combo.Items.size()) + " items");
  }
  combo.SetItemIndex(index);
  // SetItemIndex fires no event itself, so user input has to do it.
  Fire(combo.OnChange);
}

void TForm::MoveTrackBar(const std::string& name, int32_t position) {
  // A position out of range is clamped rather than refused, and SetPosition fires OnChange itself.
  OfKind<TTrackBar>(Usable(name), TControlKind::TrackBar, "a track bar").SetPosition(position);
}

namespace {

const TControl* ButtonOfKind(const std::vector<std::unique_ptr<TControl>>& controls,
                             TBitBtnKind kind) {
  // If several buttons match, the one registered first wins.
  for (const auto& control : controls) {
    if (control->Kind == TControlKind::BitBtn &&
        static_cast<const TBitBtn&>(*control).ButtonKind == kind) {
      return control.get();
    }
  }
  return nullptr;
}

}  // namespace

void TForm::PressOk() {
  const TControl* button = ButtonOfKind(controls_, TBitBtnKind::bkOK);
  if (!button) throw EFormInputRefused("Form " + Name + " has no OK button");
  // Going through Click means a hidden or disabled button is refused and the button's handlers
  // run.
  Click(button->Name);
}

void TForm::PressCancel() {
  const TControl* button = ButtonOfKind(controls_, TBitBtnKind::bkCancel);
  if (!button) throw EFormInputRefused("Form " + Name + " has no Cancel button");
  Click(button->Name);
}

void TForm::Close() {
  // Gives the same result as a Cancel button but needs none, and runs no handlers.
  ModalResult = TModalResult::mrCancel;
}

// ---- process-wide state ----

void SetCurrentFormHost(FormHost* host) {
  g_current_host = host;
}
FormHost* CurrentFormHost() {
  return g_current_host;
}

void ProcessReleasedForms() {
  // Freeing a form may release others; keep going until none is left.
  auto& released = ReleasedForms();
  while (!released.empty()) {
    std::vector<std::unique_ptr<TForm>> batch;
    // Swapping first means the forms die at the end of this pass in `batch`, while any form
    // released by their destructors goes into the now empty `released` for the next pass.
    batch.swap(released);
  }
}

}  // namespace forms
