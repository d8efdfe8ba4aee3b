// Registers the Wind effect's asset and transition classes in the class table, once.
#pragma once

#include "platform/kit/classes.h"

// The class references of TMervoWind and TMervoWindTransition.
extern const TDXClass kMervoWindClass;
extern const TDXClass kMervoWindTransitionClass;

// The identifiers they are registered under; movies store them, so they never change.
inline constexpr const char* kMervoWindIdentifier = "{35EAFA71-8C7C-46E2-8195-E6F8162EB1E2}";
inline constexpr const char* kMervoWindTransitionIdentifier =
    "{66737141-71BE-4390-8D1F-7509A42AAF95}";

void RegisterWindModule();
