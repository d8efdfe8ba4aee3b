/*
 * Fills the kit's tables in a fixed order: version and resources first, then the effect modules,
 * and the registration class last.
 */
#include "plugin/registration.h"

#include <stdexcept>

#include "earth/earth_module.h"
#include "fire/fire_module.h"
#include "platform/kit/resources.h"
#include "resources/resource_table.h"
#include "water/water_module.h"
#include "wind/wind_module.h"

void MervoLibraryStartup() {
  static bool started = false;
  if (started) return;
  // Set before the work, so a call made after an exception returns at once and registers no class
  // a second time.
  started = true;
  SetLibraryVersion(MERVO_VERSION);

  size_t count = 0;
  const TResourceEntry* resources = MervoResourceTable(&count);
  SetResourceTable(resources, count);

  RegisterWaterModule();
  RegisterFireModule();
  RegisterWindModule();
  RegisterEarthModule();

  TGUID library{};
  if (!ParseGUID(kMervoLibraryIdentifier, library)) {
    throw std::logic_error("The library identifier does not parse");
  }
  RegisterPluginClass(TDXRegister::Class(), library);
}
