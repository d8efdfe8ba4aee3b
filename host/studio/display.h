// Whether windows can be shown: DISPLAY is set and its X server answers.
#pragma once

namespace host::studio {

bool DisplayAvailable();

}  // namespace host::studio
