// A small plug-in built from the kit alone, with one asset class and one transition class whose
// every output can be worked out by hand. The protocol tests load it as test_plugin.x32.
//
// Mode chooses what the run does: 0 a wipe from left to right, 1 an error in BeginTransition,
// 2 an error in every step that renders, 3 an error in EditSettings.
#include <stdexcept>

#include "framework/asset.h"
#include "framework/cast_bitmap.h"
#include "framework/transition.h"
#include "platform/forms/form.h"
#include "platform/kit/stream.h"
#include "platform/rtl/random.h"
#include "resources/resource_table.h"

namespace {

// Registers an asset class, a transition class and the registration class when a static object is
// constructed at load. The asset holds two settings, reached through the stream, the named fields
// and the dialog. Its transition info points at the transition class, whose object reads the
// settings back through its Asset pointer, loads the cast picture in BeginTransition and fills
// each frame in RenderFrame. The transition's record is declared here because the asset takes its
// address before the record can be defined.
extern const TDXClass kTestTransitionClass;

// EditSettings finds RbFailStep and EdName by these names, so a renamed control must be renamed
// there too.
const char* const kTestForm = R"(object FKitTest: TFKitTest
  Caption = 'Kit Test'
  ClientWidth = 200
  ClientHeight = 120
  BorderStyle = bsDialog
  object RbWipe: TRadioButton
    Caption = 'Wipe'
    Checked = True
    TabOrder = 0
  end
  object RbFailStep: TRadioButton
    Caption = 'Fail step'
    TabOrder = 1
  end
  object EdName: TEdit
    Left = 10
    Top = 40
    Width = 100
    Height = 21
    TabOrder = 2
  end
  object Panel1: TPanel
    Enabled = False
    object CbKind: TComboBox
      Style = csDropDownList
      Items.Strings = (
        'One'
        'Two')
    end
  end
  object BtOk: TBitBtn
    Kind = bkOK
  end
  object BtCancel: TBitBtn
    Kind = bkCancel
  end
end
)";

class TKitTestAsset : public TMervoCustom {
 public:
  int32_t Mode = 0;
  std::string CastMemberName;

  bool InitAsset() override {
    TMervoCustom::InitAsset();
    NameMember("KitTestAsset");
    Mode = 0;
    CastMemberName = "drop";
    return true;
  }

  // Reads in the order WriteSettings writes: the leading 1, Mode, then the name. Any other leading
  // number is refused before a member is touched.
  bool ReadSettings(TDXStream& stream) override {
    if (stream.ReadInteger() != 1) return false;
    Mode = stream.ReadInteger();
    CastMemberName = stream.ReadString();
    return true;
  }

  bool WriteSettings(TDXStream& stream) override {
    stream.WriteInteger(1);
    stream.WriteInteger(Mode);
    stream.WriteString(CastMemberName);
    return true;
  }

  bool EditSettings() override {
    // Thrown before the form exists, so this mode fails without showing a dialog.
    if (Mode == 3) throw std::runtime_error("The test dialog failed");
    forms::TForm form;
    form.LoadDefinition(kTestForm);
    // Leaving by anything but OK keeps both settings as they were.
    if (form.ShowModal() != forms::TModalResult::mrOk) return false;
    // The dialog can only choose 2 or 0; an earlier Mode of 1 is replaced on OK.
    Mode = form.Find<forms::TRadioButton>("RbFailStep").Checked() ? 2 : 0;
    CastMemberName = form.Find<forms::TEdit>("EdName").Text;
    return true;
  }

  // Seed exposes the random generator's current state for reading only: SetIntField refuses it. An
  // unknown name answers false and leaves value untouched.
  bool GetIntField(const std::string& name, int32_t& value) const override {
    if (name == "Mode")
      value = Mode;
    else if (name == "Seed")
      value = int32_t(rtl::RandSeed());
    else
      return false;
    return true;
  }
  bool SetIntField(const std::string& name, int32_t value) override {
    if (name != "Mode") return false;
    Mode = value;
    return true;
  }
  bool GetStringField(const std::string& name, std::string& value) const override {
    if (name != "CastMemberName") return false;
    value = CastMemberName;
    return true;
  }
  bool SetStringField(const std::string& name, const std::string& value) override {
    if (name != "CastMemberName") return false;
    CastMemberName = value;
    return true;
  }

