// The plug-in the interpreter loaded, once for the process, and the order of calls into it.
// The protocol lets frame_at calls for different transitions overlap; every other call into
// the plug-in comes alone. So a caller holds PluginCalls() shared around frame_at and exclusive
// around anything else. The random generator is the plug-in's global state: resetting it,
// making a run's asset and transition and a whole run between stills happen under one hold.
// None of these is taken with the interpreter's lock held, so that other Python threads go on.
#pragma once

#include <shared_mutex>
#include <string>
#include <vector>

#include "host/lib/plugin.h"

namespace host::python {

// Loads mervo.x32 from the first of `folders` that holds it; a second call keeps the first
// library. Raises HostError when there is no usable library.
void LoadPlugin(const std::vector<std::string>& folders);

// Raises HostError before LoadPlugin succeeded.
const Plugin& LoadedPlugin();

std::shared_mutex& PluginCalls();

}  // namespace host::python
