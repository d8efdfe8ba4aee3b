// The class registration every effect module does at start-up.
#pragma once

#include "platform/kit/classes.h"

// Enters the effect's asset class, then its transition class, in the class table under their
// identifiers (registry text "{...}"), the first time it is called; later calls do nothing.
void RegisterEffectClasses(bool& registered, const TDXClass& asset, const char* asset_identifier,
                           const TDXClass& transition, const char* transition_identifier);
