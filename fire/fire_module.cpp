#include "fire/fire_module.h"

#include <stdexcept>
#include <string>

#include "fire/fire_asset.h"
#include "fire/fire_transition.h"

const TDXClass kMervoFireClass = {"TMervoFire",
                                  TDXClassKind::Asset,
                                  &CreateAssetObject<TMervoFire>,
                                  &TMervoCustom::GetAssetInfo,
                                  &TMervoFire::GetTransitionInfo,
                                  &TMervoFire::Fields};

const TDXClass kMervoFireTransitionClass = {"TMervoFireTransition",
                                            TDXClassKind::Transition,
                                            &CreateTransitionObject<TMervoFireTransition>,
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

void RegisterFireModule() {
  static bool registered = false;
  if (registered) return;
  registered = true;
  RegisterPluginClass(kMervoFireClass, Identifier(kMervoFireIdentifier));
  RegisterPluginClass(kMervoFireTransitionClass, Identifier(kMervoFireTransitionIdentifier));
}
