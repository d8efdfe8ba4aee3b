// Helpers the commands share: the one-line warning and the --seed option.
#include <cstdio>

#include "host/cli/commands.h"

namespace host {

void Warn(const std::string& message) {
  std::fprintf(stderr, "mervo: %s\n", message.c_str());
}

void AddSeedOption(CLI::App& command, std::optional<uint32_t>& seed) {
  command
      .add_option("--seed", seed,
                  "Fix the random generator's clock at N milliseconds after midnight, so that "
                  "runs repeat exactly")
      ->check(CLI::Range(0u, 86399999u));
}

}  // namespace host
