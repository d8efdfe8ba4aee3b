// mervo render EFFECT FROM TO [options]: one transition between two pictures.
#include <algorithm>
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
#include "host/lib/media_fragment.h"
#include "host/lib/plugin.h"
#include "host/lib/settings_options.h"
#include "host/lib/transition_run.h"
#include "host/lib/video_source.h"

namespace host {
namespace {

// In milliseconds; applies when neither --duration nor the settings inside EFFECT give a duration.
constexpr int32_t kDefaultDuration = 2000;

// The optional fields tell "not given" from a given 0: --from-time 0 starts FROM at its beginning,
// while leaving it out picks a start near the end.
struct RenderOptions {
  std::string effect, from, to, out;
  AssetOptions asset;
  std::optional<int32_t> duration;
  OutputOptions output;
  std::string stage;
  std::string elapsed;
  std::optional<uint32_t> seed;
  std::optional<int64_t> from_time, to_time;
  bool list = false;
  bool timing = false;
};

// Two captions Left and Right become: 0 "Left", 1 "Right". A null field and one without captions
// both give an empty string, so callers can pass the result of FindField unchecked.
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
      // A range is added only to an integer field that has no captions and a real span. With min 1
      // and max 9 it reads "1..9"; with equal bounds the name stands alone.
      if (field.type == MERVO_FIELD_INTEGER && field.captions.empty() && field.max > field.min) {
        settings += " " + std::to_string(field.min) + ".." + std::to_string(field.max);
      }
    }
    std::cout << "  settings:   " << settings << "\n";
  }
}

// With 2.0 s in all, 1.5 s in steps and 0.3 s in the sink, "else" is 200.0 ms and 25.0% lies
// outside the steps. That share counts the writing of frames too. The total must be above zero, as
// it is the divisor.
void PrintTiming(const RunOutcome& outcome, double total_seconds) {
  const double other = total_seconds - outcome.step_seconds - outcome.sink_seconds;
  std::fprintf(stderr,
               "timing: %.1f ms in all; %.1f ms in the plug-in's steps (%d), %.1f ms writing "
               "frames, %.1f ms else; %.1f%% outside the steps\n",
               total_seconds * 1e3, outcome.step_seconds * 1e3, outcome.steps,
               outcome.sink_seconds * 1e3, other * 1e3,
               100.0 * (total_seconds - outcome.step_seconds) / total_seconds);
}

// A trim and a --from-time / --to-time say the same thing: one of them may be given.
MediaItem EndItem(const std::string& text, const std::string& role,
                  const std::optional<int64_t>& time, const char* option) {
  const MediaItem item = ParseMediaItem(text);
  if (item.trimmed() && time) {
    throw HostError(role + ": " + text + " is trimmed and " + option +
                    " is given; say where it plays in one of them");
  }
  // The test uses item.path and not the text, because the text of a trimmed item still carries its
  // "#t=" part.
  if (item.trimmed() && IsPictureFile(item.path)) {
    throw HostError(role + ": " + item.path + " is a picture, which has no time to trim");
  }
  return item;
}

