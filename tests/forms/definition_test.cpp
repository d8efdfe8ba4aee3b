/*
 * Pins down how the text of a form definition becomes a form with named controls, property values,
 * bound handlers, and errors that carry a line number. Text reaches the loader either directly
 * through LoadDefinition or from the resource table through LoadFromResource. Handlers have to be
 * bound before loading, since the loader rejects a handler name it does not know, and a form
 * accepts one definition only. The tests then look controls up by name and compare what they hold.
 */
#include <gtest/gtest.h>

#include <string>

#include "platform/forms/form.h"
#include "platform/kit/resources.h"
#include "tests/forms/test_form.h"

namespace {

using forms::EFormDefinitionError;
using forms::TControlKind;
using forms::TForm;

TEST(FormDefinition, LoadsTheFormAndItsControlsByName) {
  forms_test::TTestForm form;
  EXPECT_EQ(form.Name, "FTest");
  EXPECT_EQ(form.ClassName, "TFTest");
  EXPECT_EQ(form.Caption, "Test Options");
  EXPECT_EQ(form.ClientWidth, 300);
  EXPECT_EQ(form.ClientHeight, 200);
  EXPECT_EQ(form.BorderStyle, "bsSingle");
  EXPECT_EQ(form.Position, "poScreenCenter");

  // Definition order, parents before their children.
  std::vector<std::string> names;
  // Controls() is one flat list, so RbInner and EdName appear in it although they sit inside
  // Panel1. Comparing the whole vector fixes both the order and the count.
  for (const auto& control : form.Controls()) names.push_back(control->Name);
  EXPECT_EQ(names, (std::vector<std::string>{"RbA", "RbB", "RbHidden", "Panel1", "RbInner",
                                             "EdName", "CbDir", "TbSize", "CkCustom", "SColor",
                                             "BtOk", "BtCancel", "ColorDialog1"}));

  const forms::TControl& rb = form.Control("RbA");
  EXPECT_EQ(rb.Kind, TControlKind::RadioButton);
  EXPECT_EQ((std::vector<int32_t>{rb.Left, rb.Top, rb.Width, rb.Height}),
            (std::vector<int32_t>{10, 20, 100, 25}));
  EXPECT_EQ(rb.Caption, "Needs a name");
  EXPECT_EQ(rb.Parent, nullptr);
  EXPECT_TRUE(form.Radio("RbA").Checked());
  EXPECT_FALSE(form.Control("RbHidden").Visible);

  const forms::TControl& edit = form.Control("EdName");
  EXPECT_EQ(edit.Parent, &form.Control("Panel1"));
  EXPECT_EQ(edit.Left, 5) << "relative to the panel";
  EXPECT_EQ(form.Find<forms::TPanel>("Panel1").BevelOuter, "bvNone");

  const auto& combo = form.Find<forms::TComboBox>("CbDir");
  EXPECT_EQ(combo.Items, (std::vector<std::string>{"North", "East", "South"}));
  EXPECT_EQ(combo.Style, "csDropDownList");
  EXPECT_EQ(combo.ItemIndex(), -1);
  EXPECT_EQ(form.TbSize().Position(), 100);
  EXPECT_TRUE(form.size_changes.empty()) << "loading fires no handler";
  EXPECT_EQ(form.Find<forms::TBitBtn>("BtOk").ButtonKind, forms::TBitBtnKind::bkOK);
  EXPECT_EQ(form.Find<forms::TBitBtn>("BtCancel").ButtonKind, forms::TBitBtnKind::bkCancel);
  EXPECT_EQ(form.FindControl("Nothing"), nullptr);
}

TEST(FormDefinition, ValuesTakeEffectWhateverTheOrderOfTheirProperties) {
  TForm form;
  // Several objects give a value before the limits or items it depends on. CbEarly names item 1
  // before 'a' and 'b' exist; set as soon as it was read, it would find an empty list and end at
  // -1, so such values have to be settled once the whole object is known.
  form.LoadDefinition(R"(object F: TF
    object TbLate: TTrackBar
      Position = 40
      Max = 50
      Min = 2
    end
    object TbDefault: TTrackBar
      Min = 2
      Max = 50
    end
    object TbOutside: TTrackBar
      Min = 0
      Max = 100
      Position = 250
    end
    object CbEarly: TComboBox
      ItemIndex = 1
      Items.Strings = ('a' 'b')
    end
  end)");
  EXPECT_EQ(form.Find<forms::TTrackBar>("TbLate").Position(), 40);
  EXPECT_EQ(form.Find<forms::TTrackBar>("TbDefault").Position(), 2) << "raised to Min";
  EXPECT_EQ(form.Find<forms::TTrackBar>("TbOutside").Position(), 100);
  EXPECT_EQ(form.Find<forms::TComboBox>("CbEarly").ItemIndex(), 1);
}

TEST(FormDefinition, StringsColoursAndIgnoredDesignProperties) {
  TForm form;
  // The caption covers three rules of string syntax: a doubled quote stands for one quote, +
  // continues the string on the next line, and #33 adds the character with code 33, an exclamation
  // mark.
  form.LoadDefinition(R"(object F: TF  // a comment
    Caption = 'It''s ' +
      'joined'#33
    Color = clBtnFace
    Font.Name = 'comic sans ms'
    Font.Height = -11
    Font.Style = [fsBold, fsItalic]
    PixelsPerInch = 96
    object Shape1: TShape
      Brush.Color = $0080FF
      Pen.Color = clRed
      Shape = stRectangle
    end
    object Shape2: TShape
      Brush.Color = 255
    end
    object Label1: TLabel
      Caption = ''
      Transparent = True
    end
  end)");
  EXPECT_EQ(form.Caption, "It's joined!");
  EXPECT_EQ(form.Color, RGB(240, 240, 240));
  EXPECT_EQ(form.FontName, "comic sans ms");
  EXPECT_EQ(form.FontHeight, -11);
  // Hexadecimal $0080FF reads as blue 00, green 80, red FF, which is RGB(255, 128, 0). Shape2's
  // decimal 255 is $0000FF, so only red is set.
  EXPECT_EQ(form.Find<forms::TShape>("Shape1").BrushColor, RGB(255, 128, 0)) << "$BBGGRR";
  EXPECT_EQ(form.Find<forms::TShape>("Shape1").PenColor, RGB(255, 0, 0));
  EXPECT_EQ(form.Find<forms::TShape>("Shape2").BrushColor, RGB(255, 0, 0));
  EXPECT_EQ(form.Control("Label1").Caption, "");
}

TEST(FormDefinition, FaultsAreReportedWithTheirLine) {
  struct Case {
    const char* text;
    const char* expected;  // part of the message, line included
  };
  const Case cases[] = {
      {"Caption = 'x'", "line 1: a definition starts with"},
      {"object F: TF\n  Caption = 'x'\n", "line 3: missing 'end' of object F"},
      {"object F: TF\nend\nend", "line 3: text after the final 'end'"},
      {"object F TF\nend", "line 1: expected ':'"},
      {"object F: TF\n  Caption 'x'\nend", "line 2: expected '=' after Caption"},
      {"object F: TF\n  Caption = 'open\nend", "line 2: unterminated string"},
      {"object F: TF\n  Caption = 12\nend", "line 2: expected a string, found a number"},
      {"object F: TF\n  ClientWidth = 99999999999\nend", "line 2: number too large"},
      {"object F: TF\n  ClientWidth = 12px\nend", "line 2: malformed number"},
      {"object F: TF\n  Colour = 1\nend", "line 2: unknown property Colour of the form"},
      {"object F: TF\n  BorderStyle = bsThick\nend", "line 2: bsThick is not one of"},
      {"object F: TF\n  OnActivate = FormActivate\nend", "line 2: unknown handler FormActivate"},
      {"object F: TF\n  object B: TButton\n  end\nend", "line 2: unknown control class TButton"},
      {"object F: TF\n  object L: TLabel\n    Checked = True\n  end\nend",
       "line 3: unknown property Checked of TLabel"},
      {"object F: TF\n  object R: TRadioButton\n    Checked = Yes\n  end\nend",
       "line 3: expected True or False"},
      {"object F: TF\n  object R: TRadioButton\n    OnClick = RClick\n  end\nend",
       "line 3: unknown handler RClick"},
      {"object F: TF\n  object S: TShape\n    Brush.Color = clPink\n  end\nend",
       "line 3: unknown colour clPink"},
      {"object F: TF\n  object C: TComboBox\n    Items.Strings = (\n      'a'\n      1)\n  "
       "end\nend",
       "line 5: expected a string"},
      {"object F: TF\n  object C: TComboBox\n    Items.Strings = (\n      'a'\n  end\nend",
       "unterminated list"},
      {"object F: TF\n  object L: TLabel\n    object M: TLabel\n    end\n  end\nend",
       "line 3: only a panel holds controls"},
      {"object F: TF\n  object L: TLabel\n  end\n  object L: TEdit\n  end\nend",
       "line 4: a second control named L"},
      {"object F: TF\n  object D: TColorDialog\n    Caption = 'x'\n  end\nend",
       "line 3: unknown property Caption of TColorDialog"},
      {"object F: TF\n  Caption = @\nend", "line 2: unexpected character '@'"},
  };
  for (const Case& c : cases) {
    TForm form;
    try {
      form.LoadDefinition(c.text);
      // Reached only if the load did not throw. An exception of another type is not caught here
      // and fails the test by itself.
      ADD_FAILURE() << "accepted:\n" << c.text;
    } catch (const EFormDefinitionError& e) {
      EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos)
          << "message: " << e.what() << "\nwanted: " << c.expected;
    }
  }
}

