/*
 * Plays scripted actions into a test form and checks how the host reads and obeys them. Actions
 * queue up, as text such as EdName=x or through calls like Set and Click, and ShowModal consumes
 * them in order until one closes the form. Whatever is left waits for the next form shown. Text
 * without a usable name or word is rejected when it is added; values are judged against the
 * control only when the form runs.
 */
#include "platform/forms/scripted_host.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <string>

#include "tests/forms/test_form.h"

namespace {

using forms::EFormInputRefused;
using forms::TModalResult;
using forms::TScriptedFormHost;
using forms_test::TTestForm;

class ScriptedHostTest : public ::testing::Test {
 protected:
  void SetUp() override { forms::SetCurrentFormHost(&host); }
  void TearDown() override { forms::SetCurrentFormHost(nullptr); }

  // Runs the text actions on a fresh form and answers the modal result.
  TModalResult Run(std::initializer_list<const char*> actions) {
    for (const char* action : actions) host.AddText(action);
    return form.ShowModal();
  }

  TScriptedFormHost host;
  TTestForm form;
};

TEST_F(ScriptedHostTest, TextActionsDriveTheDialog) {
  // RbB disables Panel1, which holds EdName, CbDir and TbSize, so RbA has to be set again before
  // those three or they would be refused. Spaces and case do not matter in the word OK, while
  // spaces after = belong to the value.
  EXPECT_EQ(Run({"RbB=true", "RbA=1", "EdName= two words ", "CbDir=SOUTH", "TbSize=7",
                 "CkCustom=true", "  OK "}),
            TModalResult::mrOk);
  EXPECT_TRUE(form.Radio("RbA").Checked());
  EXPECT_EQ(form.MemberName, " two words ") << "the value is taken as written";
  EXPECT_EQ(form.Find<forms::TComboBox>("CbDir").ItemIndex(), 2);
  EXPECT_EQ(form.TbSize().Position(), 7);
  EXPECT_TRUE(form.Find<forms::TCheckBox>("CkCustom").Checked);
}

TEST_F(ScriptedHostTest, ComboItemsByCaptionInAnyCaseOrByIndex) {
  struct Case {
    const char* value;
    int32_t index;
  };
  const Case cases[] = {{"east", 1}, {"North", 0}, {"2", 2}, {"0", 0}};
  for (const Case& c : cases) {
    TScriptedFormHost h;
    h.Set("CbDir", c.value);
    h.Cancel();
    forms::SetCurrentFormHost(&h);
    TTestForm f;
    f.ShowModal();
    EXPECT_EQ(f.Find<forms::TComboBox>("CbDir").ItemIndex(), c.index) << c.value;
  }
  // There are three items, so 3 is one too far. -1 and an empty value do not clear the selection;
  // they are refused like an unknown caption.
  for (const char* refused : {"West", "3", "-1", ""}) {
    TScriptedFormHost h;
    h.Set("CbDir", refused);
    forms::SetCurrentFormHost(&h);
    TTestForm f;
    EXPECT_THROW(f.ShowModal(), EFormInputRefused) << refused;
  }
}

TEST_F(ScriptedHostTest, CheckBoxIsSetToTheWantedStateNotToggled) {
  Run({"CkCustom=true", "CkCustom=true", "CkCustom=1", "cancel"});
  EXPECT_TRUE(form.Find<forms::TCheckBox>("CkCustom").Checked);
  EXPECT_EQ(form.check_clicks, 1);

  TScriptedFormHost h;
  forms::SetCurrentFormHost(&h);
  h.AddText("CkCustom=false");
  h.AddText("CkCustom=0");
  h.Cancel();
  // The same form is shown again and still holds its check mark, so the first action clicks once
  // and the second finds nothing to change: two clicks in all across both runs.
  form.ShowModal();
  EXPECT_FALSE(form.Find<forms::TCheckBox>("CkCustom").Checked);
  EXPECT_EQ(form.check_clicks, 2);
}

TEST_F(ScriptedHostTest, OneScriptServesSuccessiveRuns) {
  host.Set("EdName", "first");
  host.Ok();
  host.Set("EdName", "second");
  host.Cancel();
  // Stops at the first Ok, leaving the last two actions for next.
  EXPECT_EQ(form.ShowModal(), TModalResult::mrOk);
  EXPECT_EQ(form.MemberName, "first");
  TTestForm next;
  EXPECT_EQ(next.ShowModal(), TModalResult::mrCancel);
  EXPECT_EQ(next.EdName().Text, "second");
  EXPECT_EQ(host.Activations(), 2);
}

TEST_F(ScriptedHostTest, ScriptsThatCannotBeReadOrObeyed) {
  for (const char* bad : {"", "nonsense", "=value", "  =x"}) {
    EXPECT_THROW(host.AddText(bad), std::invalid_argument) << "'" << bad << "'";
  }
  struct Case {
    const char* action;
    bool unreadable;  // std::invalid_argument rather than EFormInputRefused
  };
  const Case cases[] = {
      {"RbA=false", false},  // a radio button cannot be cleared by hand
      {"RbHidden=true", false}, {"CkCustom=maybe", true}, {"TbSize=big", true},
      {"SColor=red", true},     {"SColor=#12345", true},
  };
  for (const Case& c : cases) {
    TScriptedFormHost h;
    h.AddText(c.action);
    forms::SetCurrentFormHost(&h);
    TTestForm f;
    if (c.unreadable) {
      EXPECT_THROW(f.ShowModal(), std::invalid_argument) << c.action;
    } else {
      EXPECT_THROW(f.ShowModal(), EFormInputRefused) << c.action;
    }
  }
  TScriptedFormHost h;
  h.AddText("Missing=1");
  forms::SetCurrentFormHost(&h);
  EXPECT_THROW(form.ShowModal(), std::out_of_range);
}

TEST_F(ScriptedHostTest, ColoursQueuedForTheColourDialogWaitForTheNextChooser) {
  // The shape's own value answers its chooser; the queued one answers the next.
  EXPECT_EQ(Run({"ColorDialog1=#0000FF", "SColor=#00FF00", "cancel"}), TModalResult::mrCancel);
  EXPECT_EQ(form.SColor().BrushColor, RGB(0, 255, 0));
  TColor color = 0;
  // The dialog has closed by now; asking the host directly takes the colour that was queued first
  // but not used by SColor's chooser.
  EXPECT_TRUE(host.ChooseColor(form, color));
  EXPECT_EQ(color, RGB(0, 0, 255));
  EXPECT_FALSE(host.ChooseColor(form, color)) << "nothing left: cancelled";
  EXPECT_EQ(color, RGB(0, 0, 255));
}

TEST_F(ScriptedHostTest, ClickAndCloseActions) {
  host.Click("RbB");
  host.Click("CkCustom");
  host.Close();
  host.Ok();  // never reached: the form is closed
  EXPECT_EQ(form.ShowModal(), TModalResult::mrCancel);
  EXPECT_TRUE(form.Radio("RbB").Checked());
  // Clicking RbB ran its handler, which disables the panel; closing does not undo that.
  EXPECT_FALSE(form.Control("Panel1").Enabled);
  EXPECT_TRUE(form.result_in_ok_click.empty());
}

}  // namespace
