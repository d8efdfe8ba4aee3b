/*
 * Describes the asset and its transition as two class records, each with a creator function, and
 * registers both together under their identifiers.
 */
#include "fire/fire_module.h"

#include "fire/fire_asset.h"
#include "fire/fire_transition.h"
#include "framework/effect_module.h"

const TDXClass kMervoFireClass = {"TMervoFire",
                                  TDXClassKind::Asset,
                                  &CreateAssetObject<TMervoFire>,
                                  &TMervoCustom::GetAssetInfo,
                                  &TMervoFire::GetTransitionInfo,
                                  &TMervoFire::Fields};

// The last three entries, which hold the information and field functions in the asset's record,
// are null here.
const TDXClass kMervoFireTransitionClass = {"TMervoFireTransition",
                                            TDXClassKind::Transition,
                                            &CreateTransitionObject<TMervoFireTransition>,
                                            nullptr,
                                            nullptr,
                                            nullptr};

void RegisterFireModule() {
  // The flag outlives the call, so RegisterEffectClasses can tell a repeated call from the first.
  static bool registered = false;
  RegisterEffectClasses(registered, kMervoFireClass, kMervoFireIdentifier,
                        kMervoFireTransitionClass, kMervoFireTransitionIdentifier);
}
