#include "fire/fire_module.h"

// Placeholder until the effect lands: registers nothing yet.
void RegisterFireModule() {}
