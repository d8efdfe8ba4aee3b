// mervo render EFFECT FROM TO [options]: one transition between two pictures.
#include <chrono>
#include <cstdio>
#include <iostream>
#include <memory>

#include "host/cli/commands.h"
#include "host/lib/asset_settings.h"
#include "host/lib/audio_mix.h"
#include "host/lib/fit.h"
#include "host/lib/frame_sink.h"
#include "host/lib/frame_times.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/plugin.h"
#include "host/lib/settings_options.h"
#include "host/lib/transition_run.h"
#include "host/lib/video_source.h"

namespace host {
namespace {

struct RenderOptions {
  std::string effect, from, to, out;
  AssetOptions asset;
  int32_t duration = 2000;
  int32_t fps = 30;
  std::string elapsed;
  std::optional<uint32_t> seed;
  std::optional<int64_t> from_time, to_time;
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

// FROM and TO, pictures or video clips: the stage at the start, and what it leads to (a
// picture, or a clip playing from its in-point).
struct Ends {
  explicit Ends(const RenderOptions& o) {
    if (IsPictureFile(o.from)) {
      if (o.from_time)
        throw HostError("--from-time needs a video FROM; " + o.from + " is a picture");
      stage = ReadPicture(o.from, "FROM", kStageBytesPerPixel);
      DropAlpha(stage);
    } else {
      from_clip = ProbeClip(o.from, "FROM");
      CheckFits("the stage", from_clip->width, from_clip->height, kStageBytesPerPixel);
      from_time = o.from_time.value_or(from_clip->duration_ms);
      if (from_time > from_clip->duration_ms) {
        throw HostError("FROM: " + o.from + " is " + std::to_string(from_clip->duration_ms) +
                        " ms long: --from-time " + std::to_string(from_time) + " is past its end");
      }
      stage = ClipFrameAt(*from_clip, from_time, from_clip->width, from_clip->height);
    }
    if (IsPictureFile(o.to)) {
      if (o.to_time) throw HostError("--to-time needs a video TO; " + o.to + " is a picture");
      target = FitToStage(ReadPicture(o.to, "TO"), stage.width, stage.height, "TO picture " + o.to);
    } else {
      to_clip = ProbeClip(o.to, "TO");
      to_time = o.to_time.value_or(0);
      playing = std::make_unique<VideoSource>(*to_clip, to_time, o.fps, stage.width, stage.height);
    }
  }

  // FROM's sound from its frame on fades out over the run as TO's fades in.
  std::unique_ptr<AudioTrack> MixSound(int64_t frames, int32_t fps) const {
    const int64_t total = AudioSampleOf(frames, fps);
    std::vector<AudioPiece> pieces;
    if (from_clip) pieces.push_back(AudioPiece{&*from_clip, from_time, 0, total, 0, total});
    if (to_clip) pieces.push_back(AudioPiece{&*to_clip, to_time, 0, total, total, 0});
    return MixAudio(pieces, total);
  }

  Picture stage;
  Picture target;
  std::optional<ClipInfo> from_clip, to_clip;
  int64_t from_time = 0, to_time = 0;
  std::unique_ptr<VideoSource> playing;
};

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
  RefuseOutputOverInputs(o.out, {{o.from, "FROM"},
                                 {o.to, "TO"},
                                 {o.asset.cast, "cast"},
                                 {o.asset.settings_file, "settings"}});
  const Effect& effect = plugin->FindEffect(o.effect);
  const std::vector<int32_t> elapsed =
      o.elapsed.empty() ? StepTimesAtFps(o.duration, o.fps) : ParseElapsedList(o.elapsed);

  Ends ends(o);
  Picture& stage = ends.stage;
  if (ends.to_clip && ends.to_time + o.duration > ends.to_clip->duration_ms) {
    Warn("TO: " + o.to + " is " + std::to_string(ends.to_clip->duration_ms) +
         " ms long, shorter than --to-time + --duration (" +
         std::to_string(ends.to_time + o.duration) + " ms): its last frame holds");
  }

  HostCast cast;
  HostMember holder;
  const AssetPtr asset = PrepareAsset(*plugin, effect, o.asset, cast, holder);

  const int64_t frames = int64_t(elapsed.size()) + 1;
  const std::unique_ptr<AudioTrack> sound =
      OutputTakesSound(o.out) ? ends.MixSound(frames, o.fps) : nullptr;
  const std::unique_ptr<FrameSink> sink = OpenFrameSink(o.out, SinkOptions{.width = stage.width,
                                                                           .height = stage.height,
                                                                           .fps = o.fps,
                                                                           .sound = sound.get(),
                                                                           .frames = frames});
  RunRequest request{asset.get(), &cast, &elapsed, o.duration};
  if (ends.to_clip) {
    request.source = [&ends, fps = o.fps](int32_t at) -> const Picture& {
      return ends.playing->Frame(GridFrameOf(at, fps));
    };
  }
  Progress progress(!common.quiet, "render " + effect.ShortName(), int64_t(elapsed.size()));
  const RunOutcome outcome = RunTransition(*plugin, request, stage, ends.target, *sink, &progress);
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
      "Render one transition from FROM to TO, pictures or video clips (whatever ffmpeg reads). "
      "The stage has the size of FROM; TO is scaled to fit it, keeping its proportions, with "
      "black bars where it does not reach. A video FROM gives its frame at --from-time (its "
      "last by default); a video TO plays from --to-time under the transition, one frame a "
      "step, and the clips' sound crosses over (in .mp4, .mkv and .webm). OUT ending in / (or "
      "a folder) gets 0000.png (the stage after step 0), 0001.png, ... and final.png; .y4m is "
      "written directly; .mp4, .webm, .mkv and .gif go through ffmpeg.");
  cmd->add_option("EFFECT", o.effect, "Effect by its symbol, with or without Mervo, any case");
  cmd->add_option("FROM", o.from, "The picture or video on the stage when the transition starts");
  cmd->add_option("TO", o.to, "The picture or video it leads to");
  cmd->add_option("--from-time", o.from_time, "A video FROM's frame at this time, in ms")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--to-time", o.to_time, "Where a video TO starts playing, in ms")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("-o,--output", o.out,
                  "Folder/ for PNG frames, or a .y4m/.mp4/.webm/.mkv/.gif file");
  cmd->add_flag("--list", o.list, "List the registered effects with their kinds and directions");
  AddAssetOptions(*cmd, o.asset);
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
