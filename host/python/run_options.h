// What a run is asked for, whichever call asks (render or Transition): the effect, its
// settings by the mixers' names, the cast, the steps' elapsed times and the seed; and the
// plug-in's asset made of them, as the mervo program makes it.
#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "host/lib/easing.h"
#include "host/lib/host_objects.h"
#include "host/lib/plugin.h"
#include "host/lib/settings_options.h"

namespace host::python {

// A cast picture handed in as an array: member 1 of cast library 1, under this name.
struct CastPicture {
  std::string name;
  Picture picture;
};

struct RunOptions {
  std::string effect;
  SettingsOptions settings;
  std::optional<std::vector<uint8_t>> stored;  // a settings stream the settings apply on top of
  std::string cast_file;                       // a picture file, as mervo render --cast
  std::optional<CastPicture> cast_picture;
  int32_t duration = 2000;
  int32_t fps = 30;
  std::optional<std::vector<int32_t>> elapsed;  // instead of the steps at fps
  uint32_t seed = 0;
  Easing easing;  // maps the steps' elapsed times before the engine sees them
};

// Raises HostError for a value the program refuses.
void CheckRunOptions(const RunOptions& options);

// The steps' elapsed times: the given list, else k * 1000 div fps below the duration and then
// the duration, as mervo render steps.
std::vector<int32_t> StepTimes(const RunOptions& options);

// An asset with its settings and the cast it draws from. The asset goes first when this goes,
// under the exclusive hold of PluginCalls().
struct PreparedRun {
  const Effect* effect = nullptr;
  HostMember holder;
  HostCast cast;
  AssetPtr asset;
};

// Under the exclusive hold: the generator reset to the seed (as a new process of the program
// with --seed starts), then the asset of the effect with the settings applied. Raises
// HostError with the program's message.
std::unique_ptr<PreparedRun> PrepareRun(const Plugin& plugin, const RunOptions& options);

}  // namespace host::python
