// mervo_wintest.exe: the console test host of the Windows plug-in.
//
//   mervo_wintest.exe [PLUGIN] [--only NAME] [--dump DIR] [--steps]
//
// Loads PLUGIN (mervo.x32 beside the program when left out) with LoadLibrary, resolves the five
// entry points by name and by ordinal, checks that both give the same function, and runs the
// scenario session (scenario_runner.h). The exit code is 0 when everything held.
//
// The lean Windows headers leave out the COM declarations of DllCanUnloadNow and
// DllGetClassObject, which would clash with the plug-in protocol's own entry points.
#define WIN32_LEAN_AND_MEAN
#include <fcntl.h>
#include <io.h>
#include <windows.h>

#include <cstdio>
#include <cstring>
#include <string>

#include "windows/scenario_runner.h"

namespace {

struct TExport {
  const char* Name;
  WORD Ordinal;
};

// The exports of mervo.x32, by name and ordinal (mervo.def).
constexpr TExport kExports[] = {
    {"DllGetClassForm", 1}, {"DllCanUnloadNow", 2}, {"DllGetClassObject", 3},
    {"DllGetInterface", 4}, {"DllGetClassInfo", 5},
};

std::string DefaultPluginPath() {
  char path[MAX_PATH];
  const DWORD n = GetModuleFileNameA(nullptr, path, MAX_PATH);
  std::string dir(path, n < MAX_PATH ? n : 0);
  const size_t slash = dir.find_last_of("\\/");
  dir = slash == std::string::npos ? "" : dir.substr(0, slash + 1);
  return dir + "mervo.x32";
}

// FARPROC to a typed entry point, through the generic function pointer type so that the
// compiler knows the conversion is meant.
template <class Fn>
Fn As(FARPROC proc) {
  return reinterpret_cast<Fn>(reinterpret_cast<void (*)(void)>(proc));
}

bool ResolveEntryPoints(HMODULE library, TMervoEntryPoints& entry) {
  FARPROC procs[5] = {};
  bool ok = true;
  for (size_t i = 0; i < 5; ++i) {
    const TExport& e = kExports[i];
    procs[i] = GetProcAddress(library, e.Name);
    FARPROC by_ordinal = GetProcAddress(library, MAKEINTRESOURCEA(e.Ordinal));
    if (!procs[i] || !by_ordinal) {
      std::fprintf(stderr, "error: %s (ordinal %u) is not exported: name %s, ordinal %s\n", e.Name,
                   unsigned(e.Ordinal), procs[i] ? "found" : "missing",
                   by_ordinal ? "found" : "missing");
      ok = false;
    } else if (procs[i] != by_ordinal) {
      std::fprintf(stderr, "error: ordinal %u is not %s\n", unsigned(e.Ordinal), e.Name);
      ok = false;
    }
  }
  if (!ok) return false;
  entry.GetClassForm = As<MervoDllGetClassFormFn>(procs[0]);
  entry.CanUnloadNow = As<MervoDllCanUnloadNowFn>(procs[1]);
  entry.GetClassObject = As<MervoDllGetClassObjectFn>(procs[2]);
  entry.GetInterface = As<MervoDllGetInterfaceFn>(procs[3]);
  entry.GetClassInfo = As<MervoDllGetClassInfoFn>(procs[4]);
  std::fprintf(stderr, "exports: the five entry points match their ordinals 1 to 5\n");
  return true;
}

}  // namespace

int main(int argc, char** argv) {
  int first_option = 1;
  std::string plugin = DefaultPluginPath();
  if (argc > 1 && std::strncmp(argv[1], "--", 2) != 0) {
    plugin = argv[1];
    first_option = 2;
  }
  TScenarioOptions options;
  if (!ParseScenarioOptions(argc, argv, first_option, options)) return 2;

  HMODULE library = LoadLibraryA(plugin.c_str());
  if (!library) {
    std::fprintf(stderr, "error: cannot load %s (error %lu)\n", plugin.c_str(),
                 static_cast<unsigned long>(GetLastError()));
    return 1;
  }
  // Plain line feeds, so that the output compares byte for byte with the Linux program's.
  _setmode(_fileno(stdout), _O_BINARY);
  TMervoEntryPoints entry;
  if (!ResolveEntryPoints(library, entry)) return 1;
  std::printf("entry points: resolved\n");
  const int result = RunScenarioSession(entry, options, stdout);
  std::fflush(stdout);
  FreeLibrary(library);
  return result;
}
