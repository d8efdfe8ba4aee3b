#include "wind/wind_module.h"

// Placeholder until the effect lands: registers nothing yet.
void RegisterWindModule() {}
