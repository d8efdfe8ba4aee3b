#include "earth/earth_module.h"

// Placeholder until the effect lands: registers nothing yet.
void RegisterEarthModule() {}
