/*
 * Checks a run's options, works out its step times and builds the asset that the run draws with.
 * CheckRunOptions is called by neither of the other two functions, so a caller runs it first and
 * can then count on a non-empty list of times.
 */
#include "host/python/run_options.h"

#include "host/lib/asset_settings.h"
#include "host/lib/frame_times.h"
#include "host/lib/host_error.h"

namespace host::python {

void CheckRunOptions(const RunOptions& options) {
  if (options.duration < 0) {
    throw HostError("duration " + std::to_string(options.duration) + " is negative");
  }
  if (options.fps < 1 || options.fps > 1000) {
    throw HostError("fps " + std::to_string(options.fps) + " is out of range: 1 to 1000");
  }
  if (options.seed > 86399999u) {
    throw HostError("seed " + std::to_string(options.seed) + " is out of range: 0 to 86399999");
  }
  if (options.elapsed) {
    if (options.elapsed->empty()) throw HostError("elapsed is empty: a run needs a step");
    // Entries are counted from 1 in the message: a negative value at index 0 is reported as entry
    // 1.
    for (size_t i = 0; i < options.elapsed->size(); ++i) {
      if ((*options.elapsed)[i] < 0) {
        throw HostError("elapsed: " + std::to_string((*options.elapsed)[i]) + " (entry " +
                        std::to_string(i + 1) + ") is not a whole number of milliseconds from 0");
      }
    }
  }
}

std::vector<int32_t> StepTimes(const RunOptions& options) {
  return options.elapsed ? *options.elapsed : StepTimesAtFps(options.duration, options.fps);
}

std::unique_ptr<PreparedRun> PrepareRun(const Plugin& plugin, const RunOptions& options) {
  auto run = std::make_unique<PreparedRun>();
  run->effect = &plugin.FindEffect(options.effect);
  plugin.ResetGenerator(options.seed);
  // A copy, since the member name may be filled in below and the options are const.
  SettingsOptions settings = options.settings;
  std::string member = SetUpCast(run->cast, options.cast_file);
  if (options.cast_picture) {
    member = options.cast_picture->name;
    run->cast.AddMember(1, 1, member).SetPicture(options.cast_picture->picture);
  }
  // A member named in the settings wins; otherwise the handed-in picture's name is used, and
  // failing that the cast file's.
  if (!member.empty() && !settings.member) settings.member = member;
  run->asset =
      OpenAsset(plugin, run->effect->asset_class, &run->holder, options.stored, "settings");
  ApplySettings(*run->effect, run->asset.get(), settings, OptionNaming::Parameter);
  return run;
}

}  // namespace host::python
