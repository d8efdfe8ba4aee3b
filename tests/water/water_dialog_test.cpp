// The Water options dialog, driven as a person would through the scripted FormHost.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "platform/forms/scripted_host.h"
#include "platform/kit/resources.h"
#include "water/water_asset.h"
#include "water/water_option_form.h"

namespace {

using forms::TScriptedFormHost;

// Plays scripted input into the Water options dialog and checks what comes back, in two ways. The
// fixture's tests queue their actions on the host first, then call Edit(), which runs the dialog
// through the asset's EditSettings; the result, the asset's fields and the host's messages are
// compared afterwards. The later tests build the form straight from the definition text and
// inspect its controls without a host. Both ways share this text, read once into a static string
// that stays in place for the whole run.
const std::string& Definition() {
  static const std::string text = [] {
    std::ifstream file(WATER_FORM_DEFINITION);
    std::stringstream s;
    s << file.rdbuf();
    return s.str();
  }();
  return text;
}

// EditSettings loads the dialog from the library's resources: here a table of the one file.
struct DialogTest : ::testing::Test {
  TScriptedFormHost host;
  TMervoWater asset;
  TResourceEntry entry{};

  void SetUp() override {
    // The entry points into the static string, so the bytes outlive the fixture that registers
    // them.
    entry = {"TFWATEROPTION", reinterpret_cast<const uint8_t*>(Definition().data()),
             Definition().size()};
    // An unreadable file gives an empty string rather than an exception; failing here keeps the
    // test body from running without a definition.
    ASSERT_FALSE(Definition().empty());
    SetResourceTable(&entry, 1);
    forms::SetCurrentFormHost(&host);
    asset.InitAsset();
  }
  void TearDown() override {
    // The host and the entry are members of the fixture, so both registrations are undone before
    // they are destroyed.
    forms::SetCurrentFormHost(nullptr);
    forms::ProcessReleasedForms();
    SetResourceTable(nullptr, 0);
  }
  bool Edit() { return asset.EditSettings(); }
};

// Indexed by Mode, which is not the order on screen: RbSwimmingPool is 4 and RbRain4 is 6.
const char* const kButtons[7] = {"RbCircles",      "RbRain", "RbRain2", "RbRain3",
                                 "RbSwimmingPool", "RbBlur", "RbRain4"};

TEST_F(DialogTest, KindsThatUseTheBitmapNeedACastMemberName) {
  const bool needs_name[7] = {true, true, false, false, true, true, false};
  for (int32_t mode = 0; mode < 7; ++mode) {
    // A fresh host drops the previous round's script and messages; assigning in place keeps the
    // address registered in SetUp.
    host = TScriptedFormHost();
    asset.Mode = 0;
    host.Set(kButtons[mode], "true");
    host.Ok();
    host.Cancel();  // reached only when OK was refused
    // A refused OK leaves the queued Cancel to end the dialog, so Edit() answers false and Mode
    // keeps its 0.
    EXPECT_EQ(Edit(), !needs_name[mode]) << mode;
    EXPECT_EQ(asset.Mode, needs_name[mode] ? 0 : mode) << mode;
    EXPECT_EQ(host.Messages(), needs_name[mode]
                                   ? std::vector<std::string>{kMissingCastMemberMessage}
                                   : std::vector<std::string>{})
        << mode;
  }
}

TEST_F(DialogTest, OkCopiesTheControlsBack) {
  // The kind is chosen before the direction, because CbDir takes input only while a kind that uses
  // it is selected.
  host.Set("RbSwimmingPool", "true");
  host.Set("EdCastMemberName", "ripples");
  host.Set("EdCastLibName", "Textures");
  host.Set("CbDir", "South - West");
  host.Ok();
  EXPECT_TRUE(Edit());
  EXPECT_EQ(asset.Mode, 4);
  EXPECT_EQ(asset.CastMemberName, "ripples");
  EXPECT_EQ(asset.CastLibName, "Textures");
  // "South - West" is the sixth item of CbDir, counted from 0 at "North".
  EXPECT_EQ(asset.Direction, 5);
}

TEST_F(DialogTest, CancelAndCloseLeaveTheAssetAlone) {
  for (auto finish : {&TScriptedFormHost::Cancel, &TScriptedFormHost::Close}) {
    host = TScriptedFormHost();
    // Set again in each round, so the second way of closing is tested from the same stored values.
    asset.Mode = 1;
    asset.CastMemberName = "drop";
    host.Set("EdCastMemberName", "other");
    host.Set("RbRain4", "true");
    (host.*finish)();
    EXPECT_FALSE(Edit());
    EXPECT_EQ(asset.Mode, 1);
    EXPECT_EQ(asset.CastMemberName, "drop");
  }
}

// The refusal's message box reactivates the dialog, which reloads the controls from the values
// it opened with: the choices made before OK are lost.
TEST_F(DialogTest, AfterTheRefusalTheControlsShowTheOpeningValues) {
  asset.Mode = 1;  // "Rain", no name
  asset.Direction = 2;
  host.Set("RbBlur", "true");
  host.Set("CbDir", "West");
  host.Ok();  // refused
  // Typed after the reload, so this name survives and the second OK is accepted.
  host.Set("EdCastMemberName", "drop");
  host.Ok();
  EXPECT_TRUE(Edit());
  EXPECT_EQ(host.Messages().size(), 1u);
  EXPECT_EQ(asset.Mode, 1);
  // 2 is the opening "East"; the "West" chosen before the refusal would have given 6.
  EXPECT_EQ(asset.Direction, 2);
  EXPECT_EQ(asset.CastMemberName, "drop");
}

TEST_F(DialogTest, AStoredModeOutsideTheKindsOpensOnCircles) {
  asset.Mode = 7;
  // The dialog falls back to "Circles", which needs a name; without one OK would be refused.
  asset.CastMemberName = "drop";
  host.Ok();
  EXPECT_TRUE(Edit());
  EXPECT_EQ(asset.Mode, 0);
}

TEST_F(DialogTest, TheDisabledDirectionStillGoesBack) {
  asset.Mode = 0;
  asset.CastMemberName = "drop";
  asset.Direction = 6;
  host.Set("CbDir", "North");  // disabled for "Circles": refused
  EXPECT_THROW(Edit(), forms::EFormInputRefused);
  forms::ProcessReleasedForms();
  // Starts with an empty script, so nothing queued for the run that threw is played again.
  host = TScriptedFormHost();
  host.Ok();
  EXPECT_TRUE(Edit());
  EXPECT_EQ(asset.Direction, 6);
}

TEST(WaterDialog, EnablesTheBitmapAndDirectionControlsByKind) {
  // The bitmap column matches the kinds that need a cast member name; the direction column holds
  // only for RbSwimmingPool and RbBlur.
  const struct {
    const char* button;
    bool bitmap, direction;
  } cases[] = {{"RbCircles", true, false},     {"RbRain", true, false},
               {"RbRain2", false, false},      {"RbRain3", false, false},
               {"RbSwimmingPool", true, true}, {"RbBlur", true, true},
               {"RbRain4", false, false}};
  TFWaterOption form(Definition());
  form.Activate();
  // One form goes through all the kinds, so controls must switch back on as well as off: RbRain3
  // to RbSwimmingPool enables both groups, RbBlur to RbRain4 disables both.
  for (const auto& c : cases) {
    form.Click(c.button);
    for (const char* name : {"Panel1", "Lb1", "Lb2", "Lb3", "EdCastMemberName", "EdCastLibName"}) {
      EXPECT_EQ(form.Control(name).Enabled, c.bitmap) << c.button << " " << name;
    }
    for (const char* name : {"Panel2", "Lb4", "CbDir"}) {
      EXPECT_EQ(form.Control(name).Enabled, c.direction) << c.button << " " << name;
    }
  }
}

TEST(WaterDialog, ActivationShowsTheValues) {
  TFWaterOption form(Definition());
  // The values are set before Activate(), which is the step that carries them into the controls.
  form.Mode = 5;
  form.CastMemberName = "tex";
  form.CastLibName = "Lib";
  form.Direction = 7;
  form.Activate();
  EXPECT_TRUE(form.Find<forms::TRadioButton>("RbBlur").Checked());
  // RbCircles is checked in the definition, so this shows that activation also clears the old
  // choice.
  EXPECT_FALSE(form.Find<forms::TRadioButton>("RbCircles").Checked());
  EXPECT_EQ(form.Find<forms::TEdit>("EdCastMemberName").Text, "tex");
  EXPECT_EQ(form.Find<forms::TEdit>("EdCastLibName").Text, "Lib");
  EXPECT_EQ(form.Find<forms::TComboBox>("CbDir").ItemIndex(), 7);
  EXPECT_TRUE(form.Control("CbDir").Enabled);
}

TEST(WaterDialog, TheDefinitionLaysOutTheControls) {
  // Activate() is not called, so what is checked here comes from the definition alone.
  TFWaterOption form(Definition());
  EXPECT_EQ(form.Caption, "MervoWater Options");
  EXPECT_EQ(form.ClientWidth, 450);
  EXPECT_EQ(form.ClientHeight, 285);
  EXPECT_EQ(form.BorderStyle, "bsSingle");
  EXPECT_EQ(form.Position, "poScreenCenter");
  EXPECT_EQ(form.FontName, "Verdana");
  EXPECT_EQ(form.FontHeight, -13);
  const struct {
    const char* name;
    const char* parent;                 // "" for the form
    int left, top, width, height, tab;  // tab -1: not a tab stop
    const char* caption;
  } controls[] = {
      {"Label1", "", 16, 16, -1, -1, -1, "Kind of transition"},
      {"RbCircles", "", 40, 48, 113, 25, 2, "Circles"},
      {"RbRain", "", 40, 77, 121, 25, 3, "Rain"},
      {"RbSwimmingPool", "", 40, 109, 121, 25, 6, "Reflect"},
      {"RbBlur", "", 40, 141, 121, 25, 7, "blur"},
      {"RbRain3", "", 40, 173, 121, 25, 5, "Little Rain"},
      {"RbRain2", "", 40, 205, 121, 25, 4, "splash"},
      {"RbRain4", "", 40, 237, 121, 25, 10, "Rain 2"},
      {"Panel1", "", 168, 24, 265, 137, 8, ""},
      {"Lb1", "Panel1", 16, 8, -1, -1, -1, "bitmap used by transition"},
      {"Lb2", "Panel1", 32, 32, -1, -1, -1, "Cast member name"},
      {"EdCastMemberName", "Panel1", 55, 53, 122, 24, 0, ""},
      {"Lb3", "Panel1", 12, 80, -1, -1, -1, "CastLib Name (default = 1st cast lib)"},
      {"EdCastLibName", "Panel1", 55, 101, 122, 24, 1, ""},
      {"Panel2", "", 168, 160, 273, 73, 9, ""},
      {"Lb4", "Panel2", 16, 8, -1, -1, -1, "Direction"},
      {"CbDir", "Panel2", 54, 29, 97, 24, 0, ""},
      {"BtOk", "", 248, 248, 75, 25, 0, "OK"},
      {"BitBtn2", "", 344, 248, 89, 25, 1, "Cancel"},
  };
  for (const auto& c : controls) {
    const forms::TControl& control = form.Control(c.name);
    // A control without a parent counts as lying on the form, written "" in the table.
    EXPECT_EQ(control.Parent ? control.Parent->Name : "", c.parent) << c.name;
    EXPECT_EQ(control.Left, c.left) << c.name;
    EXPECT_EQ(control.Top, c.top) << c.name;
    // A width of -1 leaves both width and height unchecked, as for the labels.
    if (c.width >= 0) {
      EXPECT_EQ(control.Width, c.width) << c.name;
      EXPECT_EQ(control.Height, c.height) << c.name;
    }
    // Tab orders count within each parent, which is why BtOk, EdCastMemberName and CbDir can all
    // have 0.
    if (c.tab >= 0) {
      EXPECT_EQ(control.TabOrder, c.tab) << c.name;
    }
    EXPECT_EQ(control.Caption, c.caption) << c.name;
  }
  EXPECT_TRUE(form.Find<forms::TRadioButton>("RbCircles").Checked());
  EXPECT_EQ(form.Find<forms::TPanel>("Panel1").BevelOuter, "bvNone");
  EXPECT_EQ(form.Find<forms::TBitBtn>("BtOk").ButtonKind, forms::TBitBtnKind::bkOK);
  EXPECT_EQ(form.Find<forms::TBitBtn>("BitBtn2").ButtonKind, forms::TBitBtnKind::bkCancel);
  const forms::TComboBox& directions = form.Find<forms::TComboBox>("CbDir");
  EXPECT_EQ(directions.Style, "csDropDownList");
  // The order matters as much as the text: an item's position is the number stored as Direction,
  // from 0 for "North" to 7 for the last.
  EXPECT_EQ(directions.Items,
            (std::vector<std::string>{"North", "North - East", "East", "South - East", "South",
                                      "South - West", "West", "Nord- West"}));
}

}  // namespace
