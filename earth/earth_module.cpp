#include "earth/earth_module.h"

#include <stdexcept>
#include <string>

#include "earth/earth_asset.h"
#include "earth/earth_transition.h"

const TDXClass kMervoEarthClass = {"TMervoEarth",
                                   TDXClassKind::Asset,
                                   &CreateAssetObject<TMervoEarth>,
                                   &TMervoCustom::GetAssetInfo,
                                   &TMervoEarth::GetTransitionInfo,
                                   &TMervoEarth::Fields};

const TDXClass kMervoEarthTransitionClass = {"TMervoEarthTransition",
                                             TDXClassKind::Transition,
                                             &CreateTransitionObject<TMervoEarthTransition>,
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

void RegisterEarthModule() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterPluginClass(kMervoEarthClass, Identifier(kMervoEarthIdentifier));
  RegisterPluginClass(kMervoEarthTransitionClass, Identifier(kMervoEarthTransitionIdentifier));
}
