/*
 * Describes the effect to the class table as two entries, an asset and a transition, and registers
 * both under their fixed identifiers.
 */
#include "water/water_module.h"

#include "framework/effect_module.h"
#include "water/water_asset.h"
#include "water/water_transition.h"

const TDXClass kMervoWaterClass = {"TMervoWater",
                                   TDXClassKind::Asset,
                                   &CreateAssetObject<TMervoWater>,
                                   &TMervoCustom::GetAssetInfo,
                                   &TMervoWater::GetTransitionInfo,
                                   &TMervoWater::Fields};

// Only a factory is supplied here; the duration and field descriptions come through the asset
// entry, whose GetTransitionInfo points back to this one.
const TDXClass kMervoWaterTransitionClass = {"TMervoWaterTransition",
                                             TDXClassKind::Transition,
                                             &CreateTransitionObject<TMervoWaterTransition>,
                                             nullptr,
                                             nullptr,
                                             nullptr};

void RegisterWaterModule() {
  // Static, so later calls pass on the same flag rather than a fresh one.
  static bool registered = false;
  RegisterEffectClasses(registered, kMervoWaterClass, kMervoWaterIdentifier,
                        kMervoWaterTransitionClass, kMervoWaterTransitionIdentifier);
}
