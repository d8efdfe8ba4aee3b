// The Fire options dialog, driven through the scripted FormHost: its layout, what it shows when
// it opens, the enabling rules, the colour squares, and the refusal of "Circle" without a name.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "fire/fire_option_form.h"
#include "platform/forms/scripted_host.h"

namespace {

// Reads the whole form definition from the path in the macro. If the file cannot be opened the
// result is an empty string, not an error here, so the failure shows up later, in the form built
// from it.
std::string Definition() {
  std::ifstream in(MERVO_FIRE_FORM_FILE);
  std::stringstream text;
  text << in.rdbuf();
  return text.str();
}

// Each test gets a fresh host and a fresh form. The form is built with the fixture, before SetUp
// makes the host current, so a test scripts the host first and then calls Show, which plays the
// script. The form is declared after the host and is therefore destroyed before it.
class FireDialog : public ::testing::Test {
 protected:
  void SetUp() override { forms::SetCurrentFormHost(&host); }
  void TearDown() override {
    forms::SetCurrentFormHost(nullptr);
    forms::ProcessReleasedForms();
  }
  forms::TModalResult Show() { return form.ShowModal(); }
  // Reads the control's own flag, not that of its parent, which is why the rules test below checks
  // the controls inside a panel as well as the panel.
  bool Enabled(const char* name) { return form.Control(name).Enabled; }

