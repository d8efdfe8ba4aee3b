// Helpers the commands share: the one-line warning and parse error, and the --seed option.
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

}  // namespace host
