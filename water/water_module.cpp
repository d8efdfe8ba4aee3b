#include "water/water_module.h"

// Placeholder until the effect lands: registers nothing yet.
void RegisterWaterModule() {}
