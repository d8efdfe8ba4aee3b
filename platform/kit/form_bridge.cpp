/*
 * Presents a form to the host as a C-style object with a table of functions, and carries the
 * form's own requests (run modally, show a message, choose a colour) out to the host. For each
 * such request THostFormHost wraps the form in a short-lived TFormObject, and the host calls back
 * through its table while the request runs. Calls that act on the form pass through Guarded, which
 * turns exceptions into result codes and keeps the message in the object's Error. Calls that only
 * read lend pointers to strings the form owns.
 */
#include "platform/kit/form_bridge.h"

#include <stdexcept>

#include "platform/kit/boundary.h"

namespace kit {
namespace {

using forms::TControl;
using forms::TControlKind;
using forms::TForm;

// Kinds cross to the host as plain integer casts, so the two enumerations must agree number by
// number. Reordering one of them stops the build here instead of mislabelling controls.
static_assert(int(TControlKind::Label) == MERVO_CONTROL_LABEL &&
              int(TControlKind::RadioButton) == MERVO_CONTROL_RADIO_BUTTON &&
              int(TControlKind::Panel) == MERVO_CONTROL_PANEL &&
              int(TControlKind::Shape) == MERVO_CONTROL_SHAPE &&
              int(TControlKind::Edit) == MERVO_CONTROL_EDIT &&
              int(TControlKind::ComboBox) == MERVO_CONTROL_COMBO_BOX &&
              int(TControlKind::CheckBox) == MERVO_CONTROL_CHECK_BOX &&
              int(TControlKind::TrackBar) == MERVO_CONTROL_TRACK_BAR &&
              int(TControlKind::BitBtn) == MERVO_CONTROL_BUTTON &&
              int(TControlKind::ColorDialog) == MERVO_CONTROL_COLOR_DIALOG);
static_assert(int(forms::TModalResult::mrOk) == MERVO_MODAL_OK &&
              int(forms::TModalResult::mrCancel) == MERVO_MODAL_CANCEL);

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  // Blank text has no first character to keep; without this return, substr would be given npos as
  // its start and throw. Otherwise both ends are cut: "  Mode " has its first letter at 2 and last
  // at 5, so 4 characters remain.
  if (first == std::string::npos) return {};
  return text.substr(first, text.find_last_not_of(" \t\r\n") - first + 1);
}

// ---- the form table ---------------------------------------------------------------------

TFormObject& Self(MervoForm* form) {
  // The downcast holds only because the host is handed nothing but TFormObject instances under
  // their MervoForm base.
  return *static_cast<TFormObject*>(form);
}

// Finds a control's position in the form's list, the number by which the host knows it. A pointer
// that matches no entry gives -1, which GetControl passes on as "no parent".
int32_t IndexOf(const TForm& form, const TControl* control) {
  const auto& controls = form.Controls();
  for (size_t i = 0; i < controls.size(); ++i) {
    if (controls[i].get() == control) return int32_t(i);
  }
  return -1;
}

// An event for a named control: unknown names are told apart from refused input.
template <class Body>
MervoResult ControlEvent(MervoForm* self, const char* control, Body&& body) {
  // Checked outside Guarded, because without an object there is no Error to keep a message in.
  if (!self) return MERVO_E_INVALID_ARG;
  TFormObject& object = Self(self);
  return Guarded(object.Error, [&]() -> MervoResult {
    if (!control) return MERVO_E_INVALID_ARG;
    if (!object.Form.FindControl(control)) {
      // Guarded has already cleared Error by now and does not touch it after a normal return, so
      // this text reaches the host along with the result code.
      object.Error = std::string("The form has no control named ") + control;
      return MERVO_E_NOT_FOUND;
    }
    body(object.Form, std::string(control));
    return MERVO_S_OK;
  });
}

// The counterpart of ControlEvent for events that concern the whole form and so need no name
// lookup.
template <class Body>
MervoResult FormEvent(MervoForm* self, Body&& body) {
  if (!self) return MERVO_E_INVALID_ARG;
  TFormObject& object = Self(self);
  return Guarded(object.Error, [&]() -> MervoResult {
    body(object.Form);
    return MERVO_S_OK;
  });
}

MervoResult MERVO_CALL GetInfo(MervoForm* self, MervoFormInfo* info) {
  if (!self || !info) return MERVO_E_INVALID_ARG;
  // Reading does not go through Guarded, so the message of the last failed event stays available.
  // The strings handed out belong to the form and hold only until it changes them or goes away.
  const TForm& form = Self(self).Form;
  info->name = form.Name.c_str();
  info->class_name = form.ClassName.c_str();
  info->caption = form.Caption.c_str();
  info->client_width = form.ClientWidth;
  info->client_height = form.ClientHeight;
  info->border_style = form.BorderStyle.c_str();
  info->position = form.Position.c_str();
  info->font_name = form.FontName.c_str();
  info->font_height = form.FontHeight;
  info->modal_result = int32_t(form.ModalResult);
  return MERVO_S_OK;
}

uint32_t MERVO_CALL ControlCount(MervoForm* self) {
  return self ? uint32_t(Self(self).Form.Controls().size()) : 0;
}

// Adds what only certain kinds of control have. Each cast trusts Kind to match the object's real
// class, so a new control class needs its own kind and its own case here. Fields a kind does not
// use keep the defaults GetControl has set.
void FillKindState(const TControl& control, MervoControlInfo& info) {
  switch (control.Kind) {
    case TControlKind::RadioButton:
      info.checked = static_cast<const forms::TRadioButton&>(control).Checked();
      break;
    case TControlKind::CheckBox:
      info.checked = static_cast<const forms::TCheckBox&>(control).Checked;
      break;
    case TControlKind::Edit:
      info.text = static_cast<const forms::TEdit&>(control).Text.c_str();
      break;
    case TControlKind::ComboBox: {
      const auto& combo = static_cast<const forms::TComboBox&>(control);
      info.item_index = combo.ItemIndex();
      info.item_count = uint32_t(combo.Items.size());
      break;
    }
    case TControlKind::TrackBar: {
      const auto& bar = static_cast<const forms::TTrackBar&>(control);
      info.position = bar.Position();
      info.min = bar.Min;
      info.max = bar.Max;
      break;
    }
    case TControlKind::BitBtn:
      info.button_kind = int32_t(static_cast<const forms::TBitBtn&>(control).ButtonKind);
      break;
    case TControlKind::Shape: {
      const auto& shape = static_cast<const forms::TShape&>(control);
      info.color = shape.BrushColor;
      info.pen_color = shape.PenColor;
      break;
    }
    case TControlKind::ColorDialog:
      info.color = static_cast<const forms::TColorDialog&>(control).Color;
      break;
    case TControlKind::Label:
    case TControlKind::Panel:
      break;
  }
}

MervoResult MERVO_CALL GetControl(MervoForm* self, uint32_t index, MervoControlInfo* info) {
  if (!self || !info) return MERVO_E_INVALID_ARG;
  const TForm& form = Self(self).Form;
  if (index >= form.Controls().size()) return MERVO_E_NOT_FOUND;
  const TControl& control = *form.Controls()[index];
  *info = MervoControlInfo{};
  info->name = control.Name.c_str();
  info->kind = int32_t(control.Kind);
  // Parents are reported by index into the same list, so the host can rebuild the nesting without
  // seeing pointers.
  info->parent = IndexOf(form, control.Parent);
  info->left = control.Left;
  info->top = control.Top;
  info->width = control.Width;
  info->height = control.Height;
  info->tab_order = control.TabOrder;
  info->caption = control.Caption.c_str();
  info->enabled = control.Enabled;
  info->visible = control.Visible;
  info->can_receive_input = control.CanReceiveInput();
  // These defaults must precede FillKindState, which overwrites them for edits and combo boxes.
  // Other kinds then show empty text instead of a null pointer, and -1 instead of an index that
  // would mean the first item.
  info->text = "";
  info->item_index = -1;
  FillKindState(control, *info);
  return MERVO_S_OK;
}

// GetControl sends button_kind as a bare integer as well, so these values are tied together in the
// same way.
static_assert(int(forms::TBitBtnKind::bkOK) == MERVO_BUTTON_OK &&
              int(forms::TBitBtnKind::bkCancel) == MERVO_BUTTON_CANCEL &&
              int(forms::TBitBtnKind::bkCustom) == MERVO_BUTTON_CUSTOM);

MervoResult MERVO_CALL GetItem(MervoForm* self, uint32_t control, uint32_t item,
                               const char** text) {
  if (!self || !text) return MERVO_E_INVALID_ARG;
  const TForm& form = Self(self).Form;
  if (control >= form.Controls().size()) return MERVO_E_NOT_FOUND;
  const TControl& c = *form.Controls()[control];
  // Only combo boxes have items here. The kind must be tested before the cast below, which would
  // otherwise read another class's memory as an item list.
  if (c.Kind != TControlKind::ComboBox) return MERVO_E_NOT_FOUND;
  const auto& items = static_cast<const forms::TComboBox&>(c).Items;
  if (item >= items.size()) return MERVO_E_NOT_FOUND;
  *text = items[item].c_str();
  return MERVO_S_OK;
}

// This and the event functions below only adapt the host's call: the form does the work, and input
// it refuses comes back as MERVO_E_REFUSED with the reason in Error.
MervoResult MERVO_CALL Activate(MervoForm* self) {
  return FormEvent(self, [](TForm& form) { form.Activate(); });
}
MervoResult MERVO_CALL Click(MervoForm* self, const char* control) {
  return ControlEvent(self, control,
                      [](TForm& form, const std::string& name) { form.Click(name); });
}
MervoResult MERVO_CALL TypeText(MervoForm* self, const char* control, const char* text) {
  if (!text) return MERVO_E_INVALID_ARG;
  return ControlEvent(self, control,
                      [&](TForm& form, const std::string& name) { form.TypeText(name, text); });
}
MervoResult MERVO_CALL SelectItem(MervoForm* self, const char* control, int32_t index) {
  return ControlEvent(self, control,
                      [&](TForm& form, const std::string& name) { form.SelectItem(name, index); });
}
MervoResult MERVO_CALL MoveTrackBar(MervoForm* self, const char* control, int32_t position) {
  return ControlEvent(self, control, [&](TForm& form, const std::string& name) {
    form.MoveTrackBar(name, position);
  });
}
MervoResult MERVO_CALL PressOk(MervoForm* self) {
  return FormEvent(self, [](TForm& form) { form.PressOk(); });
}
MervoResult MERVO_CALL PressCancel(MervoForm* self) {
  return FormEvent(self, [](TForm& form) { form.PressCancel(); });
}
MervoResult MERVO_CALL CloseForm(MervoForm* self) {
  return FormEvent(self, [](TForm& form) { form.Close(); });
}
MervoResult MERVO_CALL ApplyAction(MervoForm* self, const char* action) {
  if (!self || !action) return MERVO_E_INVALID_ARG;
  TFormObject& object = Self(self);
  return Guarded(object.Error, [&]() -> MervoResult {
    const std::string text = action;
    // The part before the first "=" is taken as a control name: " Mode = 3" yields "Mode". Without
    // "=", find gives npos and substr returns the whole text.
    const size_t equals = text.find('=');
    const std::string name = Trimmed(text.substr(0, equals));
    // An unknown control is caught here so that it answers not found, as in ControlEvent. Text
    // without "=" or with nothing before it skips the test and goes on to ApplyScriptedAction as
    // it is.
    if (equals != std::string::npos && !name.empty() && !object.Form.FindControl(name)) {
      object.Error = "The form has no control named " + name;
      return MERVO_E_NOT_FOUND;
    }
    // Receives the same Colors that ChooseColor consults before it turns to the host.
    forms::ApplyScriptedAction(object.Form, text, object.Host.Colors);
    return MERVO_S_OK;
  });
}
// The pointer leads into the object's own Error, which the next event clears or replaces, so a
// host that wants to keep the message must copy it first.
const char* MERVO_CALL ErrorText(MervoForm* self) {
  return self ? Self(self).Error.c_str() : "";
}

// Filled by position, so the order must follow the members of MervoFormVtbl. Several entries share
// a signature, such as Activate, PressOk, PressCancel and CloseForm, and swapping those would
// compile without complaint.
const MervoFormVtbl kFormVtbl = {GetInfo,     ControlCount, GetControl,  GetItem,      Activate,
                                 Click,       TypeText,     SelectItem,  MoveTrackBar, PressOk,
                                 PressCancel, CloseForm,    ApplyAction, ErrorText};

}  // namespace