// FROM and TO, pictures or video clips: the stage at the start and what it leads to. A FROM
// clip plays on under the transition, by default its last `duration` ms before its out-point
// (or its end); a TO clip plays from its in-point.
struct Ends {
  // FROM is handled first because it settles the stage's size, and TO is then fitted to that size.
  // Each end fills either a picture or a clip with its source; a FROM clip also supplies the first
  // stage picture.
  Ends(const RenderOptions& o, FrameRate fps, int32_t duration) {
    const MediaItem from = EndItem(o.from, "FROM", o.from_time, "--from-time");
    const MediaItem to = EndItem(o.to, "TO", o.to_time, "--to-time");
    std::optional<std::pair<int32_t, int32_t>> size;
    if (!o.stage.empty()) size = ParseStage(o.stage);
    if (IsPictureFile(from.path)) {
      if (o.from_time)
        throw HostError("--from-time needs a video FROM; " + o.from + " is a picture");
      stage = ReadPicture(from.path, "FROM", kStageBytesPerPixel);
      DropAlpha(stage);
      // Without --stage the picture keeps its own size, and that becomes the size of the stage.
      if (size) stage = FitToStage(stage, size->first, size->second, "FROM picture " + from.path);
    } else {
      from_clip = ProbeClip(from.path, "FROM");
      if (!size) size = {from_clip->width, from_clip->height};
      // Checked before the source is opened, as frames of this size are asked for right after.
      CheckFits("the stage", size->first, size->second, kStageBytesPerPixel);
      // By default FROM plays the last `duration` ms before its out-point (or its end) under
      // the transition, not before its in-point.
      const int64_t end = from.out_ms.value_or(from_clip->duration_ms);
      // A clip trimmed to 2..5.5 s with a duration of 2000 ms starts at 5500 - 2000 = 3500. With
      // 4000 ms the result would be 1500, so it is raised to the in-point, 2000. An untrimmed clip
      // of 1200 ms with a duration of 2000 would start at -800 and is held at 0.
      from_time = o.from_time.value_or(
          std::max<int64_t>(from.in_ms.value_or(0), std::max<int64_t>(0, end - duration)));
      // A start exactly at the clip's length is let through; only a later one is refused.
      if (from_time > from_clip->duration_ms) {
        throw HostError("FROM: " + from.path + " is " + std::to_string(from_clip->duration_ms) +
                        " ms long: " + (o.from_time ? "--from-time " : "its out-point ") +
                        std::to_string(from_time) + " is past its end");
      }
      outgoing =
          std::make_unique<VideoSource>(*from_clip, from_time, fps, size->first, size->second);
      // The clip's first frame is copied into the stage, which gives the TO branch below its width
      // and height just as a picture would.
      stage = outgoing->Frame(0);
    }
    if (IsPictureFile(to.path)) {
      if (o.to_time) throw HostError("--to-time needs a video TO; " + o.to + " is a picture");
      target = FitToStage(ReadPicture(to.path, "TO"), stage.width, stage.height,
                          "TO picture " + to.path);
    } else {
      to_clip = ProbeClip(to.path, "TO");
      // At most one of --to-time and an in-point can be present here, since EndItem refuses both
      // together. With neither, the clip plays from 0.
      to_time = o.to_time.value_or(to.in_ms.value_or(0));
      // Kept only so that Render can warn when the transition runs past it; it does not cut the
      // clip short.
      to_out = to.out_ms;
      playing = std::make_unique<VideoSource>(*to_clip, to_time, fps, stage.width, stage.height);
    }
  }

  // FROM's sound from its frame on fades out over the run as TO's fades in.
  std::unique_ptr<AudioTrack> MixSound(int64_t frames, FrameRate fps) const {
    // The length is counted in audio samples and covers all frames of the output, including the
    // one after the last step.
    const int64_t total = AudioSampleOf(frames, fps);
    std::vector<AudioPiece> pieces;
    // The last two numbers are the fades: 0 and total fade FROM out over the whole run, total and
    // 0 fade TO in. The pieces point at the clip data held in this object. A picture adds no
    // piece.
    if (from_clip) pieces.push_back(AudioPiece{&*from_clip, from_time, 0, total, 0, total});
    if (to_clip) pieces.push_back(AudioPiece{&*to_clip, to_time, 0, total, total, 0});
    return MixAudio(pieces, total);
  }

  Picture stage;
  // Stays empty when TO is a clip; its frames then come from playing.
  Picture target;
  // These are empty for a picture. Render tests them to decide whether an end needs a frame source
  // and a length warning.
  std::optional<ClipInfo> from_clip, to_clip;
  int64_t from_time = 0, to_time = 0;
  std::optional<int64_t> to_out;          // TO's out-point, when trimmed
  std::unique_ptr<VideoSource> playing;   // TO, when a clip
  std::unique_ptr<VideoSource> outgoing;  // FROM, when a clip
};

