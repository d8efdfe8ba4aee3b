// Helpers the commands share: the one-line warning and parse error, the --seed option and the
// settings options.
#include <algorithm>
#include <cstdio>

#include "host/cli/commands.h"

namespace host {

void Warn(const std::string& message) {
  std::fprintf(stderr, "mervo: %s\n", message.c_str());
}

namespace {

// "render, play, edit, ...": the commands in the order --help lists them.
std::string CommandNames(const CLI::App& app) {
  std::string names;
  for (const CLI::App* command : app.get_subcommands({})) {
    names += (names.empty() ? "" : ", ") + command->get_name();
  }
  return names;
}

}  // namespace

int ReportParseError(const CLI::App& app, const CLI::ParseError& error) {
  if (error.get_exit_code() == int(CLI::ExitCodes::Success)) return app.exit(error);
  const std::vector<CLI::App*> chosen = app.get_subcommands();
  std::string message = error.what();
  if (chosen.empty()) {
    // No command was recognised: name the word that stood in its place, if any.
    const std::vector<std::string> rest = app.remaining();
    message = rest.empty() ? "a command is needed" : "unknown command \"" + rest.front() + "\"";
    message += "; the commands are " + CommandNames(app);
  }
  std::replace(message.begin(), message.end(), '\n', ' ');
  const std::string help =
      chosen.empty() ? "mervo --help" : "mervo " + chosen[0]->get_name() + " --help";
  Warn(message + " (see " + help + ")");
  return 1;
}

void AddSeedOption(CLI::App& command, std::optional<uint32_t>& seed) {
  command
      .add_option("--seed", seed,
                  "Fix the random generator's clock at N milliseconds after midnight, so that "
                  "runs repeat exactly")
      ->check(CLI::Range(0u, 86399999u));
}

void AddAssetOptions(CLI::App& cmd, AssetOptions& o) {
  cmd.add_option("--kind", o.settings.kind, "The kind, by its caption (any case) or number");
  cmd.add_option("--direction", o.settings.direction, "The direction, by caption or number");
  cmd.add_option("--size", o.settings.size, "Size setting (Wind: radius percentage)");
  cmd.add_option("--deformation", o.settings.deformation, "Deformation of the pieces (Earth)");
  cmd.add_option("--pieces", o.settings.pieces, "Pieces across and down, XxY (Earth)");
  cmd.add_flag("--border", o.border, "Outline every piece (Earth)");
  cmd.add_flag("--no-border", o.no_border, "Do not outline the pieces (Earth)")
      ->excludes("--border");
  cmd.add_option("--start-color", o.settings.start_color, "Flame colour, #RRGGBB (Fire)");
  cmd.add_option("--end-color", o.settings.end_color, "Second flame colour, #RRGGBB (Fire)");
  cmd.add_option("--cast", o.cast,
                 "A picture that becomes member 1 of cast library 1, named after the file's "
                 "stem, and the asset's CastMemberName");
  cmd.add_option("--member", o.settings.member, "The asset's CastMemberName (a name or number)");
  cmd.add_option("--settings", o.settings_file,
                 "A settings stream as the asset writes it; the options above apply on top");
}

AssetPtr PrepareAsset(const Plugin& plugin, const Effect& effect, AssetOptions& o, HostCast& cast,
                      HostMember& holder) {
  const std::string member = SetUpCast(cast, o.cast);
  if (!member.empty() && !o.settings.member) o.settings.member = member;
  if (o.border) o.settings.border = true;
  if (o.no_border) o.settings.border = false;
  std::optional<std::vector<uint8_t>> stored;
  if (!o.settings_file.empty()) stored = ReadFileBytes(o.settings_file, "settings");
  AssetPtr asset = OpenAsset(plugin, effect.asset_class, &holder, stored, o.settings_file);
  ApplySettings(effect, asset.get(), o.settings);
  return asset;
}

}  // namespace host
