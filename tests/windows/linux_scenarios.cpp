// mervo_linux_scenarios: the Linux twin of the Windows test host.
//
//   mervo_linux_scenarios PLUGIN [--only NAME] [--dump DIR] [--steps]
//
// Loads the Linux mervo.x32 with dlopen, resolves the five entry points by name and runs the
// same scenario session as mervo_wintest.exe, so that the two outputs can be compared line by
// line.
#include <dlfcn.h>

#include <cstdio>

#include "windows/scenario_runner.h"

namespace {

template <class Fn>
bool Resolve(void* library, const char* name, Fn& fn) {
  fn = reinterpret_cast<Fn>(dlsym(library, name));
  if (!fn) std::fprintf(stderr, "error: %s is not exported\n", name);
  return fn != nullptr;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc < 2) {
    std::fprintf(stderr, "usage: %s PLUGIN [--only NAME] [--dump DIR] [--steps]\n", argv[0]);
    return 2;
  }
  TScenarioOptions options;
  if (!ParseScenarioOptions(argc, argv, 2, options)) return 2;

  void* library = dlopen(argv[1], RTLD_NOW | RTLD_LOCAL);
  if (!library) {
    std::fprintf(stderr, "error: cannot load %s: %s\n", argv[1], dlerror());
    return 1;
  }
  TMervoEntryPoints entry;
  const bool resolved = Resolve(library, "DllGetClassForm", entry.GetClassForm) &
                        Resolve(library, "DllCanUnloadNow", entry.CanUnloadNow) &
                        Resolve(library, "DllGetClassObject", entry.GetClassObject) &
                        Resolve(library, "DllGetInterface", entry.GetInterface) &
                        Resolve(library, "DllGetClassInfo", entry.GetClassInfo);
  if (!resolved) return 1;
  std::printf("entry points: resolved\n");
  const int result = RunScenarioSession(entry, options, stdout);
  std::fflush(stdout);
  dlclose(library);
  return result;
}
