// The processors this process may run on: a container's or taskset's share, not every one the
// machine has.
#pragma once

namespace host {

// At least 1.
int UsableProcessors();

}  // namespace host
