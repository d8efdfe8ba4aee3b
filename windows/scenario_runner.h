// A host session against a loaded plug-in, the same on every platform: it hands over a fixed
// clock, lists the class table and the registry entries, round-trips every asset's settings,
// draws the thumbnails and renders the fixed scenarios (scenarios.h), printing one line per
// result. The platform's own program loads the library and resolves the entry points; two
// platforms that load the same plug-in sources must print the same lines.
#pragma once

#include <cstdio>

#include "platform/protocol.h"

struct TMervoEntryPoints {
  MervoDllGetClassFormFn GetClassForm = nullptr;
  MervoDllCanUnloadNowFn CanUnloadNow = nullptr;
  MervoDllGetClassObjectFn GetClassObject = nullptr;
  MervoDllGetInterfaceFn GetInterface = nullptr;
  MervoDllGetClassInfoFn GetClassInfo = nullptr;
};

struct TScenarioOptions {
  const char* Only = nullptr;     // run only this scenario and those under it (NAME/...)
  const char* DumpDir = nullptr;  // write the stage after every step as raw pixels there
  bool Steps = false;             // print each step's checksum under its scenario
};

// Runs the session and prints to `out`. Answers 0 when every call succeeded and every check
// held, 1 otherwise (the failing lines say why).
int RunScenarioSession(const TMervoEntryPoints& entry, const TScenarioOptions& options, FILE* out);

// Reads the options shared by both programs from argv[first ..]: --only NAME, --dump DIR,
// --steps. Answers false (after printing why to stderr) on anything else.
bool ParseScenarioOptions(int argc, char** argv, int first, TScenarioOptions& options);