  static void GetAssetInfo(const TDXClass& self, TDXAssetInfo& info) {
    TMervoCustom::GetAssetInfo(self, info);
    info.IconName = "";  // the kit's own icon
    // Assigned rather than combined, so the flags set by the family call above are dropped.
    info.Flags = 1u << 1;
  }
  static void GetTransitionInfo(TDXTransitionInfo& info) {
    TMervoCustom::GetTransitionInfo(info);
    info.TransitionClass = &kTestTransitionClass;
    info.DefaultDuration = 1000;
    info.DefaultChunkSize = 7;
    // Published as 1 only together with capability A, which the family's info supplies.
    info.DefaultArea = true;
  }
  // The four labels stand in the order of the Mode values 0 to 3, so a new mode needs both a label
  // and a higher upper bound.
  static std::vector<TDXFieldInfo> Fields() {
    return {{"Mode", TDXFieldType::Integer, 0, 3, {"Wipe", "Fail begin", "Fail step", "Fail edit"}},
            {"CastMemberName", TDXFieldType::String, 0, 0, {}}};
  }
};

// Columns left of progress * width / 255 show the new picture, the rest the old one; the
// top-left pixel shows the cast member's top-left pixel when the member loaded.
class TKitTestTransition : public TMervoCustomTransition {
 public:
  using TMervoCustomTransition::TMervoCustomTransition;

  void BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                       const TRect& rect) override {
    TMervoCustomTransition::BeginTransition(snapshot, width, height, rect);
    // Comes after the base has begun but before the cast picture is loaded, so a failed start
    // leaves FCast unfilled.
    if (Settings().Mode == 1) throw std::runtime_error("The test run could not start");
    LoadCastBitmap(*this, Settings().CastMemberName, "", FCast);
  }

  void RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress,
                   int32_t, int32_t) override {
    if (Settings().Mode == 2) throw std::runtime_error("The test frame failed");
    // Multiplying before dividing keeps the fraction: at width 200, progress 128 gives 25600 / 255
    // = 100. Progress 0 gives 0, all old picture, and 255 gives the full width, all new.
    const int32_t edge = progress * result.Width() / 255;
    // The result's size bounds the loops, so both source pictures must be at least as large and
    // hold 32-bit pixels.
    for (int32_t y = 0; y < result.Height(); ++y) {
      const uint32_t* from = old_image.Row32(y);
      const uint32_t* to = new_image.Row32(y);
      uint32_t* out = result.Row32(y);
      for (int32_t x = 0; x < result.Width(); ++x) out[x] = x < edge ? to[x] : from[x];
    }
    // Done after the copy loop, which would otherwise overwrite the pixel. Either bitmap being
    // empty leaves no first row to use.
    if (!FCast.Empty() && !result.Empty()) result.Row32(0)[0] = FCast.Row32(0)[0];
  }

 private:
  // The cast is unchecked; it holds because TKitTestAsset's transition info is what names this
  // class.
  const TKitTestAsset& Settings() const { return *static_cast<const TKitTestAsset*>(Asset); }
  // Loaded once a run and read again by every frame.
  TBitmap FCast;
};

const TDXClass kTestAssetClass = {"TKitTestAsset",
                                  TDXClassKind::Asset,
                                  &CreateAssetObject<TKitTestAsset>,
                                  &TKitTestAsset::GetAssetInfo,
                                  &TKitTestAsset::GetTransitionInfo,
                                  &TKitTestAsset::Fields};
// Only the factory is given: the asset's record carries the info callbacks and the fields.
const TDXClass kTestTransitionClass = {"TKitTestTransition",
                                       TDXClassKind::Transition,
                                       &CreateTransitionObject<TKitTestTransition>,
                                       nullptr,
                                       nullptr,
                                       nullptr};

TGUID Identifier(const char* text) {
  TGUID guid{};
  ParseGUID(text, guid);
  return guid;
}

// Defined after both class records, so they are initialised before the constructor registers them.
struct TStartup {
  TStartup() {
    size_t count = 0;
    const TResourceEntry* resources = MervoResourceTable(&count);
    SetResourceTable(resources, count);
    RegisterPluginClass(kTestAssetClass, Identifier("{11111111-2222-3333-4444-555555555555}"));
    RegisterPluginClass(kTestTransitionClass, Identifier("{66666666-7777-8888-9999-AAAAAAAAAAAA}"));
    // Registered last, the same place it has in the library's own class table.
    RegisterPluginClass(TDXRegister::Class(), Identifier("{BBBBBBBB-CCCC-DDDD-EEEE-FFFFFFFFFFFF}"));
  }
} g_startup;

}  // namespace
