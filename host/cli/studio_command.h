// mervo studio: the window to try transitions in. A program built without windows still has
// the command, and says so when it is chosen.
#pragma once

#include "host/cli/commands.h"

namespace host {

void AddStudioCommand(CLI::App& app, const CommonOptions& common, CommandRun& run);

}  // namespace host
