/*
 * Drives forms the way a user would and checks what they accept, report and answer. Input arrives
 * either by direct calls such as Click and TypeText, or from a script queued in the host, which
 * ShowModal plays back until the form closes or the script runs out. Actions therefore have to be
 * queued before ShowModal. Forms find the host through SetCurrentFormHost, and clearing it there
 * is how a form without a host is tested. The last test covers the deferred destruction of
 * released forms.
 */
#include "platform/forms/form.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "platform/forms/scripted_host.h"
#include "tests/forms/test_form.h"

namespace {

using forms::EFormInputRefused;
using forms::TModalResult;
using forms::TScriptedFormHost;
using forms_test::TTestForm;

// The host is a member, and SetCurrentFormHost is given its address, so TearDown has to clear it
// before the fixture is destroyed. GoogleTest builds a new fixture for each test, so no script or
// form state carries over.
class FormTest : public ::testing::Test {
 protected:
  void SetUp() override { forms::SetCurrentFormHost(&host); }
  void TearDown() override { forms::SetCurrentFormHost(nullptr); }

  TScriptedFormHost host;
  TTestForm form;
};

TEST_F(FormTest, RadioButtonsFormOneGroupPerParent) {
  form.Click("RbB");
  EXPECT_FALSE(form.Radio("RbA").Checked());
  EXPECT_TRUE(form.Radio("RbB").Checked());
  EXPECT_TRUE(form.Radio("RbInner").Checked()) << "a radio button in a panel is its own group";

  // A hidden radio button can still be checked by code, and then it alone is checked.
  form.Radio("RbHidden").SetChecked(true);
  EXPECT_TRUE(form.Radio("RbHidden").Checked());
  EXPECT_FALSE(form.Radio("RbA").Checked());
  EXPECT_FALSE(form.Radio("RbB").Checked());

  // Clearing by code leaves the others alone.
  form.Radio("RbHidden").SetChecked(false);
  EXPECT_FALSE(form.Radio("RbB").Checked());
}

TEST_F(FormTest, DisabledOrHiddenControlsRefuseEveryInputWithTheReason) {
  form.Activate();
  form.Click("RbB");  // disables Panel1 through the shared click handler
  ASSERT_FALSE(form.Control("Panel1").Enabled);
  ASSERT_TRUE(form.Control("EdName").Enabled) << "the child itself stays enabled";

  struct Case {
    const char* what;
    std::function<void()> input;
    const char* reason;
  };
  const Case cases[] = {
      {"type", [&] { form.TypeText("EdName", "drop"); },
       "EdName is inside Panel1, which is disabled"},
      {"select", [&] { form.SelectItem("CbDir", 1); }, "CbDir is inside Panel1, which is disabled"},
      {"move", [&] { form.MoveTrackBar("TbSize", 5); },
       "TbSize is inside Panel1, which is disabled"},
      {"click", [&] { form.Click("RbInner"); }, "RbInner is inside Panel1, which is disabled"},
      {"hidden", [&] { form.Click("RbHidden"); }, "RbHidden is hidden"},
  };
  for (const Case& c : cases) {
    try {
      c.input();
      ADD_FAILURE() << c.what << " was accepted";
    } catch (const EFormInputRefused& e) {
      EXPECT_STREQ(e.what(), c.reason);
    }
  }
  EXPECT_EQ(form.EdName().Text, "");
  EXPECT_EQ(form.Find<forms::TComboBox>("CbDir").ItemIndex(), -1);
  EXPECT_EQ(form.TbSize().Position(), 100);
  EXPECT_FALSE(form.Radio("RbHidden").Checked());

  form.Control("BtOk").Enabled = false;
  EXPECT_THROW(form.PressOk(), EFormInputRefused);
  EXPECT_EQ(form.ModalResult, TModalResult::mrNone);

  form.Control("Panel1").Visible = false;
  // Enabling the panel again leaves invisibility as the sole reason, so the expected text does not
  // depend on which of the two is checked first.
  form.Control("Panel1").Enabled = true;
  EXPECT_FALSE(form.Control("TbSize").CanReceiveInput());
  EXPECT_EQ(form.Control("TbSize").InputRefusal(), "TbSize is inside Panel1, which is hidden");
}

TEST_F(FormTest, InputOfTheWrongKindIsRefused) {
  EXPECT_THROW(form.TypeText("CbDir", "x"), EFormInputRefused);
  EXPECT_THROW(form.SelectItem("EdName", 0), EFormInputRefused);
  EXPECT_THROW(form.MoveTrackBar("CkCustom", 1), EFormInputRefused);
  EXPECT_THROW(form.Click("ColorDialog1"), EFormInputRefused);
  // The two exceptions differ in meaning: EFormInputRefused is for a control that exists but does
  // not take this input, std::out_of_range for an unknown name or a Find with the wrong type.
  EXPECT_THROW(form.Click("NoSuchControl"), std::out_of_range);
  EXPECT_THROW(form.Find<forms::TEdit>("CbDir"), std::out_of_range);

  forms::TForm bare;
  EXPECT_THROW(bare.PressOk(), EFormInputRefused);
  EXPECT_THROW(bare.PressCancel(), EFormInputRefused);
}

TEST_F(FormTest, OkSetsTheResultBeforeItsHandlerWhichMayKeepTheDialogOpen) {
  // The first Ok records mrOk, then the handler finds the empty name, shows its message and keeps
  // the dialog open, so ShowModal goes on with the script: it types the name and presses Ok again.
  // That gives two recorded results but one message.
  host.Ok();  // refused: empty name while the name is needed
  host.Set("EdName", "drop");
  host.Ok();
  EXPECT_EQ(form.ShowModal(), TModalResult::mrOk);
  ASSERT_EQ(form.result_in_ok_click.size(), 2u);
  EXPECT_EQ(form.result_in_ok_click[0], TModalResult::mrOk);
  EXPECT_EQ(form.result_in_ok_click[1], TModalResult::mrOk);
  EXPECT_EQ(host.Messages(), std::vector<std::string>{forms_test::kNameMessage});
  EXPECT_EQ(form.MemberName, "drop");
}

TEST_F(FormTest, ActivationOnShowAndAgainAfterEachMessageBox) {
  host.Ok();  // refused twice: each message box reactivates the form when it closes
  host.Ok();
  host.Set("EdName", "drop");
  host.Ok();
  EXPECT_EQ(form.ShowModal(), TModalResult::mrOk);
  EXPECT_EQ(form.activations, 3);
  EXPECT_EQ(host.Activations(), 3);
  EXPECT_EQ(host.Messages().size(), 2u);
}

TEST_F(FormTest, TheColourChooserDoesNotReactivateSoTheChosenColourStays) {
  form.StartColor = RGB(1, 2, 3);
  // Scripted colours are written red first: FF, 80, 00 is RGB(255, 128, 0). Form definitions put
  // blue first.
  host.Set("SColor", "#FF8000");
  host.Cancel();
  form.ShowModal();
  EXPECT_EQ(form.activations, 1);
  // A reactivation would have reloaded the shape from StartColor.
  EXPECT_EQ(form.SColor().BrushColor, RGB(255, 128, 0));
  EXPECT_EQ(form.Find<forms::TColorDialog>("ColorDialog1").Color, RGB(255, 128, 0));

  TTestForm other;
  other.StartColor = RGB(1, 2, 3);
  host.Set("SColor", "");  // the chooser is opened and cancelled
  host.Cancel();
  other.ShowModal();
  EXPECT_EQ(other.SColor().BrushColor, RGB(1, 2, 3));
}

TEST_F(FormTest, CancelCloseAndAnExhaustedScriptAllAnswerCancel) {
  const std::function<void()> endings[] = {
      [&] { host.Cancel(); }, [&] { host.Close(); }, [] {},  // nothing left in the script
  };
  for (const auto& end : endings) {
    TTestForm f;
    f.MemberName = "kept";
    host.Set("EdName", "changed");
    end();
    EXPECT_EQ(f.ShowModal(), TModalResult::mrCancel);
    EXPECT_EQ(f.MemberName, "kept");
    EXPECT_TRUE(f.result_in_ok_click.empty());
  }
}

TEST_F(FormTest, WithoutAHostShowModalAnswersCancelAndShowsNothing) {
  forms::SetCurrentFormHost(nullptr);
  EXPECT_EQ(form.ShowModal(), TModalResult::mrCancel);
  EXPECT_EQ(form.activations, 0);
  form.MessageBox("unseen");
  EXPECT_EQ(form.activations, 0);
  EXPECT_FALSE(form.Find<forms::TColorDialog>("ColorDialog1").Execute());
}

TEST_F(FormTest, TrackBarClampsToItsRangeAndReportsOnlyChanges) {
  struct Case {
    int32_t requested, held;
  };
  // TbSize runs from 1 to 100 and starts at 100. The moves are held at 50, 1, 1, 100, 100 and 1;
  // the second 1 and the second 100 change nothing, so six moves give the four reports checked
  // below.
  const Case cases[] = {{50, 50}, {0, 1}, {-7, 1}, {150, 100}, {100, 100}, {1, 1}};
  for (const Case& c : cases) {
    form.MoveTrackBar("TbSize", c.requested);
    EXPECT_EQ(form.TbSize().Position(), c.held) << c.requested;
  }
  EXPECT_EQ(form.size_changes, (std::vector<int32_t>{50, 1, 100, 1}));

  form.size_changes.clear();
  form.TbSize().SetPosition(1000);  // by code: clamped, and OnChange fires just the same
  EXPECT_EQ(form.TbSize().Position(), 100);
  EXPECT_EQ(form.size_changes, std::vector<int32_t>{100});

  // Max below Min is accepted, and Min wins: 9 is above both limits, yet the bar ends at 5, not 2.
  // std::clamp would not do here, as its behaviour is undefined when the limits are reversed.
  forms::TTrackBar inverted("Inverted");
  inverted.Min = 5;
  inverted.Max = 2;
  inverted.SetPosition(9);
  EXPECT_EQ(inverted.Position(), 5);
}

TEST_F(FormTest, ComboSelectionAndItemIndexOutsideTheItems) {
  auto& combo = form.Find<forms::TComboBox>("CbDir");
  combo.SetItemIndex(2);
  EXPECT_EQ(combo.ItemIndex(), 2);
  // Index 3 is one past the last of three items. Set by code, it clears the selection to -1;
  // chosen through SelectItem below, it is refused and the selection stays.
  combo.SetItemIndex(3);
  EXPECT_EQ(combo.ItemIndex(), -1);
  combo.SetItemIndex(-5);
  EXPECT_EQ(combo.ItemIndex(), -1);
  form.SelectItem("CbDir", 1);
  EXPECT_EQ(combo.ItemIndex(), 1);
  EXPECT_THROW(form.SelectItem("CbDir", 3), EFormInputRefused);
  EXPECT_THROW(form.SelectItem("CbDir", -1), EFormInputRefused);
  EXPECT_EQ(combo.ItemIndex(), 1);
}

TEST_F(FormTest, CheckBoxClickTogglesThenRunsItsHandler) {
  auto& box = form.Find<forms::TCheckBox>("CkCustom");
  form.Click("CkCustom");
  EXPECT_TRUE(box.Checked);
  form.Click("CkCustom");
  EXPECT_FALSE(box.Checked);
  EXPECT_EQ(form.check_clicks, 2);
}

// Records its own destruction, and may release another form when it goes.
class TTrackedForm : public forms::TForm {
 public:
  explicit TTrackedForm(bool& destroyed, std::unique_ptr<forms::TForm> next = nullptr)
      : destroyed_(destroyed), next_(std::move(next)) {}
  // Runs inside ProcessReleasedForms, so the nested Release adds to the queue while that queue is
  // being emptied. The pass has to cope with this growth and go on until nothing is left.
  ~TTrackedForm() override {
    destroyed_ = true;
    if (next_) Release(std::move(next_));
  }

 private:
  bool& destroyed_;
  std::unique_ptr<forms::TForm> next_;
};

TEST(FormRelease, ReleasedFormsLiveUntilTheQueueIsProcessed) {
  bool first = false, second = false;
  auto inner = std::make_unique<TTrackedForm>(second);
  auto outer = std::make_unique<TTrackedForm>(first, std::move(inner));
  // Ownership moves to the queue below, but this raw pointer stays usable until
  // ProcessReleasedForms runs; after that it dangles.
  forms::TForm* still_usable = outer.get();
  forms::TForm::Release(std::move(outer));
  EXPECT_FALSE(first);
  still_usable->Caption = "still here";  // AddressSanitizer would catch an early free
  forms::ProcessReleasedForms();
  EXPECT_TRUE(first);
  EXPECT_TRUE(second) << "a form released while another is freed goes in the same pass";
  forms::TForm::Release(nullptr);
  forms::ProcessReleasedForms();
}

}  // namespace
