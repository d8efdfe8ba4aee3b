// The table of the library's embedded resources (bitmaps and form definitions), for
// SetResourceTable.
#pragma once

#include <cstddef>

#include "platform/kit/resources.h"

// The entries, in the order of their file names; `count` receives how many there are.
const TResourceEntry* MervoResourceTable(size_t* count);