// Both arguments are held by reference, so the form and its host must outlive the object.
TFormObject::TFormObject(forms::TForm& form, THostFormHost& host)
    : MervoForm{&kFormVtbl}, Form(form), Host(host) {}

forms::TModalResult THostFormHost::RunModal(TForm& form) {
  // Lives on the stack for this one call: the host may use the pointer while run_modal runs, but
  // not after it returns.
  TFormObject object(form, *this);
  host_->vtbl->run_modal(host_, &object);
  // The form's own modal result is the answer: only OK and Cancel, as the form's handlers saw
  // them, count. A host that stops before either is taken as having closed the window.
  if (form.ModalResult == forms::TModalResult::mrNone) form.Close();
  return form.ModalResult;
}

// The wrapper gives the host a handle to the form the message belongs to; handle and text are
// valid only during the call.
void THostFormHost::ShowMessage(TForm& form, const std::string& text) {
  TFormObject object(form, *this);
  host_->vtbl->show_message(host_, &object, text.c_str());
}

bool THostFormHost::ChooseColor(TForm& form, TColor& color) {
  // A scripted colour comes first and spares the host the question. With OnlyScripted set, running
  // out of them counts as a cancelled choice, so no dialog is requested.
  if (Colors.Take(color)) return true;
  if (Colors.OnlyScripted) return false;
  TFormObject object(form, *this);
  // Starts from the current colour, so the host can offer it as the initial choice. `color` itself
  // changes only once the host has confirmed.
  MervoColor chosen = color;
  if (!host_->vtbl->choose_color(host_, &object, &chosen)) return false;
  // Drops the top byte, which is 0 in colours kept as settings: 0x01FF8040 becomes 0x00FF8040.
  color = chosen & 0x00FFFFFF;
  return true;
}

}  // namespace kit
