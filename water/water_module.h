// Registers the Water effect's asset and transition classes in the class table, once.
#pragma once

#include "platform/kit/classes.h"

// The class references of TMervoWater and TMervoWaterTransition.
extern const TDXClass kMervoWaterClass;
extern const TDXClass kMervoWaterTransitionClass;

// The identifiers they are registered under; movies store them, so they never change.
inline constexpr const char* kMervoWaterIdentifier = "{5E396A67-D318-4D8E-A50D-834CA5CA7AE0}";
inline constexpr const char* kMervoWaterTransitionIdentifier =
    "{8B953E35-6630-4026-86D8-C9D58F9B8361}";

void RegisterWaterModule();
