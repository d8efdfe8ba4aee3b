// Registers the Earth effect's asset and transition classes in the class table, once.
#pragma once

#include "platform/kit/classes.h"

// The class references of TMervoEarth and TMervoEarthTransition.
extern const TDXClass kMervoEarthClass;
extern const TDXClass kMervoEarthTransitionClass;

// The identifiers they are registered under; movies store them, so they never change.
inline constexpr const char* kMervoEarthIdentifier = "{CFD48B57-180C-436C-9C38-DF86D7DC98D6}";
inline constexpr const char* kMervoEarthTransitionIdentifier =
    "{F2C78F9D-AA64-4768-AAC7-F4A040A693A4}";

void RegisterEarthModule();
