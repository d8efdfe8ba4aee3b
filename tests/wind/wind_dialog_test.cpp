// The Wind options dialog: its definition, the values it carries and its enabling rules, driven
// the way a person would through the scripted FormHost.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "platform/forms/scripted_host.h"
#include "platform/kit/resources.h"
#include "wind/wind_asset.h"
#include "wind/wind_option_form.h"

namespace {

using forms::TScriptedFormHost;

// A file that cannot be opened gives an empty string, which SetUp turns into a failure naming the
// path.
std::string DefinitionText() {
  std::ifstream file(WIND_FORM_DEFINITION);
  std::stringstream text;
  text << file.rdbuf();
  return text.str();
}

// The definition as the library's "TFWINDOPTION" resource, and a scripted FormHost.
class WindDialog : public ::testing::Test {
 protected:
  void SetUp() override {
    definition_ = DefinitionText();
    ASSERT_FALSE(definition_.empty()) << WIND_FORM_DEFINITION;
    // The entry borrows definition_'s buffer without copying it, so definition_ must stay
    // unchanged while the table is registered.
    entry_ = {"TFWINDOPTION", reinterpret_cast<const uint8_t*>(definition_.data()),
              definition_.size()};
    SetResourceTable(&entry_, 1);
    forms::SetCurrentFormHost(&host_);
  }
  // Released forms are dealt with while the resource table is still set. The table goes last
  // because it points into this fixture's members.
  void TearDown() override {
    forms::SetCurrentFormHost(nullptr);
    forms::ProcessReleasedForms();
    SetResourceTable(nullptr, 0);
  }

  // An asset with these settings and stored names, edited with the script.
  TMervoWind Edit(int32_t mode, int32_t direction, int32_t size,
                  const std::vector<std::string>& script) {
    TMervoWind asset;
    asset.Mode = mode;
    asset.Direction = direction;
    asset.Size = size;
    asset.CastMemberName = "member";
    asset.CastLibName = "lib";
    // The whole script is queued before EditSettings, since the dialog runs from start to end
    // inside that call.
    for (const std::string& action : script) host_.AddText(action);
    asset.EditSettings();
    return asset;
  }