// Arguments are checked first, then the two ends are read, the asset is prepared, and only then is
// the output opened. A mistake found early therefore costs no rendering and leaves no output
// begun.
int Render(const CommonOptions& common, RenderOptions& o) {
  // Started before the plug-in is loaded, so the total of --timing includes loading and decoding.
  const auto started = std::chrono::steady_clock::now();
  const std::unique_ptr<Plugin> plugin = Plugin::Load(common.plugins, o.seed);
  // Listing needs nothing but the plug-in, so it comes before the test for EFFECT, FROM and TO.
  // That is also why the parser does not mark those as required.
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
  // EFFECT may carry settings of its own, as join's --transition does; they apply over the
  // options.
  const TransitionArgument argument = ParseTransitionArgument(o.effect);
  TransitionParameters parameters = ParametersOf(o.asset);
  // Copied only when given. An absent value stays absent, which lets the defaults further down
  // apply.
  if (o.duration) parameters.duration = o.duration;
  if (!o.output.easing.empty()) parameters.easing = o.output.Curve();
  parameters.Overlay(argument.parameters);
  const Effect& effect = plugin->FindEffect(argument.effect);
  const int32_t duration = parameters.duration.value_or(kDefaultDuration);
  CheckEncoderOptions(o.out, o.output.encoder);
  const FrameRate fps = o.output.Rate();
  // An --elapsed list replaces the steps derived from --fps, but the rate is still used for the
  // output, the sound and the choice of clip frames.
  const std::vector<int32_t> elapsed =
      o.elapsed.empty() ? StepTimesAtFps(duration, fps) : ParseElapsedList(o.elapsed);
  // One eased time for the engine per step. The plain times are kept beside them, and the request
  // carries both lists.
  const std::vector<int32_t> eased =
      EaseSteps(parameters.easing.value_or(Easing{}), elapsed, duration);

  Ends ends(o, fps, duration);
  Picture& stage = ends.stage;
  // A start of 9000 with a duration of 2000 needs 11000 ms, so a clip of 10000 ms gets this
  // warning. It is tested before the out-point, so a clip that falls short of both is reported
  // once. The sums are 64-bit because to_time is.
  if (ends.to_clip && ends.to_time + duration > ends.to_clip->duration_ms) {
    Warn("TO: " + o.to + " is " + std::to_string(ends.to_clip->duration_ms) +
         " ms long, shorter than its in-point + the duration (" +
         std::to_string(ends.to_time + duration) + " ms): its last frame holds");
  } else if (ends.to_out && ends.to_time + duration > *ends.to_out) {
    // For example, a clip trimmed to 2..3.5 s with a duration of 2000 ms plays until 4000, past
    // its out-point at 3500.
    Warn("TO: " + o.to + " ends at " + std::to_string(*ends.to_out) +
         " ms, before its in-point + the duration (" + std::to_string(ends.to_time + duration) +
         " ms): it plays on past its out-point under the transition");
  }
  // The default start avoids this when the clip is long enough. It still happens with a late
  // --from-time or a short clip: 1200 ms with a duration of 2000 starts at 0 and runs out.
  if (ends.from_clip && ends.from_time + duration > ends.from_clip->duration_ms) {
    Warn("FROM: " + o.from + " is " + std::to_string(ends.from_clip->duration_ms) +
         " ms long, shorter than where it starts playing + the duration (" +
         std::to_string(ends.from_time + duration) + " ms): its last frame holds");
  }

  // The cast and the holder are declared before the asset that is prepared with them, so they are
  // destroyed after it. Keep this order.
  HostCast cast;
  HostMember holder;
  const AssetPtr asset = PrepareAsset(*plugin, effect, parameters, cast, holder);

  // One frame follows each step and one more closes the run: five steps in --elapsed give six
  // frames. The sound's length and the sink's frame count both rest on this number.
  const int64_t frames = int64_t(elapsed.size()) + 1;
  // Null when the output format takes no sound. The sink receives a raw pointer to the track, so
  // the track is declared first and outlives it.
  const std::unique_ptr<AudioTrack> sound =
      OutputTakesSound(o.out) ? ends.MixSound(frames, fps) : nullptr;
  const std::unique_ptr<FrameSink> sink =
      OpenFrameSink(o.out, SinkOptions{.width = stage.width,
                                       .height = stage.height,
                                       .fps = fps,
                                       .sound = sound.get(),
                                       .encoder = o.output.encoder,
                                       .frames = frames});
  // The request points at the asset, the cast and both lists of times, which must stay alive and
  // unchanged until RunTransition returns.
  RunRequest request{asset.get(), &cast, &elapsed, duration};
  request.engine_elapsed = &eased;
  if (ends.to_clip) {
    // The return type is spelled out because a lambda would otherwise return a copy of the
    // picture, and a reference to that copy would dangle.
    request.source = [&ends, fps](int32_t at) -> const Picture& {
      return ends.playing->Frame(GridFrameOf(at, fps));
    };
  }
  // Set only for a clip. A FROM picture is the fixed stage and needs no new frame at each step.
  if (ends.from_clip) {
    request.old_source = [&ends, fps](int32_t at) -> const Picture& {
      return ends.outgoing->Frame(GridFrameOf(at, fps));
    };
  }
  // Progress counts steps, one fewer than the frames written.
  Progress progress(!common.quiet, "render " + effect.ShortName(), int64_t(elapsed.size()));
  const RunOutcome outcome = RunTransition(*plugin, request, stage, ends.target, *sink, &progress);
  if (!outcome.error.empty()) {
    // A transition that broke off is not the transition: nothing is left under OUT.
    throw HostError(effect.ShortName() + " failed at " + outcome.error);
  }
  // Reached only after a run without an error. The outcome was measured before this call, so in
  // --timing the time spent here falls under "else".
  sink->Commit();
  progress.Finish();
  if (o.timing) {
    PrintTiming(outcome,
                std::chrono::duration<double>(std::chrono::steady_clock::now() - started).count());
  }
  return 0;
}

}  // namespace

void AddRenderCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  auto options = std::make_shared<RenderOptions>();
  // The options below bind to fields behind this reference. The callback's copy of the shared
  // pointer keeps them in place while the parser writes to them and until Render has finished.
  RenderOptions& o = *options;
  CLI::App* cmd = app.add_subcommand(
      "render",
      "Render one transition from FROM to TO, pictures or video clips (whatever ffmpeg reads). "
      "The stage has the size of FROM; TO is scaled to fit it, keeping its proportions, with "
      "black bars where it does not reach. Both clips play under the transition, one frame a "
      "step: a video FROM from --from-time (by default its last --duration ms), a video TO "
      "from --to-time (its start by default), and the clips' sound crosses over (in .mp4, .mkv and "
      ".webm). OUT ending in / (or "
      "a folder) gets 0000.png (the stage after step 0), 0001.png, ... and final.png; .y4m is "
      "written directly; .mp4, .webm, .mkv and .gif go through ffmpeg.");
  cmd->add_option("EFFECT", o.effect,
                  "Effect by its symbol, with or without Mervo, any case; optionally with its "
                  "kind and settings as join's --transition takes them: "
                  "'Earth:Puzzle,pieces=8x6,border'");
  cmd->add_option("FROM", o.from,
                  "The picture or video on the stage when the transition starts; a video "
                  "trimmed as clip.mp4#t=2,5.5 plays its last --duration ms before 5.5 s");
  cmd->add_option("TO", o.to,
                  "The picture or video it leads to; a video trimmed as clip.mp4#t=2 plays from "
                  "2 s");
  cmd->add_option("--from-time", o.from_time,
                  "Where a video FROM starts playing under the transition, in ms")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--to-time", o.to_time, "Where a video TO starts playing, in ms")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("-o,--output", o.out,
                  "Folder/ for PNG frames, or a .y4m/.mp4/.webm/.mkv/.gif file");
  cmd->add_flag("--list", o.list, "List the registered effects with their kinds and directions");
  AddAssetOptions(*cmd, o.asset);
  // The 2000 in the help text repeats kDefaultDuration by hand; change the two together. The field
  // is optional, so the parser has no default of its own to show.
  cmd->add_option("--duration", o.duration, "Duration in milliseconds (2000)")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--stage", o.stage, "The stage's size, WxH (FROM's size); FROM and TO fit it");
  AddFpsOption(*cmd, o.output, "Frames a second: step k at the start of frame k, in whole ms");
  AddEncoderOptions(*cmd, o.output);
  AddEasingOption(*cmd, o.output);
  cmd->add_option("--elapsed", o.elapsed,
                  "The steps' elapsed times in ms, comma-separated, instead of --fps steps");
  AddSeedOption(*cmd, o.seed);
  cmd->add_flag("--timing", o.timing, "Print where the time went on stderr");
  cmd->callback(
      [&run, &common, options] { run = [&common, options] { return Render(common, *options); }; });
}

}  // namespace host
