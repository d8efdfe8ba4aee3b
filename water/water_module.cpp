#include "water/water_module.h"

#include <stdexcept>

#include "water/water_asset.h"
#include "water/water_transition.h"

const TDXClass kMervoWaterClass = {"TMervoWater",
                                   TDXClassKind::Asset,
                                   &CreateAssetObject<TMervoWater>,
                                   &TMervoCustom::GetAssetInfo,
                                   &TMervoWater::GetTransitionInfo,
                                   &TMervoWater::Fields};

const TDXClass kMervoWaterTransitionClass = {"TMervoWaterTransition",
                                             TDXClassKind::Transition,
                                             &CreateTransitionObject<TMervoWaterTransition>,
                                             nullptr,
                                             nullptr,
                                             nullptr};

namespace {

TGUID Identifier(const char* text) {
  TGUID guid{};
  if (!ParseGUID(text, guid)) throw std::logic_error(std::string("Bad class identifier ") + text);
  return guid;
}

}  // namespace

void RegisterWaterModule() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterPluginClass(kMervoWaterClass, Identifier(kMervoWaterIdentifier));
  RegisterPluginClass(kMervoWaterTransitionClass, Identifier(kMervoWaterTransitionIdentifier));
}
