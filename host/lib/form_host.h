// Showing the plug-in's dialogs without a window system: a scripted front-end that performs
// a list of actions as a person would, and a terminal front-end that prints the dialog and
// reads the actions from standard input. Either way the dialog's own rules apply: it refuses
// input a person could not give, and it may refuse OK with a message.
#pragma once

#include <iosfwd>
#include <string>
#include <vector>

#include "platform/protocol.h"

namespace host {

class FormHost : public MervoFormHost {
 public:
  FormHost();
  virtual ~FormHost() = default;

  // The messages the dialog showed, in order.
  const std::vector<std::string>& messages() const { return messages_; }
  // Input the dialog refused or a handler's error, ending the dialog; empty when none.
  const std::string& failure() const { return failure_; }
  // True when OK was pressed at least once.
  bool pressed_ok() const { return pressed_ok_; }

 protected:
  virtual int32_t RunModal(MervoForm* form) = 0;
  virtual void ShowMessage(MervoForm* form, const std::string& text);
  virtual bool ChooseColor(MervoForm* form, MervoColor& color) = 0;

  // Performs one action; false (with failure() set) when the dialog refuses it.
  bool Perform(MervoForm* form, const std::string& action);
  static int32_t ModalResult(MervoForm* form);
  // Ends a dialog that is still open: closed, as a person would close its window.
  static int32_t Close(MervoForm* form);

  std::vector<std::string> messages_;
  std::string failure_;
  bool pressed_ok_ = false;

 private:
  static const MervoFormHostVtbl kVtbl;
  static int32_t MERVO_CALL RunModalThunk(MervoFormHost* self, MervoForm* form);
  static void MERVO_CALL ShowMessageThunk(MervoFormHost* self, MervoForm* form, const char* text);
  static int32_t MERVO_CALL ChooseColorThunk(MervoFormHost* self, MervoForm* form, MervoColor* c);
};

// Performs `actions` ("Control=value", "ok", "cancel", "close") in order; a dialog still open
// after the last one is closed. Colour choosers not answered by a scripted action are
// cancelled.
class ScriptedFormHost : public FormHost {
 public:
  explicit ScriptedFormHost(std::vector<std::string> actions) : actions_(std::move(actions)) {}

 protected:
  int32_t RunModal(MervoForm* form) override;
  bool ChooseColor(MervoForm* form, MervoColor& color) override;

 private:
  std::vector<std::string> actions_;
};

// Prints the dialog to `out` and reads one action a line from `in` ("?" prints it again); the
// end of the input closes the dialog.
class TerminalFormHost : public FormHost {
 public:
  TerminalFormHost(std::istream& in, std::ostream& out) : in_(in), out_(out) {}

 protected:
  int32_t RunModal(MervoForm* form) override;
  void ShowMessage(MervoForm* form, const std::string& text) override;
  bool ChooseColor(MervoForm* form, MervoColor& color) override;

 private:
  void Print(MervoForm* form);
  std::istream& in_;
  std::ostream& out_;
};

}  // namespace host
