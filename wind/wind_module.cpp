#include "wind/wind_module.h"

#include <stdexcept>
#include <string>

#include "wind/wind_asset.h"
#include "wind/wind_transition.h"

const TDXClass kMervoWindClass = {"TMervoWind",
                                  TDXClassKind::Asset,
                                  &CreateAssetObject<TMervoWind>,
                                  &TMervoCustom::GetAssetInfo,
                                  &TMervoWind::GetTransitionInfo,
                                  &TMervoWind::Fields};

const TDXClass kMervoWindTransitionClass = {"TMervoWindTransition",
                                            TDXClassKind::Transition,
                                            &CreateTransitionObject<TMervoWindTransition>,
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

void RegisterWindModule() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterPluginClass(kMervoWindClass, Identifier(kMervoWindIdentifier));
  RegisterPluginClass(kMervoWindTransitionClass, Identifier(kMervoWindTransitionIdentifier));
}
