/*
 * Registers the `studio` subcommand: parsing fills a shared options object, and the callback
 * stores in `run` a closure that opens the window only when it is called.
 */
#include "host/gui/studio_command.h"

#include <memory>

#include "host/gui/studio.h"

namespace host::gui {

void AddStudioCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  auto options = std::make_shared<StudioOptions>();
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
  // `run` and `common` are held by reference, so both must outlive this function; the options are
  // held through a shared pointer, because the local one is gone by then.
  cmd->callback([&run, &common, options] {
    run = [&common, options] {
      options->plugins = common.plugins;
      return RunStudio(*options);
    };
  });
}

}  // namespace host::gui
