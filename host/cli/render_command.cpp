// mervo render EFFECT FROM TO [options]: one transition between two pictures.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "host/cli/commands.h"
#include "host/lib/asset_settings.h"
#include "host/lib/fit.h"
#include "host/lib/frame_sink.h"
#include "host/lib/frame_times.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/plugin.h"
#include "host/lib/settings_options.h"
#include "host/lib/transition_run.h"

namespace host {
namespace {

struct RenderOptions {
  std::string effect, from, to, out;
  SettingsOptions settings;
  bool border = false, no_border = false;
  std::string cast;
  std::string settings_file;
  int32_t duration = 2000;
  int32_t fps = 30;
  std::string elapsed;
  std::optional<uint32_t> seed;
  bool list = false;
  bool timing = false;
};

std::string Captions(const Field* field) {
  if (!field || field->captions.empty()) return "";
  std::string text;
  for (size_t i = 0; i < field->captions.size(); ++i) {
    text += (i ? ", " : "") + std::to_string(i) + " \"" + field->captions[i] + "\"";
  }
  return text;
}

void PrintList(const Plugin& plugin) {
  if (plugin.effects().empty()) std::cout << "The plug-in registers no effect.\n";
  for (const Effect& effect : plugin.effects()) {
    std::cout << effect.symbol << "\n";
    const std::string kinds = Captions(effect.FindField("Mode"));
    const std::string directions = Captions(effect.FindField("Direction"));
    std::cout << "  kinds:      " << (kinds.empty() ? "(none)" : kinds) << "\n";
    if (!directions.empty()) std::cout << "  directions: " << directions << "\n";
    std::string settings;
    for (const Field& field : effect.fields) {
      settings += (settings.empty() ? "" : ", ") + field.name;
      if (field.type == MERVO_FIELD_INTEGER && field.captions.empty() && field.max > field.min) {
        settings += " " + std::to_string(field.min) + ".." + std::to_string(field.max);
      }
    }
    std::cout << "  settings:   " << settings << "\n";
  }
}

void PrintTiming(const RunOutcome& outcome, double total_seconds) {
  const double other = total_seconds - outcome.step_seconds - outcome.sink_seconds;
  std::fprintf(stderr,
               "timing: %.1f ms in all; %.1f ms in the plug-in's steps (%d), %.1f ms writing "
               "frames, %.1f ms else; %.1f%% outside the steps\n",
               total_seconds * 1e3, outcome.step_seconds * 1e3, outcome.steps,
               outcome.sink_seconds * 1e3, other * 1e3,
               100.0 * (total_seconds - outcome.step_seconds) / total_seconds);
}

int Render(const CommonOptions& common, RenderOptions& o) {
  const auto started = std::chrono::steady_clock::now();
  const std::unique_ptr<Plugin> plugin = Plugin::Load(common.plugins, o.seed);
  if (o.list) {
    PrintList(*plugin);
    return 0;
  }
  if (o.effect.empty() || o.from.empty() || o.to.empty()) {
    throw HostError("render needs EFFECT FROM TO (see mervo render --help)");
  }
  if (o.out.empty()) throw HostError("render needs -o OUT (see mervo render --help)");
  const Effect& effect = plugin->FindEffect(o.effect);
  const std::vector<int32_t> elapsed =
      o.elapsed.empty() ? StepTimesAtFps(o.duration, o.fps) : ParseElapsedList(o.elapsed);

  Picture stage = ReadPicture(o.from, "FROM", kStageBytesPerPixel);
  DropAlpha(stage);
  const Picture target =
      FitToStage(ReadPicture(o.to, "TO"), stage.width, stage.height, "TO picture " + o.to);

  HostCast cast;
  const std::string member = SetUpCast(cast, o.cast);
  if (!member.empty() && !o.settings.member) o.settings.member = member;
  if (o.border) o.settings.border = true;
  if (o.no_border) o.settings.border = false;

  HostMember holder;
  std::optional<std::vector<uint8_t>> stored;
  if (!o.settings_file.empty()) stored = ReadFileBytes(o.settings_file, "settings");
  const AssetPtr asset = OpenAsset(*plugin, effect.asset_class, &holder, stored, o.settings_file);
  ApplySettings(effect, asset.get(), o.settings);

  const std::unique_ptr<FrameSink> sink =
      OpenFrameSink(o.out, SinkOptions{stage.width, stage.height, o.fps, true});
  RunRequest request{asset.get(), &cast, &elapsed, o.duration};
  Progress progress(!common.quiet, "render " + effect.ShortName(), int64_t(elapsed.size()));
  const RunOutcome outcome = RunTransition(*plugin, request, stage, target, *sink, &progress);
  sink->Commit();
  progress.Finish();
  if (o.timing) {
    PrintTiming(outcome,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  if (!outcome.error.empty()) {
    Warn(effect.ShortName() + " failed at " + outcome.error +
         "; the transition ended there, showing the TO picture (" + sink->Description() + ")");
    return 1;
  }
  return 0;
}

}  // namespace

void AddRenderCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  auto options = std::make_shared<RenderOptions>();
  RenderOptions& o = *options;
  CLI::App* cmd = app.add_subcommand(
      "render",
      "Render one transition from FROM to TO. The stage has the size of FROM; TO is scaled to fit "
      "it, keeping its proportions, with black bars where it does not reach. OUT ending in / (or "
      "a folder) gets 0000.png (the stage after step 0), 0001.png, ... and final.png; .y4m is "
      "written directly; .mp4, .webm, .mkv and .gif go through ffmpeg.");
  cmd->add_option("EFFECT", o.effect, "Effect by its symbol, with or without Mervo, any case");
  cmd->add_option("FROM", o.from, "The picture on the stage when the transition starts");
  cmd->add_option("TO", o.to, "The picture it leads to");
  cmd->add_option("-o,--output", o.out,
                  "Folder/ for PNG frames, or a .y4m/.mp4/.webm/.mkv/.gif file");
  cmd->add_flag("--list", o.list, "List the registered effects with their kinds and directions");
  cmd->add_option("--kind", o.settings.kind, "The kind, by its caption (any case) or number");
  cmd->add_option("--direction", o.settings.direction, "The direction, by caption or number");
  cmd->add_option("--size", o.settings.size, "Size setting (Wind: radius percentage)");
  cmd->add_option("--deformation", o.settings.deformation, "Deformation of the pieces (Earth)");
  cmd->add_option("--pieces", o.settings.pieces, "Pieces across and down, XxY (Earth)");
  cmd->add_flag("--border", o.border, "Outline every piece (Earth)");
  cmd->add_flag("--no-border", o.no_border, "Do not outline the pieces (Earth)")
      ->excludes("--border");
  cmd->add_option("--start-color", o.settings.start_color, "Flame colour, #RRGGBB (Fire)");
  cmd->add_option("--end-color", o.settings.end_color, "Second flame colour, #RRGGBB (Fire)");
  cmd->add_option("--cast", o.cast,
                  "A picture that becomes member 1 of cast library 1, named after the file's "
                  "stem, and the asset's CastMemberName");
  cmd->add_option("--member", o.settings.member, "The asset's CastMemberName (a name or number)");
  cmd->add_option("--settings", o.settings_file,
                  "A settings stream as the asset writes it; the options above apply on top");
  cmd->add_option("--duration", o.duration, "Duration in milliseconds")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--fps", o.fps, "Frames a second: step k at k * 1000 div N ms")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000));
  cmd->add_option("--elapsed", o.elapsed,
                  "The steps' elapsed times in ms, comma-separated, instead of --fps steps");
  AddSeedOption(*cmd, o.seed);
  cmd->add_flag("--timing", o.timing, "Print where the time went on stderr");
  cmd->callback(
      [&run, &common, options] { run = [&common, options] { return Render(common, *options); }; });
}

}  // namespace host