  forms::TScriptedFormHost host;
  TFFireOption form{Definition()};
};

TEST_F(FireDialog, EveryControlAtItsPlace) {
  EXPECT_EQ(form.Caption, "MervoFire Options");
  EXPECT_EQ(form.ClientWidth, 456);
  EXPECT_EQ(form.ClientHeight, 341);
  EXPECT_EQ(form.BorderStyle, "bsSingle");
  EXPECT_EQ(form.Position, "poScreenCenter");
  EXPECT_EQ(form.FontName, "Verdana");
  EXPECT_EQ(form.FontHeight, -13);
  struct Place {
    const char* name;
    const char* parent;
    int left, top, width, height;
    const char* caption;
  };
  // A width or height of -1 means the size is not compared. An empty parent name stands for a
  // control without a named parent.
  const Place places[] = {
      {"Label1", "", 16, 16, -1, -1, "Kind of transition"},
      {"RbCircle", "", 40, 48, 113, 25, "Circle"},
      {"RbBurningCenter", "", 40, 77, 121, 25, "BurningCenter"},
      {"RbBurningCenter2", "", 40, 109, 137, 25, "Burning Center 2"},
      {"RbBurningPage", "", 40, 141, 121, 25, "Burning Page"},
      {"RbBurningPage2", "", 40, 173, 121, 25, "Burning page 2"},
      {"RbRealFire", "", 40, 205, 121, 25, "Real Fire"},
      {"RbRotation", "", 40, 237, 121, 25, "Rotation"},
      {"Panel1", "", 176, 32, 265, 137, ""},
      {"Lb1", "Panel1", 16, 8, -1, -1, "bitmap used by transition"},
      {"Lb2", "Panel1", 32, 32, -1, -1, "Cast member name"},
      {"EdCastMemberName", "Panel1", 55, 53, 122, 24, ""},
      {"Lb3", "Panel1", 12, 80, -1, -1, "CastLib Name (default = 1st cast lib)"},
      {"EdCastLibName", "Panel1", 55, 101, 122, 24, ""},
      {"Panel2", "", 168, 160, 273, 73, ""},
      {"Lb4", "Panel2", 16, 8, -1, -1, "Direction"},
      {"CbDir", "Panel2", 54, 29, 97, -1, ""},
      {"Panel3", "", 176, 216, 273, 73, ""},
      {"CkCustomColors", "Panel3", 16, 8, 209, 17, "use Custom flame colors"},
      {"Label3", "Panel3", 16, 40, -1, -1, "start color"},
      {"SColor", "Panel3", 94, 37, 25, 25, ""},
      {"Label4", "Panel3", 134, 41, -1, -1, "end color"},
      {"EColor", "Panel3", 208, 37, 25, 25, ""},
      {"BtOk", "", 248, 304, 75, 25, "OK"},
      {"BitBtn2", "", 344, 304, 89, 25, "Cancel"},
  };
  for (const Place& p : places) {
    const forms::TControl& c = form.Control(p.name);
    EXPECT_EQ(c.Parent ? c.Parent->Name : "", p.parent) << p.name;
    EXPECT_EQ(c.Left, p.left) << p.name;
    EXPECT_EQ(c.Top, p.top) << p.name;
    if (p.width >= 0) {
      EXPECT_EQ(c.Width, p.width) << p.name;
    }
    if (p.height >= 0) {
      EXPECT_EQ(c.Height, p.height) << p.name;
    }
    EXPECT_EQ(c.Caption, p.caption) << p.name;
  }
  // The position in this array is the expected TabOrder. It does not follow the layout:
  // RbBurningPage comes before RbBurningCenter2, although it sits below it, and RbRotation comes
  // last, after the panels.
  const char* tab_order[] = {
      "BtOk",          "BitBtn2",          "RbCircle",       "RbBurningCenter",
      "RbBurningPage", "RbBurningCenter2", "RbBurningPage2", "RbRealFire",
      "Panel1",        "Panel2",           "Panel3",         "RbRotation"};
  for (int i = 0; i < 12; ++i) EXPECT_EQ(form.Control(tab_order[i]).TabOrder, i) << tab_order[i];
  EXPECT_LT(form.Control("EdCastMemberName").TabOrder, form.Control("EdCastLibName").TabOrder);
  EXPECT_EQ(form.Find<forms::TComboBox>("CbDir").Items,
            (std::vector<std::string>{"North", "East", "South", "West"}));
  EXPECT_EQ(form.Find<forms::TComboBox>("CbDir").Style, "csDropDownList");
  EXPECT_EQ(form.Find<forms::TBitBtn>("BtOk").ButtonKind, forms::TBitBtnKind::bkOK);
  EXPECT_EQ(form.Find<forms::TBitBtn>("BitBtn2").ButtonKind, forms::TBitBtnKind::bkCancel);
  EXPECT_EQ(form.Find<forms::TShape>("SColor").BrushColor, 0u);
  EXPECT_EQ(form.Find<forms::TPanel>("Panel3").BevelOuter, "bvNone");
  EXPECT_NE(form.FindControl("ColorDialog1"), nullptr);
}

TEST_F(FireDialog, OpensOnANewAssetWithCircleAndOnlyTheBitmapPanel) {
  // The script has to be complete before Show, since ShowModal runs it and returns only when a
  // step closes the dialog.
  host.Cancel();
  EXPECT_EQ(Show(), forms::TModalResult::mrCancel);
  EXPECT_TRUE(form.Find<forms::TRadioButton>("RbCircle").Checked());
  EXPECT_EQ(form.Find<forms::TEdit>("EdCastMemberName").Text, "");
  EXPECT_EQ(form.Find<forms::TEdit>("EdCastLibName").Text, "");
  EXPECT_EQ(form.Find<forms::TComboBox>("CbDir").ItemIndex(), 0);
  EXPECT_EQ(form.Find<forms::TShape>("SColor").BrushColor, 0u);
  EXPECT_EQ(form.Find<forms::TShape>("EColor").BrushColor, 0u);
  EXPECT_FALSE(form.Find<forms::TCheckBox>("CkCustomColors").Checked);
  EXPECT_TRUE(Enabled("Panel1"));
  EXPECT_FALSE(Enabled("Panel2"));
  EXPECT_FALSE(Enabled("Panel3"));
}

TEST_F(FireDialog, OpensWithTheFieldsItCarries) {
  // The fields are set before the dialog opens, because it fills its controls from them when it is
  // activated. StartColor stays 0, so EndColor alone has to check the custom colour box.
  form.Mode = 5;
  form.CastLibName = "lib";
  form.CastMemberName = "drop";
  form.Direction = 3;
  form.EndColor = RGB(1, 2, 3);
  host.Cancel();
  Show();
  EXPECT_TRUE(form.Find<forms::TRadioButton>("RbRealFire").Checked());
  EXPECT_FALSE(form.Find<forms::TRadioButton>("RbCircle").Checked());
  EXPECT_EQ(form.Find<forms::TEdit>("EdCastLibName").Text, "lib");
  EXPECT_EQ(form.Find<forms::TEdit>("EdCastMemberName").Text, "drop");
  EXPECT_EQ(form.Find<forms::TComboBox>("CbDir").ItemIndex(), 3);
  EXPECT_EQ(form.Find<forms::TShape>("EColor").BrushColor, RGB(1, 2, 3));
  EXPECT_TRUE(form.Find<forms::TCheckBox>("CkCustomColors").Checked);  // one colour suffices
}

TEST_F(FireDialog, EachKindEnablesTheOptionsItUses) {
  struct Rule {
    const char* button;
    bool bitmap, direction, colours;
  };
  const Rule rules[] = {
      {"RbCircle", true, false, false},         {"RbBurningCenter", false, false, false},
      {"RbBurningCenter2", false, false, true}, {"RbBurningPage", false, false, true},
      {"RbBurningPage2", false, true, true},    {"RbRealFire", false, false, true},
      {"RbRotation", false, false, true},
  };
  for (const Rule& r : rules) {
    // The same form is shown again for every kind, each time with a script of its own, so no steps
    // are left over from the kind before.
    forms::TScriptedFormHost script;
    forms::SetCurrentFormHost(&script);
    script.Set("RbBurningPage2", "true");  // from a state with every panel but the first on
    // Each kind must therefore switch panels both ways. For "Circle", Panel1 goes from off to on
    // while Panel2 and Panel3 go from on to off.
    script.Set(r.button, "true");
    script.Cancel();
    form.ShowModal();
    EXPECT_EQ(Enabled("Panel1"), r.bitmap) << r.button;
    for (const char* c : {"Lb1", "Lb2", "Lb3", "EdCastMemberName", "EdCastLibName"}) {
      EXPECT_EQ(Enabled(c), r.bitmap) << r.button << " " << c;
    }
    EXPECT_EQ(Enabled("Panel2"), r.direction) << r.button;
    EXPECT_EQ(Enabled("Lb4"), r.direction) << r.button;
    EXPECT_EQ(Enabled("CbDir"), r.direction) << r.button;
    EXPECT_EQ(Enabled("Panel3"), r.colours) << r.button;
    for (const char* c : {"CkCustomColors", "Label3", "Label4"}) {
      EXPECT_EQ(Enabled(c), r.colours) << r.button << " " << c;
    }
  }
  // The last script is gone by now, so the current host must point to the fixture's host again.
  forms::SetCurrentFormHost(&host);
}

TEST_F(FireDialog, CircleWithoutANameIsRefusedAndTheControlsReload) {
  // A value other than the default, so that the check at the end can tell an untouched field from
  // one that was reset to 0 or set to 3 by "West".
  form.Direction = 1;
  host.Set("CbDir", "West");  // refused: "Circle" has the direction list disabled
  EXPECT_THROW(Show(), forms::EFormInputRefused);

  forms::TScriptedFormHost script;
  forms::SetCurrentFormHost(&script);
  // The typed library name marks the controls' state. OK is refused because the mode is "Circle"
  // and the member name is empty, so the dialog stays open and the script goes on to Cancel, which
  // gives the mrCancel expected below.
  script.Set("EdCastLibName", "typed");
  script.Ok();
  script.Cancel();
  EXPECT_EQ(form.ShowModal(), forms::TModalResult::mrCancel);
  EXPECT_EQ(script.Messages(),
            (std::vector<std::string>{"A valid bitmap Cast Member Name must be specified"}));
  EXPECT_EQ(script.Activations(), 2);  // shown, then again after the message
  // The refusal's message reactivated the dialog, which reloaded what it opened with.
  EXPECT_EQ(form.Find<forms::TEdit>("EdCastLibName").Text, "");
  // The fields are still those set before the dialog opened: neither the refused OK nor the Cancel
  // copied the typed text into them.
  EXPECT_EQ(form.CastLibName, "");
  EXPECT_EQ(form.Direction, 1);
  forms::SetCurrentFormHost(&host);
}

TEST_F(FireDialog, OtherKindsAcceptAnEmptyName) {
  // An old name is in place, so the empty result below shows that the cleared edit was copied back
  // and not ignored.
  form.CastMemberName = "old";
  host.Set("EdCastMemberName", "");
  // Has to come before the direction: the dialog opens on "Circle", where choosing from CbDir is
  // refused.
  host.Set("RbBurningPage2", "true");
  host.Set("CbDir", "East");
  host.Ok();
  EXPECT_EQ(Show(), forms::TModalResult::mrOk);
  EXPECT_TRUE(host.Messages().empty());
  EXPECT_EQ(form.Mode, 4);
  EXPECT_EQ(form.CastMemberName, "");
  EXPECT_EQ(form.Direction, 1);
}

TEST_F(FireDialog, ColoursCountOnlyWithTheBoxChecked) {
  struct Case {
    bool check;
    const char* start;
    const char* end;
    TColor want_start, want_end;
  };
  const Case cases[] = {
      {true, "#FF0000", "#0000FF", RGB(255, 0, 0), RGB(0, 0, 255)},
      {false, "#FF0000", "#0000FF", 0, 0},  // unchecked: 0 whatever the squares show
      {true, "#000000", "#000000", 0, 0},
  };
  for (const Case& c : cases) {
    // A new dialog for each case, so that the colours kept by one case do not decide whether the
    // box opens checked in the next.
    TFFireOption dialog{Definition()};
    // "Burning Page" is one of the kinds that enable the colour panel.
    dialog.Mode = 3;
    forms::TScriptedFormHost script;
    forms::SetCurrentFormHost(&script);
    // Both colours are 0 when the dialog opens, so the box starts unchecked and needs a step only
    // in the cases that want it checked.
    if (c.check) script.Set("CkCustomColors", "true");
    script.Set("SColor", c.start);
    script.Set("EColor", c.end);
    script.Ok();
    EXPECT_EQ(dialog.ShowModal(), forms::TModalResult::mrOk);
    EXPECT_EQ(dialog.StartColor, c.want_start) << c.start << c.check;
    EXPECT_EQ(dialog.EndColor, c.want_end) << c.end << c.check;
    // Opened again, the box shows whether a custom colour is kept.
    forms::TScriptedFormHost again;
    forms::SetCurrentFormHost(&again);
    again.Cancel();
    dialog.ShowModal();
    // Testing the start colour is enough, because in these cases both colours are 0 or neither is.
    // In the third case the box was checked with two black squares; that stores 0 and 0, so the
    // box opens unchecked again.
    EXPECT_EQ(dialog.Find<forms::TCheckBox>("CkCustomColors").Checked, c.want_start != 0);
  }
  forms::SetCurrentFormHost(&host);
}

TEST_F(FireDialog, ACancelledChooserKeepsTheSquaresColour) {
  form.Mode = 6;
  // Not 0, so the box opens checked and OK stores the square's colour. With the box unchecked the
  // field would become 0, and the last check could not show that the colour was kept.
  form.StartColor = RGB(9, 9, 9);
  host.Set("SColor", "");  // the chooser opened by the click is cancelled
  host.Ok();
  Show();
  EXPECT_EQ(form.Find<forms::TShape>("SColor").BrushColor, RGB(9, 9, 9));
  EXPECT_EQ(form.StartColor, RGB(9, 9, 9));
}

}  // namespace
