// The four options dialogs in real windows: input through FLTK events reaches the form, the
// widgets follow the form's enabling, OK keeps the values and a refused OK shows its message.
#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Color_Chooser.H>
#include <FL/Fl_Input.H>
#include <FL/Fl_Slider.H>
#include <gtest/gtest.h>

#include <cstdlib>

#include "gui_driver.h"
#include "host/lib/host_objects.h"
#include "host/studio/display.h"

namespace host::studio::testing {
namespace {

constexpr const char* kRefusal = "A valid bitmap Cast Member Name must be specified";

bool Checked(Fl_Widget& widget) {
  return static_cast<Fl_Button&>(widget).value() != 0;
}

// Chooses item `index` of a drop-down list as its menu would, through its callback.
void Choose(Fl_Widget& widget, int index) {
  static_cast<Fl_Choice&>(widget).value(index);
  widget.do_callback();
}

struct DialogTest : ::testing::Test {
  HostMember holder;
  DrivenFormHost host;

  MervoResult Edit(MervoAsset* asset) { return asset->vtbl->edit_settings(asset, &host); }
};

TEST(DisplayTest, NoDisplayWithoutDisplayVariable) {
  const std::string saved = std::getenv("DISPLAY") ? std::getenv("DISPLAY") : "";
  unsetenv("DISPLAY");
  EXPECT_FALSE(DisplayAvailable());
  setenv("DISPLAY", ":65000", 1);  // no server there
  EXPECT_FALSE(DisplayAvailable());
  setenv("DISPLAY", saved.c_str(), 1);
  EXPECT_TRUE(DisplayAvailable());
}

TEST_F(DialogTest, WaterKeepsTheChosenKindNameAndDirection) {
  AssetPtr asset = NewAsset("Water", &holder);
  host.Then([](DrivenFormHost& h, Fl_Window& window) {
    EXPECT_STREQ(window.label(), "MervoWater Options");
    EXPECT_EQ(window.w(), 450);
    EXPECT_EQ(window.h(), 285);
    // A new asset: Circles, with the bitmap panel on and the direction list off.
    EXPECT_TRUE(Checked(h.Widget("RbCircles")));
    EXPECT_TRUE(h.Widget("EdCastMemberName").active_r());
    EXPECT_FALSE(h.Widget("CbDir").active_r());
    // Controls sit at their places, inside panels relative to the panel.
    EXPECT_EQ(h.Widget("EdCastMemberName").x(), 168 + 55);
    EXPECT_EQ(h.Widget("EdCastMemberName").y(), 24 + 53);
    Click(h.Widget("RbRain3"));  // "Little Rain": no bitmap, no direction
    EXPECT_TRUE(Checked(h.Widget("RbRain3")));
    EXPECT_FALSE(Checked(h.Widget("RbCircles")));
    EXPECT_FALSE(h.Widget("EdCastMemberName").active_r());
    EXPECT_FALSE(h.Widget("Lb1").active_r());
    Click(h.Widget("RbSwimmingPool"));  // "Reflect": both
    EXPECT_TRUE(h.Widget("EdCastMemberName").active_r());
    EXPECT_TRUE(h.Widget("CbDir").active_r());
    Type(h.Widget("EdCastMemberName"), "drop");
    Choose(h.Widget("CbDir"), 3);
    EXPECT_STREQ(static_cast<Fl_Choice&>(h.Widget("CbDir")).text(), "South - East");
  });
  host.Then([](DrivenFormHost& h, Fl_Window& window) {
    SaveScreenshot(window, "water-options");
    Click(h.Widget("BtOk"));
  });
  EXPECT_EQ(Edit(asset.get()), MERVO_S_OK);
  EXPECT_EQ(IntField(asset.get(), "Mode"), 4);
  EXPECT_EQ(StringField(asset.get(), "CastMemberName"), "drop");
  EXPECT_EQ(IntField(asset.get(), "Direction"), 3);
}

TEST_F(DialogTest, WaterRefusesOkWithoutMemberNameInAMessageBox) {
  AssetPtr asset = NewAsset("Water", &holder);
  host.Then([](DrivenFormHost& h, Fl_Window&) {
    Click(h.Widget("RbRain"));  // needs a bitmap too; the refusal reloads the opening values
    Click(h.Widget("BtOk"));
    // The dialog is back after its message box, showing what it opened with.
    EXPECT_TRUE(Checked(h.Widget("RbCircles")));
    EXPECT_FALSE(Checked(h.Widget("RbRain")));
  });
  // Runs while the message box waits.
  host.Then([](DrivenFormHost& h, Fl_Window& message) {
    EXPECT_EQ(h.messages(), std::vector<std::string>{kRefusal});
    EXPECT_NE(ChildLabelled(message, kRefusal), nullptr);
    SaveScreenshot(message, "water-refusal");
    Fl_Widget* ok = ChildLabelled(message, "OK");
    ASSERT_NE(ok, nullptr);
    Click(*ok);
  });
  host.Then([](DrivenFormHost& h, Fl_Window&) {
    Click(h.Widget("RbRain2"));  // "splash" needs no name: OK is taken
    Click(h.Widget("BtOk"));
  });
  EXPECT_EQ(Edit(asset.get()), MERVO_S_OK);
  EXPECT_EQ(host.messages().size(), 1u);
  EXPECT_EQ(IntField(asset.get(), "Mode"), 2);
}

TEST_F(DialogTest, ClosingTheWindowKeepsTheAsset) {
  AssetPtr asset = NewAsset("Water", &holder);
  host.Then([](DrivenFormHost& h, Fl_Window& window) {
    Click(h.Widget("RbBlur"));
    window.do_callback();  // the window's close box
  });
  EXPECT_EQ(Edit(asset.get()), MERVO_S_FALSE);
  EXPECT_EQ(IntField(asset.get(), "Mode"), 0);
  EXPECT_TRUE(host.failure().empty()) << host.failure();
}

TEST_F(DialogTest, FireShapeOpensTheColourChooser) {
  AssetPtr asset = NewAsset("Fire", &holder);
  host.Then([](DrivenFormHost& h, Fl_Window&) {
    // Circle: only the bitmap panel; BurningCenter: no panel at all.
    EXPECT_FALSE(h.Widget("CkCustomColors").active_r());
    Click(h.Widget("RbBurningCenter"));
    EXPECT_FALSE(h.Widget("EdCastMemberName").active_r());
    EXPECT_FALSE(h.Widget("CbDir").active_r());
    EXPECT_FALSE(h.Widget("CkCustomColors").active_r());
    Click(h.Widget("RbBurningPage2"));
    EXPECT_TRUE(h.Widget("CbDir").active_r());
    EXPECT_TRUE(h.Widget("SColor").active_r());
    Click(h.Widget("CkCustomColors"));
    EXPECT_TRUE(Checked(h.Widget("CkCustomColors")));
    // The chooser is FLTK's own modal window: answer it once it is up.
    Fl::add_timeout(0.05, [](void*) {
      Fl_Window* chooser = Fl::modal();
      if (!chooser) return;
      for (int i = 0; i < chooser->children(); ++i) {
        if (auto* colours = dynamic_cast<Fl_Color_Chooser*>(chooser->child(i))) {
          colours->rgb(1.0, 0.5, 0.0);
        }
      }
      if (Fl_Widget* ok = ChildLabelled(*chooser, "OK")) ok->do_callback();
    });
    Click(h.Widget("SColor"));
    Choose(h.Widget("CbDir"), 2);
  });
  host.Then([](DrivenFormHost& h, Fl_Window& window) {
    SaveScreenshot(window, "fire-options");
    Click(h.Widget("BtOk"));
  });
  EXPECT_EQ(Edit(asset.get()), MERVO_S_OK);
  EXPECT_EQ(IntField(asset.get(), "Mode"), 4);
  EXPECT_EQ(IntField(asset.get(), "Direction"), 2);
  // Colour values hold red in the low byte.
  EXPECT_EQ(uint32_t(IntField(asset.get(), "StartColor")), 0x0080FFu);
  EXPECT_EQ(IntField(asset.get(), "EndColor"), 0);
}

TEST_F(DialogTest, WindHidesSandAndMovesTheSizeByKeys) {
  AssetPtr asset = NewAsset("Wind", &holder);
  host.Then([](DrivenFormHost& h, Fl_Window& window) {
    EXPECT_STREQ(window.label(), "FWindOption");
    EXPECT_FALSE(h.Widget("RbSand").visible());
    EXPECT_FALSE(h.Widget("TbSize").active_r());
    Click(h.Widget("RbLoop"));
    EXPECT_TRUE(h.Widget("TbSize").active_r());
    EXPECT_FALSE(h.Widget("CbDir").active_r());
    PressKey(h.Widget("TbSize"), FL_Left, 3);
    EXPECT_EQ(static_cast<Fl_Slider&>(h.Widget("TbSize")).value(), 97);
    SaveScreenshot(window, "wind-options");
    Click(h.Widget("BtOk"));
  });
  EXPECT_EQ(Edit(asset.get()), MERVO_S_OK);
  EXPECT_EQ(IntField(asset.get(), "Mode"), 5);
  EXPECT_EQ(IntField(asset.get(), "Size"), 97);
}

TEST_F(DialogTest, EarthValueLabelsFollowTheTrackBars) {
  AssetPtr asset = NewAsset("Earth", &holder);
  host.Then([](DrivenFormHost& h, Fl_Window& window) {
    // The track bars raise the new asset's 0 to their minimum, and say so.
    EXPECT_STREQ(h.Widget("Label2").label(), "2");
    PressKey(h.Widget("TbSizeX"), FL_Right, 3);
    EXPECT_STREQ(h.Widget("Label2").label(), "5");
    Type(h.Widget("EdCastMemberName"), "x");  // refused: Panel1 is off for BreakDown
    EXPECT_STREQ(static_cast<Fl_Input&>(h.Widget("EdCastMemberName")).value(), "");
    Click(h.Widget("CbDrawBorder"));
    Click(h.Widget("RbStep"));
    EXPECT_TRUE(h.Widget("CbDir").active_r());
    EXPECT_FALSE(h.Widget("TbSizeX").active_r());
    Choose(h.Widget("CbDir"), 1);
    SaveScreenshot(window, "earth-options");
    Click(h.Widget("BtOk"));
  });
  EXPECT_EQ(Edit(asset.get()), MERVO_S_OK);
  EXPECT_EQ(IntField(asset.get(), "Mode"), 5);
  EXPECT_EQ(IntField(asset.get(), "SizeX"), 5);
  EXPECT_EQ(IntField(asset.get(), "SizeY"), 2);
  EXPECT_EQ(IntField(asset.get(), "Direction"), 1);
  EXPECT_EQ(IntField(asset.get(), "DrawBorder"), 1);
  EXPECT_EQ(StringField(asset.get(), "CastMemberName"), "");
}

}  // namespace
}  // namespace host::studio::testing