  std::string definition_;
  TResourceEntry entry_{};
  TScriptedFormHost host_;
};

TEST_F(WindDialog, DefinitionPlacesEveryControl) {
  TFWindOption form(definition_);
  EXPECT_EQ(form.Caption, "FWindOption");
  EXPECT_EQ(form.Width, 375);
  EXPECT_EQ(form.Height, 371);
  EXPECT_EQ(form.BorderStyle, "bsSizeable");
  EXPECT_EQ(form.Position, "poScreenCenter");
  EXPECT_EQ(form.FontName, "Verdana");
  EXPECT_EQ(form.FontHeight, -13);

  struct Place {
    const char* name;
    const char* parent;
    int32_t left, top, width, height, tab_order;
    const char* caption;
  } places[] = {
      {"RbSideWind", "", 32, 37, 121, 25, 3, "SideWind"},
      {"RbPush", "", 32, 69, 121, 25, 6, "Push"},
      {"RbBlackHole", "", 32, 101, 121, 25, 7, "Black Hole"},
      {"RbExpand", "", 32, 133, 121, 25, 5, "Expand"},
      {"RbLoop", "", 32, 165, 121, 25, 4, "Loop"},
      {"Rbcenter", "", 32, 197, 121, 25, 9, "Center"},
      {"RdExplosion", "", 32, 229, 121, 25, 10, "Explosion"},
      {"RbSand", "", 32, 264, 113, 25, 2, "Sand"},
      {"Shape1", "", 160, 32, 1, 65, -1, ""},
      {"Shape2", "", 160, 192, 1, 65, -1, ""},
      {"Panel2", "", 168, 32, 169, 65, 8, ""},
      {"CbDir", "Panel2", 22, 29, 107, 24, 0, ""},
      {"Panel1", "", 168, 192, 185, 89, 11, ""},
      {"TbSize", "Panel1", 8, 32, 169, 33, 0, ""},
      {"BtOk", "", 176, 304, 75, 25, 0, "OK"},
      {"BitBtn2", "", 272, 304, 89, 25, 1, "Cancel"},
  };
  // A control without a parent control sits directly on the form and is listed with an empty
  // parent name. Left and Top of the others are the small offsets inside their panel.
  for (const Place& p : places) {
    const forms::TControl& c = form.Control(p.name);
    EXPECT_EQ(c.Parent ? c.Parent->Name : "", p.parent) << p.name;
    // Comparing the five numbers as one vector prints them all when one is wrong.
    EXPECT_EQ((std::vector<int32_t>{c.Left, c.Top, c.Width, c.Height, c.TabOrder}),
              (std::vector<int32_t>{p.left, p.top, p.width, p.height, p.tab_order}))
        << p.name;
    EXPECT_EQ(c.Caption, p.caption) << p.name;
  }
  struct Label {
    const char* name;
    const char* parent;
    int32_t left, top;
    const char* caption;
  } labels[] = {{"Label1", "", 16, 16, "Kind of transition"},
                {"Lb4", "Panel2", 8, 8, "Direction"},
                {"Label2", "Panel1", 8, 8, "Size :"},
                {"Label3", "Panel1", 16, 64, "1"},
                {"Label4", "Panel1", 153, 64, "100"}};
  for (const Label& l : labels) {
    const forms::TControl& c = form.Control(l.name);
    EXPECT_EQ(c.Parent ? c.Parent->Name : "", l.parent) << l.name;
    EXPECT_EQ(c.Left, l.left) << l.name;
    EXPECT_EQ(c.Top, l.top) << l.name;
    EXPECT_EQ(c.Caption, l.caption) << l.name;
  }

  // These are the states the definition itself gives, before any Activate: Sand is hidden and
  // SideWind is checked.
  EXPECT_FALSE(form.Control("RbSand").Visible);
  EXPECT_TRUE(form.Find<forms::TRadioButton>("RbSideWind").Checked());
  const auto& dir = form.Find<forms::TComboBox>("CbDir");
  EXPECT_EQ(dir.Items, TMervoWind::DirectionCaptions());
  EXPECT_EQ(dir.Style, "csDropDownList");
  const auto& size = form.Find<forms::TTrackBar>("TbSize");
  EXPECT_EQ((std::vector<int32_t>{size.Min, size.Max, size.Position(), size.Frequency}),
            (std::vector<int32_t>{1, 100, 100, 10}));
  EXPECT_EQ(size.TickMarks, "tmBottomRight");
  EXPECT_EQ(form.Find<forms::TBitBtn>("BtOk").ButtonKind, forms::TBitBtnKind::bkOK);
  EXPECT_EQ(form.Find<forms::TBitBtn>("BitBtn2").ButtonKind, forms::TBitBtnKind::bkCancel);
  EXPECT_EQ(form.Find<forms::TPanel>("Panel1").BevelOuter, "bvNone");
}

// What OK returns is what the controls could hold. A mode without a button falls back to SideWind
// (1), a size is pulled into the bar's 1 to 100 (250 gives 100, -5 gives 1), and a direction
// without a list entry comes back as -1. Script order matters: RbPush=1 must precede CbDir=East,
// because mode 0 leaves the list disabled.
TEST_F(WindDialog, OkCarriesTheChosenValuesBackAndNeverTheNames) {
  struct Case {
    const char* what;
    int32_t mode, direction, size;
    std::vector<std::string> script;
    int32_t want_mode, want_direction, want_size;
  } cases[] = {
      {"new asset: the hidden Sand stays", 0, 0, 100, {"ok"}, 0, 0, 100},
      {"stored mode 9 opens on SideWind", 9, 0, 100, {"ok"}, 1, 0, 100},
      {"negative mode too", -1, 2, 100, {"ok"}, 1, 2, 100},
      {"push to the east", 0, 0, 100, {"RbPush=1", "CbDir=East", "ok"}, 2, 2, 100},
      {"loop at 30", 1, 4, 100, {"RbLoop=1", "TbSize=30", "ok"}, 5, 4, 30},
      {"disabled values go back too", 3, 5, 40, {"ok"}, 3, 5, 40},
      {"size above the range", 6, 0, 250, {"ok"}, 6, 0, 100},
      {"size below the range", 7, 0, -5, {"ok"}, 7, 0, 1},
      {"direction outside the list selects nothing", 1, 12, 100, {"ok"}, 1, -1, 100},
  };
  for (const Case& c : cases) {
    const TMervoWind asset = Edit(c.mode, c.direction, c.size, c.script);
    EXPECT_EQ(asset.Mode, c.want_mode) << c.what;
    EXPECT_EQ(asset.Direction, c.want_direction) << c.what;
    EXPECT_EQ(asset.Size, c.want_size) << c.what;
    // Edit stored these names beforehand, and the dialog has to hand them back untouched.
    EXPECT_EQ(asset.CastMemberName, "member") << c.what;
    EXPECT_EQ(asset.CastLibName, "lib") << c.what;
  }
}

// The script really changes the controls first, choosing Loop, which enables the size bar, and
// then moving the bar to 10. The asset must still hold 2, 3 and 70, so values may be copied back
// only on OK.
TEST_F(WindDialog, CancelOrCloseLeavesTheAssetAlone) {
  for (const char* end : {"cancel", "close"}) {
    const TMervoWind asset = Edit(2, 3, 70, {"RbLoop=1", "TbSize=10", end});
    EXPECT_EQ(asset.Mode, 2) << end;
    EXPECT_EQ(asset.Direction, 3) << end;
    EXPECT_EQ(asset.Size, 70) << end;
  }
}

// SideWind and Push (1, 2) use the direction; Loop, Center and Explosion (5 to 7) use the size;
// Sand, Black Hole and Expand use neither. When a new kind is added, both tables and the loop
// bound need to grow with it.
TEST_F(WindDialog, DirectionListAndSizeBarAreUsableOnlyForTheirKinds) {
  // Mode -> may a person use CbDir, TbSize?
  const bool direction_kinds[8] = {false, true, true, false, false, false, false, false};
  const bool size_kinds[8] = {false, false, false, false, false, true, true, true};
  for (int32_t mode = 0; mode < 8; ++mode) {
    // A new form for each mode, so that no enabled state carries over from the one before.
    TFWindOption form(definition_);
    form.Mode = mode;
    form.Size = 50;
    // Setting Mode and Size only stores values; the checks below look at the controls after
    // Activate has applied them.
    form.Activate();
    EXPECT_EQ(form.Control("CbDir").CanReceiveInput(), direction_kinds[mode]) << mode;
    EXPECT_EQ(form.Control("TbSize").CanReceiveInput(), size_kinds[mode]) << mode;
    // The panel, its labels and the control inside are each switched themselves, so disabling just
    // the panel would not satisfy this.
    for (const char* name : {"Panel2", "Lb4", "CbDir"}) {
      EXPECT_EQ(form.Control(name).Enabled, direction_kinds[mode]) << mode << " " << name;
    }
    for (const char* name : {"Panel1", "TbSize", "Label2", "Label3", "Label4"}) {
      EXPECT_EQ(form.Control(name).Enabled, size_kinds[mode]) << mode << " " << name;
    }
  }
  // A person cannot reach a disabled control; the asset keeps its values.
  TMervoWind asset;
  // Black Hole disables both controls. Choosing Loop enables the size bar but not the direction
  // list, so the second action is the one refused.
  asset.Mode = 3;
  host_.AddText("RbLoop=1");
  host_.AddText("CbDir=East");
  // The refusal leaves EditSettings as an exception before anything is copied back: Mode stays 3,
  // although Loop had already been chosen in the dialog.
  EXPECT_THROW(asset.EditSettings(), forms::EFormInputRefused);
  EXPECT_EQ(asset.Mode, 3);
  EXPECT_EQ(asset.Direction, 0);
}

TEST_F(WindDialog, EveryActivationShowsTheCurrentValues) {
  TFWindOption form(definition_);
  form.Mode = 0;
  form.Direction = 3;
  form.Size = 20;
  form.Activate();
  // Sand's button is checked even though it is hidden, and that has to clear the SideWind check
  // the definition starts with.
  EXPECT_TRUE(form.Find<forms::TRadioButton>("RbSand").Checked());
  EXPECT_FALSE(form.Find<forms::TRadioButton>("RbSideWind").Checked());
  EXPECT_EQ(form.Find<forms::TComboBox>("CbDir").ItemIndex(), 3);
  // The bar shows the stored size even while mode 0 keeps it disabled.
  EXPECT_EQ(form.Find<forms::TTrackBar>("TbSize").Position(), 20);

  // The same form is activated again, so values left in the controls by the first activation must
  // be replaced.
  form.Mode = 6;
  form.Size = 90;
  form.Activate();
  EXPECT_TRUE(form.Find<forms::TRadioButton>("Rbcenter").Checked());
  EXPECT_EQ(form.Find<forms::TTrackBar>("TbSize").Position(), 90);
  // The first activation, with mode 0, had disabled the bar. Activate must therefore also switch
  // controls back on, not just off.
  EXPECT_TRUE(form.Control("TbSize").Enabled);
}

}  // namespace
