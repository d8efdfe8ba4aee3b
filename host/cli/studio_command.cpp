/*
 * Registers the studio command in both kinds of build and lets the build decide what it does. With
 * windows, the parsed options and the plug-in folder go to RunStudio; without, running the command
 * throws a HostError. The registration code is shared, so both builds accept the same arguments.
 */
#include "host/cli/studio_command.h"

#include <memory>

#include "host/lib/host_error.h"
#if MERVO_WITH_WINDOWS
#include "host/studio/studio.h"
#endif

namespace host {

#if MERVO_WITH_WINDOWS
namespace {
int Studio(const CommonOptions& common, studio::StudioOptions& options) {
  // Copied when the command runs and not at registration, because --plugins has no value before
  // parsing.
  options.plugins = common.plugins;
  return studio::RunStudio(options);
}
}  // namespace
#else
namespace studio {
// Has the fields that AddStudioCommand binds, so an option added there needs a field here too, or
// the build without windows fails to compile.
struct StudioOptions {
  std::string movie;
  std::optional<uint32_t> seed;
  bool bench = false;
};
}  // namespace studio
namespace {
int Studio(const CommonOptions&, studio::StudioOptions&) {
  throw HostError("this mervo was built without windows (FLTK 1.3 was not found): no studio");
}
}  // namespace
#endif

void AddStudioCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  auto options = std::make_shared<studio::StudioOptions>();
  CLI::App* cmd = app.add_subcommand(
      "studio",
      "A window to try transitions in: the stage preview, the effect and its kind, the effect's "
      "options dialog, play, pause and a slider to scrub, FROM, TO and cast pictures, and export "
      "to a video. With MOVIE it opens the movie's first transition between the pictures around "
      "it; without, two built-in pictures and a drop as cast member \"drop\".");
  cmd->add_option("MOVIE", options->movie, "A movie file (JSON)");
  AddSeedOption(*cmd, options->seed);
  cmd->add_flag("--bench", options->bench,
                "Play every kind once on the screen and print the frames a second");
  cmd->callback(
      [&run, &common, options] { run = [&common, options] { return Studio(common, *options); }; });
}

}  // namespace host
