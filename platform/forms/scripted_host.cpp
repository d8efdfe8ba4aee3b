/*
 * Turns script text into calls on a TForm, either at once through ApplyScriptedAction or queued by
 * TScriptedFormHost and replayed while RunModal holds a form open. Both routes hand control values
 * to ApplyControlValue, which looks up the control and picks the form call from its kind. Colour
 * answers travel separately: ApplyControlValue puts them into a TScriptedColors, and the host's
 * ChooseColor takes them from there when a click opens a chooser. The script position belongs to
 * the host, not to a run, so a later form goes on where the last one stopped.
 */
#include "platform/forms/scripted_host.h"

#include <cctype>
#include <charconv>
#include <stdexcept>

namespace forms {

namespace {

// The cast to unsigned char is needed because std::tolower is undefined for negative values, which
// a plain char can hold for bytes above 127.
std::string Lower(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

std::string Trimmed(const std::string& text) {
  const size_t first = text.find_first_not_of(" \t\r\n");
  if (first == std::string::npos) return {};
  const size_t last = text.find_last_not_of(" \t\r\n");
  return text.substr(first, last - first + 1);
}

// True for "true"/"1", false for "false"/"0"; anything else is a faulty script.
bool ParseFlag(const std::string& control, const std::string& value) {
  const std::string word = Lower(Trimmed(value));
  if (word == "true" || word == "1") return true;
  if (word == "false" || word == "0") return false;
  throw std::invalid_argument("Expected true or false for " + control + ", not '" + value + "'");
}

// Succeeds only when the whole trimmed text is a number in int32_t range: "12px" stops at the 'p'
// and fails, as does "+5", since from_chars takes no plus sign. On failure `value` may already
// have been written, so callers must check the result first.
bool ParseInt(const std::string& text, int32_t& value) {
  const std::string trimmed = Trimmed(text);
  const char* end = trimmed.data() + trimmed.size();
  const auto [ptr, error] = std::from_chars(trimmed.data(), end, value);
  return !trimmed.empty() && error == std::errc() && ptr == end;
}

// "#RRGGBB" as a colour value (red in the low byte).
TColor ParseColor(const std::string& control, const std::string& value) {
  const std::string text = Trimmed(value);
  uint32_t rgb = 0;
  const char* end = text.data() + text.size();
  // Checking the end pointer alone is enough: six hex digits cannot overflow 32 bits, and a bad
  // digit stops the parse before `end`.
  const bool ok = text.size() == 7 && text[0] == '#' &&
                  std::from_chars(text.data() + 1, end, rgb, 16).ptr == end;
  if (!ok) throw std::invalid_argument("Expected #RRGGBB for " + control + ", not '" + value + "'");
  // "#FF8000" parses to 0xFF8000 and splits into red 0xFF, green 0x80 and blue 0, which RGB packs
  // as 0x0080FF.
  return RGB((rgb >> 16) & 0xFF, (rgb >> 8) & 0xFF, rgb & 0xFF);
}

// The item whose caption matches in any case, else the item of that number.
int32_t ItemOf(const TComboBox& combo, const std::string& value) {
  // Captions win over numbers: with an item captioned "2" at index 0, the value "2" selects index
  // 0. Among equal captions the first is taken. The caption comparison does not trim the value,
  // while the number fallback does.
  const std::string wanted = Lower(value);
  for (size_t i = 0; i < combo.Items.size(); ++i) {
    if (Lower(combo.Items[i]) == wanted) return static_cast<int32_t>(i);
  }
  int32_t index = 0;
  if (ParseInt(value, index)) return index;  // SelectItem refuses one out of range
  throw EFormInputRefused("Cannot select '" + value + "' in " + combo.Name + ": no such item");
}

}  // namespace

// Answers leave in the order they were queued; `color` stays untouched when there is none.
bool TScriptedColors::Take(TColor& color) {
  if (Pending.empty()) return false;
  color = Pending.front();
  Pending.erase(Pending.begin());
  return true;
}

void ApplyScriptedAction(TForm& form, const std::string& action, TScriptedColors& colors) {
  const std::string word = Lower(Trimmed(action));
  if (word == "ok") return form.PressOk();
  if (word == "cancel") return form.PressCancel();
  if (word == "close") return form.Close();
  const size_t equals = action.find('=');
  // The split is at the first '=', so "Edit1=a=b" gives the value "a=b". Without an '=' the
  // substring is the whole text, and the check below then rejects it.
  const std::string name = Trimmed(action.substr(0, equals));
  if (equals == std::string::npos || name.empty()) {
    throw std::invalid_argument("Cannot read the dialog action '" + action +
                                "': expected Control=value, ok, cancel or close");
  }
  ApplyControlValue(form, name, action.substr(equals + 1), colors);
}

// Checks only the shape of the action. An unknown control or an unreadable value surfaces later,
// when RunModal performs it.
void TScriptedFormHost::AddText(const std::string& action) {
  const std::string word = Lower(Trimmed(action));
  if (word == "ok") return Ok();
  if (word == "cancel") return Cancel();
  if (word == "close") return Close();
  const size_t equals = action.find('=');
  const std::string control = Trimmed(action.substr(0, equals));
  if (equals == std::string::npos || control.empty()) {
    throw std::invalid_argument("Cannot read the dialog action '" + action +
                                "': expected Control=value, ok, cancel or close");
  }
  Set(control, action.substr(equals + 1));
}

TModalResult TScriptedFormHost::RunModal(TForm& form) {
  ++activations_;
  form.Activate();
  while (form.ModalResult == TModalResult::mrNone && next_ < script_.size()) {
    // The copy and the early increment matter if an action leads back into this host: a nested
    // RunModal starts with the following action, and adding to the script cannot invalidate the
    // action being performed.
    const Action action = script_[next_++];
    Perform(form, action);
  }
  if (form.ModalResult == TModalResult::mrNone) form.Close();  // the script ran out
  return form.ModalResult;
}

void TScriptedFormHost::Perform(TForm& form, const Action& action) {
  switch (action.kind) {
    case Action::Set:
      return ApplyControlValue(form, action.control, action.value, colors_);
    case Action::Click:
      return form.Click(action.control);
    case Action::Ok:
      return form.PressOk();
    case Action::Cancel:
      return form.PressCancel();
    case Action::Close:
      return form.Close();
  }
}

void ApplyControlValue(TForm& form, const std::string& name, const std::string& value,
                       TScriptedColors& colors) {
  // The kind found here decides how the value is read, and it is what makes the static casts below
  // valid.
  TControl& control = form.Control(name);
  switch (control.Kind) {
    case TControlKind::RadioButton:
      if (!ParseFlag(name, value)) {
        throw EFormInputRefused("Cannot clear " + name + ": choose another radio button instead");
      }
      return form.Click(name);
    case TControlKind::CheckBox:
      // A click toggles the box, so it is sent only when the wanted state differs from the present
      // one.
      if (ParseFlag(name, value) != static_cast<TCheckBox&>(control).Checked) form.Click(name);
      return;
    case TControlKind::Edit:
      return form.TypeText(name, value);
    case TControlKind::ComboBox:
      return form.SelectItem(name, ItemOf(static_cast<TComboBox&>(control), value));
    case TControlKind::TrackBar: {
      int32_t position = 0;
      if (!ParseInt(value, position)) {
        throw std::invalid_argument("Expected a number for " + name + ", not '" + value + "'");
      }
      return form.MoveTrackBar(name, position);
    }
    case TControlKind::Shape: {
      // The chooser this click opens answers the value (an empty value cancels it); colours
      // queued for the colour dialog wait for a later one.
      std::vector<TColor> answer;
      if (!Trimmed(value).empty()) answer.push_back(ParseColor(name, value));
      // After the swap Pending holds just this shape's answer, or nothing, and `answer` keeps the
      // earlier queue. ParseColor has run by then, so a bad colour throws with `colors` unchanged.
      answer.swap(colors.Pending);
      const bool only_scripted = colors.OnlyScripted;
      colors.OnlyScripted = true;
      // Must run on both the normal and the throwing path, or the queued colours would be lost. An
      // answer that no chooser took ends up in the local vector and is dropped with it.
      auto restore = [&] {
        colors.OnlyScripted = only_scripted;
        colors.Pending.swap(answer);
      };
      try {
        form.Click(name);
      } catch (...) {
        restore();
        throw;
      }
      restore();
      return;
    }
    case TControlKind::ColorDialog:
      colors.Pending.push_back(ParseColor(name, value));  // for the next chooser opened
      return;
    case TControlKind::Label:
    case TControlKind::Panel:
    case TControlKind::BitBtn:
      // The value must be a readable flag even here; false is accepted and does nothing.
      if (ParseFlag(name, value)) form.Click(name);
      return;
  }
}

void TScriptedFormHost::ShowMessage(TForm&, const std::string& text) {
  messages_.push_back(text);
  ++activations_;  // the form becomes active again once the box is closed
}

bool TScriptedFormHost::ChooseColor(TForm&, TColor& color) {
  return colors_.Take(color);  // nothing scripted: the user cancels
}

}  // namespace forms
