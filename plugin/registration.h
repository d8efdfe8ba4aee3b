// The library's start-up: the class table and the resource table, filled once.
#pragma once

#include "platform/kit/classes.h"

// The identifier of the registration class, the library's own identifier.
inline constexpr const char* kMervoLibraryIdentifier = "{73C3DA71-C8D6-44BB-A221-AFB2549094F0}";

// Registers the four effects (Water, Fire, Wind, Earth; each its asset class, then its transition
// class) and then the registration class under the library identifier, and installs the
// embedded resources. Running it again changes nothing. The loaded library runs it at load;
// tests run it in-process.
//
// The random generator is seeded by the kit at the host's first call into the library, from the
// clock the host hands over in that call (see DllGetInterface).
void MervoLibraryStartup();
