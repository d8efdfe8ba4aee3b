// A FormHost that plays a script of user actions, for tests and for the command line.
//
// Each action is what a person does in the dialog. "Control=value" sets a control the way its
// kind is set by hand: a radio button or check box is clicked when the value is true/1 (a check
// box that already has the wanted state is left alone), an edit box gets the text typed, a
// drop-down list selects the item by caption (any case) or index, a track bar moves to the
// position, a shape is clicked and the colour chooser answers the value (#RRGGBB). Then "ok"
// presses OK, "cancel" presses Cancel, "close" closes the window. A script that ends while the
// form is still open closes it (Cancel).
//
// A radio button cannot be cleared by hand, so "RbRain=false" is refused. A shape's value goes
// to the chooser its click opens (an empty value cancels that chooser); "ColorDialog1=#RRGGBB"
// queues an answer for the next chooser opened. Without a scripted colour the chooser is
// cancelled. Input that a person could not give raises EFormInputRefused from the run; a script
// that cannot be read (a flag that is not true/false/1/0, a track bar value that is no number,
// a colour that is not #RRGGBB) raises std::invalid_argument.
#pragma once

#include <string>
#include <vector>

#include "platform/forms/form.h"

namespace forms {

// The colour chooser's answers that a script gives. While a scripted shape click runs, the
// chooser it opens answers the shape's value and never asks a person.
struct TScriptedColors {
  std::vector<TColor> Pending;  // answers for the next choosers opened, in order
  bool OnlyScripted = false;    // no scripted answer: cancel instead of asking a person
  // Takes the next scripted answer; false when there is none.
  bool Take(TColor& color);
};

// One action of a script, performed on the form as a person would: "Control=value", "ok",
// "cancel" or "close" (the words in any case). Raises EFormInputRefused for input a person
// could not give and std::invalid_argument for an action or a value that cannot be read.
void ApplyScriptedAction(TForm& form, const std::string& action, TScriptedColors& colors);
// The "Control=value" part alone.
void ApplyControlValue(TForm& form, const std::string& name, const std::string& value,
                       TScriptedColors& colors);

class TScriptedFormHost : public FormHost {
 public:
  struct Action {
    enum Kind { Set, Click, Ok, Cancel, Close } kind;
    std::string control;
    std::string value;
  };

  void Add(Action action) { script_.push_back(std::move(action)); }
  void Set(const std::string& control, const std::string& value) {
    Add({Action::Set, control, value});
  }
  void Click(const std::string& control) { Add({Action::Click, control, {}}); }
  void Ok() { Add({Action::Ok, {}, {}}); }
  void Cancel() { Add({Action::Cancel, {}, {}}); }
  void Close() { Add({Action::Close, {}, {}}); }
  // Parses "Control=value", "ok", "cancel" or "close" (the words in any case); raises
  // std::invalid_argument for anything else. The value is taken as written, spaces included.
  void AddText(const std::string& action);

  TModalResult RunModal(TForm& form) override;
  void ShowMessage(TForm& form, const std::string& text) override;
  bool ChooseColor(TForm& form, TColor& color) override;

  // The messages shown, in order.
  const std::vector<std::string>& Messages() const { return messages_; }
  // How many times forms were activated.
  int Activations() const { return activations_; }

 private:
  void Perform(TForm& form, const Action& action);

  std::vector<Action> script_;
  size_t next_ = 0;
  std::vector<std::string> messages_;
  TScriptedColors colors_;
  int activations_ = 0;
};

}  // namespace forms
