// A plug-in for the clip tests, built from the kit: its transition keeps the old picture on the
// stage and shows, in column 0, the source the host handed to that very step. So the frames it
// leaves tell which clip frame the host gave each step, whatever an effect does with it.
#include "framework/asset.h"
#include "framework/transition.h"
#include "resources/resource_table.h"

namespace {

extern const TDXClass kProbeTransitionClass;

class TClipProbeAsset : public TMervoCustom {
 public:
  bool InitAsset() override {
    TMervoCustom::InitAsset();
    NameMember("ClipProbe");
    return true;
  }
  static void GetTransitionInfo(TDXTransitionInfo& info) {
    TMervoCustom::GetTransitionInfo(info);
    info.TransitionClass = &kProbeTransitionClass;
    info.DefaultDuration = 1000;
  }
  static std::vector<TDXFieldInfo> Fields() { return {}; }
};

class TClipProbeTransition : public TMervoCustomTransition {
 public:
  using TMervoCustomTransition::TMervoCustomTransition;

  bool StepTransition(const TSurface& source, const TSurface& stage, const TRect& rect,
                      int32_t elapsed, int32_t duration) override {
    const bool finished =
        TMervoCustomTransition::StepTransition(source, stage, rect, elapsed, duration);
    BitBlt(stage, rect.left, rect.top, 1, rect.bottom - rect.top, source, rect.left, rect.top);
    return finished;
  }

  void RenderFrame(TBitmap& old_image, TBitmap&, TBitmap& result, uint8_t, int32_t,
                   int32_t) override {
    for (int32_t y = 0; y < result.Height(); ++y) {
      const uint32_t* from = old_image.Row32(y);
      uint32_t* out = result.Row32(y);
      for (int32_t x = 0; x < result.Width(); ++x) out[x] = from[x];
    }
  }
};

const TDXClass kProbeAssetClass = {"TClipProbeAsset",
                                   TDXClassKind::Asset,
                                   &CreateAssetObject<TClipProbeAsset>,
                                   &TClipProbeAsset::GetAssetInfo,
                                   &TClipProbeAsset::GetTransitionInfo,
                                   &TClipProbeAsset::Fields};
const TDXClass kProbeTransitionClass = {"TClipProbeTransition",
                                        TDXClassKind::Transition,
                                        &CreateTransitionObject<TClipProbeTransition>,
                                        nullptr,
                                        nullptr,
                                        nullptr};

TGUID Identifier(const char* text) {
  TGUID guid{};
  ParseGUID(text, guid);
  return guid;
}

struct TStartup {
  TStartup() {
    size_t count = 0;
    const TResourceEntry* resources = MervoResourceTable(&count);
    SetResourceTable(resources, count);
    RegisterPluginClass(kProbeAssetClass, Identifier("{C1C1C1C1-0000-4000-8000-000000000001}"));
    RegisterPluginClass(kProbeTransitionClass,
                        Identifier("{C1C1C1C1-0000-4000-8000-000000000002}"));
    RegisterPluginClass(TDXRegister::Class(), Identifier("{C1C1C1C1-0000-4000-8000-000000000003}"));
  }
} g_startup;

}  // namespace
