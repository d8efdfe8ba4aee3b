// Helpers the commands share: the one-line warning and parse error, the --seed option and the
// settings options.
#include <algorithm>
#include <cstdio>

#include "host/cli/commands.h"
#include "host/lib/built_in_cast.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"

namespace host {

// The message goes out as it stands, so a caller must hand over text without line breaks to keep
// the warning on one line.
void Warn(const std::string& message) {
  std::fprintf(stderr, "mervo: %s\n", message.c_str());
}

namespace {

// "render, play, edit, ...": the commands in the order --help lists them.
std::string CommandNames(const CLI::App& app) {
  std::string names;
  // The empty filter makes CLI11 list every registered subcommand. Called without an argument,
  // get_subcommands gives only the ones the command line chose, which is how ReportParseError uses
  // it.
  for (const CLI::App* command : app.get_subcommands({})) {
    names += (names.empty() ? "" : ", ") + command->get_name();
  }
  return names;
}

}  // namespace

int ReportParseError(const CLI::App& app, const CLI::ParseError& error) {
  // CLI11 also reports --help and --version as parse errors, with exit code Success. They go to
  // app.exit, which prints their text and gives 0, so they never get the "mervo:" prefix.
  if (error.get_exit_code() == int(CLI::ExitCodes::Success)) return app.exit(error);
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  std::string message = error.what();
  if (chosen.empty()) {
    // No command was recognised: name the word that stood in its place, if any.
    const std::vector<std::string> rest = app.remaining();
    // The parser's own text is replaced here. A leftover word "foo" gives: unknown command "foo";
    // the commands are render, ... With nothing left over, the message says that a command is
    // needed.
    message = rest.empty() ? "a command is needed" : "unknown command \"" + rest.front() + "\"";
    message += "; the commands are " + CommandNames(app);
  }
  // A parser message may span several lines; joining them with spaces keeps the promise of one
  // line per error.
  std::replace(message.begin(), message.end(), '\n', ' ');
  const std::string help =
      chosen.empty() ? "mervo --help" : "mervo " + chosen[0]->get_name() + " --help";
  Warn(message + " (see " + help + ")");
  return 1;
}

// The optional stays empty when --seed is not given, which tells a fixed clock of 0 from no fixed
// clock. The upper limit is the last millisecond of a day: 24 * 60 * 60 * 1000 - 1 = 86399999.
void AddSeedOption(CLI::App& command, std::optional<uint32_t>& seed) {
  command
      .add_option("--seed", seed,
                  "Fix the random generator's clock at N milliseconds after midnight, so that "
                  "runs repeat exactly")
      ->check(CLI::Range(0u, 86399999u));
}

// The options are bound to the fields of `o` by reference, so `o` must outlive the parsing, not
// just this call.
void AddAssetOptions(CLI::App& cmd, AssetOptions& o) {
  cmd.add_option("--kind", o.settings.kind, "The kind, by its caption (any case) or number");
  cmd.add_option("--direction", o.settings.direction, "The direction, by caption or number");
  cmd.add_option("--size", o.settings.size, "Size setting (Wind: radius percentage)");
  cmd.add_option("--deformation", o.settings.deformation, "Deformation of the pieces (Earth)");
  cmd.add_option("--pieces", o.settings.pieces, "Pieces across and down, XxY (Earth)");
  cmd.add_flag("--border", o.border, "Outline every piece (Earth)");
  // CLI11 looks "--border" up by name at once and throws if it is not there, so that flag must be
  // added first. The exclusion works in both directions.
  cmd.add_flag("--no-border", o.no_border, "Do not outline the pieces (Earth)")
      ->excludes("--border");
  cmd.add_option("--start-color", o.settings.start_color, "Flame colour, #RRGGBB (Fire)");
  cmd.add_option("--end-color", o.settings.end_color, "Second flame colour, #RRGGBB (Fire)");
  cmd.add_option("--cast", o.cast,
                 "A picture that becomes member 1 of cast library 1, named after the file's "
                 "stem, and the asset's CastMemberName. Without it, the kinds that draw with a "
                 "picture get a built-in one: a drop (Water Circles, Rain), a texture (Water "
                 "Reflect, blur; Earth Break), an ember (Fire Circle)");
  cmd.add_option("--member", o.settings.member, "The asset's CastMemberName (a name or number)");
  cmd.add_option("--settings", o.settings_file,
                 "A settings stream as the asset writes it; the options above apply on top");
}

// Turns the two border flags into one setting: with neither given, settings.border keeps what it
// had, so a value from the stored stream is not overridden by a default. The settings file is read
// here, and its path travels along with the bytes.
TransitionParameters ParametersOf(const AssetOptions& o) {
  TransitionParameters parameters;
  parameters.settings = o.settings;
  if (o.border) parameters.settings.border = true;
  if (o.no_border) parameters.settings.border = false;
  parameters.cast = o.cast;
  if (!o.settings_file.empty()) {
    parameters.stored = ReadFileBytes(o.settings_file, "settings");
    parameters.stored_from = o.settings_file;
  }
  return parameters;
}

// The order gives the precedence: the stored stream is read when the asset is opened, the single
// options then go over it, and the built-in picture comes last, when the asset's kind and member
// name are settled.
AssetPtr PrepareAsset(const Plugin& plugin, const Effect& effect, TransitionParameters parameters,
                      HostCast& cast, HostMember& holder) {
  const std::string member = SetUpCast(cast, parameters.cast);
  // A member name given by the user wins; the cast picture's name only fills the gap.
  if (!member.empty() && !parameters.settings.member) parameters.settings.member = member;
  AssetPtr asset =
      OpenAsset(plugin, effect.asset_class, &holder, parameters.stored, parameters.stored_from);
  ApplySettings(effect, asset.get(), parameters.settings);
  SupplyBuiltInCast(effect, asset.get(), cast, "--cast FILE");
  return asset;
}

// The rate is kept as text and parsed on each call, so the error can quote what was typed.
FrameRate OutputOptions::Rate() const {
  const std::optional<FrameRate> rate = ParseFrameRate(fps);
  if (!rate) {
    throw HostError("--fps \"" + fps +
                    "\" is not a frame rate: a whole number, a fraction or a decimal above 0 and "
                    "up to 1000 (25, 30000/1001, 29.97)");
  }
  return *rate;
}

Easing OutputOptions::Curve() const {
  if (easing.empty()) return Easing{};
  const std::optional<Easing> curve = ParseEasing(easing);
  if (!curve) throw HostError("--easing \"" + easing + "\" is not " + kEasingChoices);
  return *curve;
}

// `what` opens the help text, so each command can say what its rate applies to. The default shown
// is the value o.fps holds at this moment; it must be set before the call.
void AddFpsOption(CLI::App& cmd, OutputOptions& o, const std::string& what) {
  cmd.add_option("--fps", o.fps,
                 what +
                     ": a whole number, a fraction or a decimal (25, 30000/1001, 29.97; "
                     "29.97, 23.976 and 59.94 are NTSC's N*1000/1001), written exactly")
      ->capture_default_str();
}

void AddEncoderOptions(CLI::App& cmd, OutputOptions& o) {
  cmd.add_option("--crf", o.encoder.crf,
                 "The video's quality for .mp4 and .mkv (x264, 0 to 51, default 18) and .webm "
                 "(VP9, 0 to 63, default 32); lower is better and larger");
  cmd.add_option("--preset", o.encoder.preset,
                 "x264's speed preset, ultrafast ... fast (default) ... veryslow, placebo; .webm "
                 "takes VP9's nearest deadline and speed");
}

void AddEasingOption(CLI::App& cmd, OutputOptions& o) {
  cmd.add_option("--easing", o.easing,
                 "How the transition's progress follows the time, as CSS's timing functions: "
                 "linear (default), ease, ease-in, ease-out, ease-in-out or "
                 "cubic-bezier(x1,y1,x2,y2)");
}

// Only the upper limit is tested here, on each side separately; refusing sides below 1 is left to
// ParseSize.
std::pair<int32_t, int32_t> ParseStage(const std::string& text) {
  const std::optional<std::pair<int32_t, int32_t>> size = ParseSize(text);
  if (!size || size->first > kMaxPictureSide || size->second > kMaxPictureSide) {
    throw HostError("--stage \"" + text + "\" is not of the form WxH with sides from 1 to " +
                    std::to_string(kMaxPictureSide) + " (e.g. 1920x1080)");
  }
  return *size;
}

}  // namespace host
