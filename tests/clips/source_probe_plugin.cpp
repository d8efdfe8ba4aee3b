// A plug-in for the clip tests, built from the kit: its transition keeps the old picture on the
// stage and shows, in column 0, the source the host handed to that very step, and in the
// bottom row's pixel 1 the elapsed time the step was told (blue, green and red bytes, low byte
// first). So the frames it leaves tell which clip frame the host gave each step and what time
// the engine saw, whatever an effect does with them. A second class fails at its third step.
#include <stdexcept>

#include "framework/asset.h"
#include "framework/transition.h"
#include "resources/resource_table.h"

namespace {

// Declared ahead because the asset types below take these records' addresses as template
// arguments, while the records themselves can be defined only once those types are complete.
extern const TDXClass kProbeTransitionClass;
extern const TDXClass kFailingTransitionClass;

// One body serves both assets: the template argument is the only difference between them, and it
// decides which transition class the asset reports.
template <const TDXClass* Transition>
class TProbeAsset : public TMervoCustom {
 public:
  bool InitAsset() override {
    TMervoCustom::InitAsset();
    NameMember("ClipProbe");
    return true;
  }
  static void GetTransitionInfo(TDXTransitionInfo& info) {
    // The base fills the structure first, so the class and duration set afterwards stand whatever
    // it wrote there.
    TMervoCustom::GetTransitionInfo(info);
    info.TransitionClass = Transition;
    info.DefaultDuration = 1000;
  }
  static std::vector<TDXFieldInfo> Fields() { return {}; }
};
using TClipProbeAsset = TProbeAsset<&kProbeTransitionClass>;
using TFailingProbeAsset = TProbeAsset<&kFailingTransitionClass>;

class TClipProbeTransition : public TMervoCustomTransition {
 public:
  using TMervoCustomTransition::TMervoCustomTransition;

  // The base class's step runs first and the marks go on top of what it drew; marking earlier
  // would let that drawing cover them. Its result is returned unchanged, so the probe does not
  // alter when the transition ends.
  bool StepTransition(const TSurface& source, const TSurface& stage, const TRect& rect,
                      int32_t elapsed, int32_t duration) override {
    const bool finished =
        TMervoCustomTransition::StepTransition(source, stage, rect, elapsed, duration);
    // Source and stage are read and written at the same coordinates, so column 0 shows the
    // source's own column 0, one pixel wide over the full height.
    BitBlt(stage, rect.left, rect.top, 1, rect.bottom - rect.top, source, rect.left, rect.top);
    // A rectangle one pixel wide has no pixel 1, and writing there would land outside it.
    if (rect.right - rect.left > 1) {
      // The mask keeps 24 bits and leaves the top byte zero: 500 is 0x0001F4, stored as blue 244,
      // green 1, red 0. Times up to 16777215 read back exactly.
      stage.Row(rect.bottom - 1)[rect.left + 1] = uint32_t(elapsed) & 0xFFFFFFu;
    }
    return finished;
  }

  // Copies the old picture and ignores the new one and the progress values, so beyond the marks a
  // frame shows only the old clip. The loops follow the result's size, so the old image must be at
  // least as large.
  void RenderFrame(TBitmap& old_image, TBitmap&, TBitmap& result, uint8_t, int32_t,
                   int32_t) override {
    for (int32_t y = 0; y < result.Height(); ++y) {
      const uint32_t* from = old_image.Row32(y);
      uint32_t* out = result.Row32(y);
      for (int32_t x = 0; x < result.Width(); ++x) out[x] = from[x];
    }
  }
};

class TFailingProbeTransition : public TClipProbeTransition {
 public:
  using TClipProbeTransition::TClipProbeTransition;

  bool StepTransition(const TSurface& source, const TSurface& stage, const TRect& rect,
                      int32_t elapsed, int32_t duration) override {
    // Counted per object and raised before the test, so the steps at 0 and 33 ms draw normally and
    // the one at 66 ms throws before drawing anything.
    if (++steps_ == 3) throw std::runtime_error("the probe fails at its third step");
    return TClipProbeTransition::StepTransition(source, stage, rect, elapsed, duration);
  }

 private:
  int steps_ = 0;
};

const TDXClass kFailingAssetClass = {"TFailingProbeAsset",
                                     TDXClassKind::Asset,
                                     &CreateAssetObject<TFailingProbeAsset>,
                                     &TFailingProbeAsset::GetAssetInfo,
                                     &TFailingProbeAsset::GetTransitionInfo,
                                     &TFailingProbeAsset::Fields};
// Transition records leave the last three entries null; only the asset records supply information
// functions and fields.
const TDXClass kFailingTransitionClass = {"TFailingProbeTransition",
                                          TDXClassKind::Transition,
                                          &CreateTransitionObject<TFailingProbeTransition>,
                                          nullptr,
                                          nullptr,
                                          nullptr};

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

// The constructor of the global object below does the registration, during the plug-in's static
// initialisation. The records are defined above it, so they are ready when their references are
// passed on.
struct TStartup {
  TStartup() {
    size_t count = 0;
    const TResourceEntry* resources = MervoResourceTable(&count);
    SetResourceTable(resources, count);
    // Each class needs an identifier of its own; these differ only in the last digit.
    RegisterPluginClass(kProbeAssetClass, Identifier("{C1C1C1C1-0000-4000-8000-000000000001}"));
    RegisterPluginClass(kProbeTransitionClass,
                        Identifier("{C1C1C1C1-0000-4000-8000-000000000002}"));
    RegisterPluginClass(TDXRegister::Class(), Identifier("{C1C1C1C1-0000-4000-8000-000000000003}"));
    RegisterPluginClass(kFailingAssetClass, Identifier("{C1C1C1C1-0000-4000-8000-000000000004}"));
    RegisterPluginClass(kFailingTransitionClass,
                        Identifier("{C1C1C1C1-0000-4000-8000-000000000005}"));
  }
} g_startup;

}  // namespace
