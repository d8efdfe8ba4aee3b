// Registers the Fire effect's asset and transition classes in the class table, once.
#pragma once

#include "platform/kit/classes.h"

// The class references of TMervoFire and TMervoFireTransition.
extern const TDXClass kMervoFireClass;
extern const TDXClass kMervoFireTransitionClass;

// The identifiers they are registered under; movies store them, so they never change.
inline constexpr const char* kMervoFireIdentifier = "{2E345882-2D18-474F-8D44-2DF401CA1170}";
inline constexpr const char* kMervoFireTransitionIdentifier =
    "{BC948125-792E-4831-A91E-4B86F0536361}";

void RegisterFireModule();
