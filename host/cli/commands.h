// The program's commands. Each adds its subcommand with its options and --help to the command
// line, and runs when chosen; bad input raises HostError.
#pragma once

#include <CLI/CLI.hpp>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "host/lib/asset_settings.h"
#include "host/lib/frame_rate.h"
#include "host/lib/frame_sink.h"
#include "host/lib/host_objects.h"
#include "host/lib/settings_options.h"
#include "host/lib/transition_argument.h"

namespace host {

class FormHost;

// Opens options dialogs in windows: a form host when a display answers, else null. Set by a
// program built with its windows; empty otherwise.
using WindowFormHostFactory = std::function<std::unique_ptr<FormHost>()>;

// Options every command takes.
struct CommonOptions {
  std::string plugins;  // --plugins DIR
  bool quiet = false;   // --quiet
  WindowFormHostFactory window_form_host;
};

// A command's run, set by the subcommand that was chosen; answers the exit status.
using CommandRun = std::function<int()>;

void AddRenderCommand(CLI::App& app, const CommonOptions& common, CommandRun& run);
void AddPlayCommand(CLI::App& app, const CommonOptions& common, CommandRun& run);
void AddEditCommand(CLI::App& app, const CommonOptions& common, CommandRun& run);
void AddInfoCommand(CLI::App& app, const CommonOptions& common, CommandRun& run);
void AddThumbnailCommand(CLI::App& app, const CommonOptions& common, CommandRun& run);
void AddDemoCommand(CLI::App& app, const CommonOptions& common, CommandRun& run);
void AddJoinCommand(CLI::App& app, const CommonOptions& common, CommandRun& run);

// The settings options render and join share: --kind, --direction, ..., --cast, --settings.
struct AssetOptions {
  SettingsOptions settings;
  bool border = false, no_border = false;
  std::string cast;           // a picture for member 1 of cast library 1
  std::string settings_file;  // a settings stream
};
void AddAssetOptions(CLI::App& command, AssetOptions& options);

// The options as a transition's parameters (the settings file read), to lay a --transition's
// own NAME=VALUE settings over.
TransitionParameters ParametersOf(const AssetOptions& options);

// A new asset of the effect with the parameters applied, held by `holder`; the cast picture,
// if any, becomes member 1 of the first library of `cast`, and the asset's CastMemberName. A
// kind that draws with a picture and is given none gets its built-in one.
AssetPtr PrepareAsset(const Plugin& plugin, const Effect& effect, TransitionParameters parameters,
                      HostCast& cast, HostMember& holder);

// The output options render, join and play share: --fps (a rate such as 30000/1001 or 29.97),
// --crf and --preset for the video encoder, --easing.
struct OutputOptions {
  std::string fps = "30";
  EncoderOptions encoder;
  std::string easing;

  FrameRate Rate() const;  // raises HostError for a bad --fps
  Easing Curve() const;    // linear without --easing; raises HostError for a bad one
};
void AddFpsOption(CLI::App& command, OutputOptions& options, const std::string& what);
void AddEncoderOptions(CLI::App& command, OutputOptions& options);
void AddEasingOption(CLI::App& command, OutputOptions& options);

// --stage WxH: the size of the stage, for every picture and clip to fit into.
std::pair<int32_t, int32_t> ParseStage(const std::string& text);

// --seed N: milliseconds after midnight, 0 to 86399999.
void AddSeedOption(CLI::App& command, std::optional<uint32_t>& seed);

// A warning or a failure that did not stop the command, on a line of its own on stderr.
void Warn(const std::string& message);

// The answer to a command line the parser stopped at: --help and --version print and exit 0;
// anything else is one "mervo: ..." line on stderr and exit status 1, as every other error.
int ReportParseError(const CLI::App& app, const CLI::ParseError& error);

}  // namespace host
