// The start-up of the loaded library: runs once when the host loads mervo.x32, before any of its
// entry points can be called.
#include "plugin/registration.h"

namespace {

struct TLibraryStartup {
  TLibraryStartup() {
    // An error here would end the host that is loading the library; the library then simply
    // offers the classes registered so far.
    try {
      MervoLibraryStartup();
    } catch (...) {
    }
  }
};

const TLibraryStartup g_startup;

}  // namespace
