/*
 * Drives the options dialog of the Earth transition without a screen. The form definition is read
 * from disk and installed as the resource that EditSettings loads, and a scripted host plays the
 * user's input. Tests either let EditSettings run a prepared script and look at the asset
 * afterwards, or open a form directly and look at its controls between steps. Scripts have to be
 * complete before EditSettings is called, and their order matters because controls on a disabled
 * panel refuse input.
 */
#include <gtest/gtest.h>

#include <fstream>
#include <memory>
#include <sstream>
#include <stdexcept>
#include <string>

#include "earth/earth_asset.h"
#include "earth/earth_option_form.h"
#include "platform/forms/scripted_host.h"
#include "platform/kit/resources.h"

namespace {

// Reads the definition on the first call and keeps it for the whole run, so the reference and the
// pointer to its bytes in the resource table stay valid. If reading throws, the text stays
// uninitialised and the next call tries again.
const std::string& Definition() {
  static const std::string text = [] {
    std::ifstream in(EARTH_FORM_DEFINITION);
    if (!in) throw std::runtime_error("Cannot read " EARTH_FORM_DEFINITION);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
  }();
  return text;
}

// Shows dialogs through a scripted host; EditSettings finds the definition as the library's
// resource.
class EarthDialog : public testing::Test {
 protected:
  void SetUp() override {
    // Static, so the entry outlives SetUp; the table is handed its address.
    static const TResourceEntry entry = {"TFEARTHOPTION",
                                         reinterpret_cast<const uint8_t*>(Definition().data()),
                                         Definition().size()};
    SetResourceTable(&entry, 1);
    forms::SetCurrentFormHost(&host);
  }
  void TearDown() override {
    // The host is a member of the fixture, so it is withdrawn before the fixture is destroyed.
    // Released forms are then dealt with here rather than during the next test.
    forms::SetCurrentFormHost(nullptr);
    forms::ProcessReleasedForms();
  }

  // A form opened on the asset's values, as EditSettings opens it, but kept for inspection.
  std::unique_ptr<TFEarthOption> Open(const TMervoEarth& a) {
    auto form = std::make_unique<TFEarthOption>(Definition());
    form->Mode = a.Mode;
    form->CastLibName = a.CastLibName;
    form->CastMemberName = a.CastMemberName;
    form->Direction = a.Direction;
    form->Deformation = a.Deformation;
    form->SizeX = a.SizeX;
    form->SizeY = a.SizeY;
    form->DrawBorder = a.DrawBorder;
    // Activate comes last because it fills the controls from the fields set above.
    form->Activate();
    return form;
  }

  static bool Checked(TFEarthOption& f, const char* name) {
    return f.Find<forms::TRadioButton>(name).Checked();
  }

