/*
 * Describes the Earth effect's two classes as constant tables of factories and callbacks, and
 * hands both tables with their identifiers to the shared registration routine. The asset's table
 * also supplies info and field callbacks, which the transition's table leaves null.
 */
#include "earth/earth_module.h"

#include "earth/earth_asset.h"
#include "earth/earth_transition.h"
#include "framework/effect_module.h"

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

void RegisterEarthModule() {
  // Static, so the flag keeps its value between calls and every call passes the same one.
  static bool registered = false;
  RegisterEffectClasses(registered, kMervoEarthClass, kMervoEarthIdentifier,
                        kMervoEarthTransitionClass, kMervoEarthTransitionIdentifier);
}
