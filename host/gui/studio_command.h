// The commands the windows add to the program: mervo studio, and the dialog window that
// mervo edit opens when a display answers.
#pragma once

#include "host/commands.h"

namespace host::gui {

void AddStudioCommand(CLI::App& app, const CommonOptions& common, CommandRun& run);

}  // namespace host::gui