  // googletest makes a new fixture for each test, so a script starts without steps or messages
  // from an earlier one.
  forms::TScriptedFormHost host;
};

TEST_F(EarthDialog, TheDefinitionDescribesTheForm) {
  // Not activated, so the controls still show what the definition holds, such as RbPuzzle being
  // checked.
  TFEarthOption form(Definition());
  EXPECT_EQ(form.Caption, "MervoEarth Options");
  EXPECT_EQ(form.ClientWidth, 450);
  EXPECT_EQ(form.ClientHeight, 408);
  EXPECT_EQ(form.BorderStyle, "bsSingle");
  EXPECT_EQ(form.FontName, "Verdana");
  EXPECT_EQ(form.FontHeight, -13);
  EXPECT_TRUE(Checked(form, "RbPuzzle"));
  EXPECT_EQ(form.Find<forms::TComboBox>("CbDir").Items,
            (std::vector<std::string>{"Left-down", "Up", "Right-Up", "Down"}));
  const struct {
    const char* name;
    int32_t min, max;
  } bars[] = {{"TbDeform", 0, 100}, {"TbSizeX", 2, 50}, {"TbSizeY", 2, 50}};
  for (const auto& b : bars) {
    EXPECT_EQ(form.Find<forms::TTrackBar>(b.name).Min, b.min);
    EXPECT_EQ(form.Find<forms::TTrackBar>(b.name).Max, b.max);
    EXPECT_EQ(form.Find<forms::TTrackBar>(b.name).Frequency, 10);
  }
  // A null parent stands for a control placed directly on the form. Tab order is counted
  // separately within each parent, which is why 0 occurs for BtOk and again inside the three
  // panels.
  const struct {
    const char* control;
    const char* parent;
    int32_t tab_order;
  } placement[] = {{"BtOk", nullptr, 0},           {"BitBtn2", nullptr, 1},
                   {"RbBreakDown", nullptr, 2},    {"RbPuzzle", nullptr, 3},
                   {"RbStep", nullptr, 4},         {"RbBreak", nullptr, 5},
                   {"RbBreakBottom", nullptr, 6},  {"RbRunAway", nullptr, 7},
                   {"Panel1", nullptr, 8},         {"Panel3", nullptr, 9},
                   {"Panel2", nullptr, 10},        {"EdCastMemberName", "Panel1", 0},
                   {"EdCastLibName", "Panel1", 1}, {"CbDrawBorder", "Panel3", 0},
                   {"TbDeform", "Panel3", 1},      {"TbSizeX", "Panel3", 2},
                   {"TbSizeY", "Panel3", 3},       {"CbDir", "Panel2", 0}};
  for (const auto& p : placement) {
    const forms::TControl& c = form.Control(p.control);
    EXPECT_EQ(c.Parent ? c.Parent->Name : std::string(), p.parent ? p.parent : "") << p.control;
    EXPECT_EQ(c.TabOrder, p.tab_order) << p.control;
  }
  EXPECT_EQ(form.Control("Label2").Caption, "0");  // replaced at the first activation
}

// A new asset has a grid of 0 x 0, below the track bars' minimum of 2. The labels beside the bars
// show the raised value, and pressing OK without touching anything stores it.
TEST_F(EarthDialog, ANewAssetOpensWithBreakDownAndTheSmallestGrid) {
  TMervoEarth asset;
  asset.InitAsset();
  auto form = Open(asset);
  EXPECT_TRUE(Checked(*form, "RbBreakDown"));
  EXPECT_FALSE(Checked(*form, "RbPuzzle"));
  EXPECT_EQ(form->Find<forms::TTrackBar>("TbDeform").Position(), 0);
  EXPECT_EQ(form->Find<forms::TTrackBar>("TbSizeX").Position(), 2);  // 0 raised to the minimum
  EXPECT_EQ(form->Control("Label2").Caption, "2");
  EXPECT_EQ(form->Control("Label3").Caption, "2");
  EXPECT_EQ(form->Control("Label4").Caption, "0");
  EXPECT_FALSE(form->Find<forms::TCheckBox>("CbDrawBorder").Checked);
  EXPECT_EQ(form->Find<forms::TComboBox>("CbDir").ItemIndex(), 0);

  host.Ok();
  // EditSettings shows a form of its own; the one opened above takes no part in it.
  EXPECT_TRUE(asset.EditSettings());
  EXPECT_EQ(asset.SizeX, 2);
  EXPECT_EQ(asset.SizeY, 2);
  EXPECT_EQ(asset.Deformation, 0);
  EXPECT_EQ(asset.Mode, 0);
}

TEST_F(EarthDialog, ExactlyOnePanelIsUsableForEachKind) {
  const struct {
    const char* button;
    bool bitmap, direction, grid;
  } cases[] = {{"RbBreakDown", false, false, true},   {"RbPuzzle", false, false, true},
               {"RbBreakBottom", false, false, true}, {"RbRunAway", false, false, true},
               {"RbBreak", true, false, false},       {"RbStep", false, true, false}};
  TMervoEarth asset;
  // One form goes through the six buttons in turn, so a click must also disable the panel that the
  // previous kind had enabled.
  auto form = Open(asset);
  for (const auto& c : cases) {
    SCOPED_TRACE(c.button);
    form->Click(c.button);
    EXPECT_EQ(form->Control("Panel1").Enabled, c.bitmap);
    EXPECT_EQ(form->Control("EdCastMemberName").Enabled, c.bitmap);
    EXPECT_EQ(form->Control("Lb3").Enabled, c.bitmap);
    EXPECT_EQ(form->Control("Panel2").Enabled, c.direction);
    EXPECT_EQ(form->Control("CbDir").Enabled, c.direction);
    EXPECT_EQ(form->Control("Panel3").Enabled, c.grid);
    EXPECT_EQ(form->Control("TbSizeY").Enabled, c.grid);
    EXPECT_EQ(form->Control("Label7").Enabled, c.grid);
    EXPECT_EQ(form->Control("CbDrawBorder").Enabled, c.grid);
  }
  // A person cannot reach the controls of a disabled panel.
  form->Click("RbStep");
  // RbStep leaves only Panel2 usable, so typing in Panel1 and moving a bar in Panel3 both throw.
  EXPECT_THROW(form->TypeText("EdCastMemberName", "x"), forms::EFormInputRefused);
  EXPECT_THROW(form->MoveTrackBar("TbSizeX", 9), forms::EFormInputRefused);
}

TEST_F(EarthDialog, OkStoresEveryControl) {
  TMervoEarth asset;
  asset.InitAsset();
  // The grid controls come first, while BreakDown still has their panel enabled. RbStep then
  // disables that panel and enables the one with CbDir, so CbDir can only follow it.
  host.Set("TbDeform", "35");
  host.Set("TbSizeX", "12");
  host.Set("TbSizeY", "99");  // the track bar keeps to 50
  host.Set("CbDrawBorder", "1");
  host.Set("RbStep", "1");
  host.Set("CbDir", "Right-Up");
  host.Ok();
  EXPECT_TRUE(asset.EditSettings());
  EXPECT_EQ(asset.Mode, 5);
  // The stored direction is the position in the list: "Right-Up" is the third item, so 2.
  EXPECT_EQ(asset.Direction, 2);
  EXPECT_EQ(asset.Deformation, 35);
  EXPECT_EQ(asset.SizeX, 12);
  EXPECT_EQ(asset.SizeY, 50);
  EXPECT_TRUE(asset.DrawBorder);
}

// Runs the refusal twice: through EditSettings, to see that the asset keeps its values, and on an
// open form, to see what the controls show afterwards.
TEST_F(EarthDialog, BreakWithoutACastMemberNameIsRefusedAndTheDialogReloads) {
  TMervoEarth asset;
  asset.InitAsset();
  asset.SizeX = 8;
  host.Set("TbSizeX", "30");
  host.Set("RbBreak", "1");
  host.Ok();  // refused: the controls come back from the values the dialog opened with
  // A refused OK leaves the dialog open, so the script needs a further step to end it.
  host.Cancel();
  EXPECT_FALSE(asset.EditSettings());
  EXPECT_EQ(host.Messages(),
            (std::vector<std::string>{"A valid bitmap Cast Member Name must be specified"}));
  EXPECT_EQ(asset.Mode, 0);
  EXPECT_EQ(asset.SizeX, 8);

  // Reloaded after the refusal: "BreakDown" again and the opening grid size.
  auto form = Open(asset);
  // Moved away from the opening 8 before the kind changes, as RbBreak disables the grid panel.
  // Finding 8 again below proves the reload.
  form->MoveTrackBar("TbSizeX", 30);
  form->Click("RbBreak");
  form->PressOk();
  // mrNone means the form has no result yet and stays open.
  EXPECT_EQ(form->ModalResult, forms::TModalResult::mrNone);
  EXPECT_TRUE(Checked(*form, "RbBreakDown"));
  EXPECT_EQ(form->Find<forms::TTrackBar>("TbSizeX").Position(), 8);
  EXPECT_EQ(form->Mode, 0);

  // With a name (spaces count as one) the same OK goes through.
  form->Click("RbBreak");
  form->TypeText("EdCastMemberName", " ");
  form->TypeText("EdCastLibName", "Lib 2");
  form->PressOk();
  EXPECT_EQ(form->ModalResult, forms::TModalResult::mrOk);
  EXPECT_EQ(form->Mode, 4);
  EXPECT_EQ(form->CastMemberName, " ");
  EXPECT_EQ(form->CastLibName, "Lib 2");
}

TEST_F(EarthDialog, OtherKindsMayHaveAnEmptyName) {
  TMervoEarth asset;
  asset.Mode = 4;
  asset.CastMemberName = "tex";
  // Emptied while the stored mode 4 still has the name panel enabled; after RbPuzzle the box would
  // refuse the input.
  host.Set("EdCastMemberName", "");
  host.Set("RbPuzzle", "1");
  host.Ok();
  EXPECT_TRUE(asset.EditSettings());
  EXPECT_EQ(asset.Mode, 1);
  EXPECT_EQ(asset.CastMemberName, "");
  EXPECT_TRUE(host.Messages().empty());
}

TEST_F(EarthDialog, AStoredModeOutsideTheKindsOpensWithPuzzle) {
  TMervoEarth asset;
  // No button belongs to 9, so RbPuzzle, the one checked in the definition, remains and OK stores
  // its mode 1.
  asset.Mode = 9;
  asset.Direction = 6;  // no item: nothing selected, and OK stores -1
  host.Ok();
  EXPECT_TRUE(asset.EditSettings());
  EXPECT_EQ(asset.Mode, 1);
  EXPECT_EQ(asset.Direction, -1);
}

TEST_F(EarthDialog, CancelAndCloseChangeNothing) {
  for (bool close : {false, true}) {
    TMervoEarth asset;
    asset.Mode = 2;
    asset.SizeX = 20;
    // Each round gets its own script in place of the fixture's host, so no steps carry over from
    // cancelling to closing.
    forms::TScriptedFormHost script;
    forms::SetCurrentFormHost(&script);
    // Both changes are accepted by the form, since Run Away uses the grid panel too. The asset
    // must keep 2 and 20 because the dialog ends without OK.
    script.Set("RbRunAway", "1");
    script.Set("TbSizeX", "40");
    if (close) {
      // Closing is given as a line of script text and must have the same outcome as Cancel: false,
      // and an untouched asset.
      script.AddText("close");
    } else {
      script.Cancel();
    }
    EXPECT_FALSE(asset.EditSettings());
    EXPECT_EQ(asset.Mode, 2);
    EXPECT_EQ(asset.SizeX, 20);
  }
}

}  // namespace
