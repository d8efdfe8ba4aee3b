/*
 * Describes the effect's asset and transition types to the framework through two constant class
 * records, each naming a factory and optional callbacks. RegisterWindModule passes both on, paired
 * with their identifiers.
 */
#include "wind/wind_module.h"

#include "framework/effect_module.h"
#include "wind/wind_asset.h"
#include "wind/wind_transition.h"

const TDXClass kMervoWindClass = {"TMervoWind",
                                  TDXClassKind::Asset,
                                  &CreateAssetObject<TMervoWind>,
                                  &TMervoCustom::GetAssetInfo,
                                  &TMervoWind::GetTransitionInfo,
                                  &TMervoWind::Fields};

// The three null entries are the slots where the asset's record has its callbacks.
const TDXClass kMervoWindTransitionClass = {"TMervoWindTransition",
                                            TDXClassKind::Transition,
                                            &CreateTransitionObject<TMervoWindTransition>,
                                            nullptr,
                                            nullptr,
                                            nullptr};

void RegisterWindModule() {
  // Static, so one flag serves all calls; it is handed to RegisterEffectClasses, not tested here.
  static bool registered = false;
  RegisterEffectClasses(registered, kMervoWindClass, kMervoWindIdentifier,
                        kMervoWindTransitionClass, kMervoWindTransitionIdentifier);
}
