// render(): one run between two still pictures, as `mervo render` makes it, every frame kept.
#pragma once

#include <cstdint>
#include <vector>

#include "host/lib/picture.h"
#include "host/python/run_options.h"

namespace host::python {

// The stage after every step, as RGB rows (0000.png, 0001.png, ... of the program): from
// `stage` (the old picture, which sets the stage's size) to `given` fitted to it. Takes the
// exclusive hold of the plug-in for the whole run. Raises HostError with the program's message
// for bad options and when the transition fails.
std::vector<std::vector<uint8_t>> RenderStills(const RunOptions& options, Picture& stage,
                                               const Picture& given);

}  // namespace host::python