TEST(FormDefinition, HandlersAreBoundByNameAndFireOnlyAfterLoading) {
  TForm form;
  int clicks = 0;
  // Binding comes before loading, because an OnClick or OnChange with an unbound name is an error.
  // The lambdas refer to clicks, so the counter has to outlive their last call.
  form.BindHandler("ItemClick", [&] { ++clicks; });
  form.BindHandler("Changed", [&] { ++clicks; });
  form.LoadDefinition(R"(object F: TF
    object A: TRadioButton
      OnClick = ItemClick
    end
    object B: TRadioButton
      OnClick = ItemClick
    end
    object T: TTrackBar
      Position = 5
      OnChange = Changed
    end
  end)");
  EXPECT_EQ(clicks, 0);
  form.Click("A");
  form.Click("B");
  EXPECT_EQ(clicks, 2);
  EXPECT_THROW(form.LoadDefinition("object F: TF\n  object X: TLabel\n  end\nend"),
               EFormDefinitionError)
      << "a form loads once";
}

TEST(FormDefinition, LoadsFromALibraryResourceAndNamesItInErrors) {
  // The table entries point at these bytes and do not own them; static storage keeps them valid
  // while the table is set. They must stay arrays, since sizeof on a pointer would not give the
  // text's length. The - 1 below leaves out the terminating NUL.
  static const char good[] = "object FRes: TFRes\n  Caption = 'From resource'\nend\n";
  static const char bad[] = "object FBad: TFBad\n  Caption = 1\nend\n";
  static const TResourceEntry table[] = {
      {"TFGOOD", reinterpret_cast<const uint8_t*>(good), sizeof good - 1},
      {"TFBAD", reinterpret_cast<const uint8_t*>(bad), sizeof bad - 1},
  };
  SetResourceTable(table, 2);

  TForm form;
  form.LoadFromResource("TFGOOD");
  EXPECT_EQ(form.Caption, "From resource");

  TForm faulty;
  try {
    faulty.LoadFromResource("TFBAD");
    ADD_FAILURE();
  } catch (const EFormDefinitionError& e) {
    // rfind with position 0 can match only at the very start, so a result of 0 means the message
    // begins with this prefix.
    EXPECT_EQ(std::string(e.what()).rfind("Form resource TFBAD, line 2: ", 0), 0u) << e.what();
  }
  TForm missing;
  EXPECT_THROW(missing.LoadFromResource("TFNONE"), EResNotFound);
  // The table would otherwise stay set after this test, so it is cleared for those that follow.
  SetResourceTable(nullptr, 0);
}

}  // namespace
