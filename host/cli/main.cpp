// mervo: renders image transitions with the effects of the Mervo plug-in, plays and edits
// movies, draws thumbnails and lists what the plug-in publishes.
#include <CLI/CLI.hpp>
#include <exception>

#include "host/cli/commands.h"
#include "host/cli/studio_command.h"
#include "host/lib/host_error.h"
#include "host/lib/output_file.h"
#if MERVO_WITH_WINDOWS
#include "host/studio/fltk_form_host.h"
#endif

int main(int argc, char** argv) {
  // Called before parsing, so the handling of interrupts is already in place when a command opens
  // its output.
  host::InstallInterruptCleanup();
  CLI::App app{
      "mervo: image transitions (Water, Fire, Wind, Earth) from the Mervo plug-in.\n"
      "Renders one transition between two pictures or clips, joins clips and pictures with a "
      "transition at each junction (mervo join a.mp4 'b.mp4#t=2,5.5' --transition Water:splash "
      "-o film.mp4), plays and edits movies, draws thumbnails and renders a demo of every kind."};
  app.require_subcommand(1);
  // Lets the main program's options also follow the subcommand, as in "mervo play film.json
  // --quiet". Without it the subcommand would reject an option it does not know itself.
  app.fallthrough();
  // The commands keep a reference to this object and read it only when they run, so it has to live
  // in main until run() returns.
  host::CommonOptions common;
  app.add_option("--plugins", common.plugins,
                 "Folder holding mervo.x32 (else $MERVO_PLUGINS, then the program's folder, then "
                 "../lib/mervo beside it)");
  app.add_flag("-q,--quiet", common.quiet, "No progress bar");
  uint32_t threads = 0;
  app.add_option("--threads", threads,
                 "Threads for a frame's pixel work, 0 for one per processor this process may "
                 "use; the frames are the same for any number")
      ->capture_default_str()
      ->check(CLI::Range(0, 1024));
  // Parsing only stores the chosen command here. The work starts after parsing, once the thread
  // count is set, and inside the try block that reports its errors.
  host::CommandRun run;
  host::AddRenderCommand(app, common, run);
  host::AddPlayCommand(app, common, run);
  host::AddEditCommand(app, common, run);
  host::AddInfoCommand(app, common, run);
  host::AddThumbnailCommand(app, common, run);
  host::AddDemoCommand(app, common, run);
  host::AddJoinCommand(app, common, run);
  host::AddStudioCommand(app, common, run);
#if MERVO_WITH_WINDOWS
  // Setting this after the commands are registered still works, because they hold common by
  // reference and not a copy.
  common.window_form_host = host::studio::WindowFormHostIfDisplay;
#endif
  app.set_version_flag("--version", std::string("mervo ") + MERVO_VERSION,
                       "Print the program's version and exit");
  try {
    app.parse(argc, argv);
  } catch (const CLI::ParseError& error) {
    // CLI11 also throws for --help and --version, so this path is not only for mistakes; the exit
    // code comes from ReportParseError.
    return host::ReportParseError(app, error);
  }
  host::SetPluginThreads(threads);
  try {
    return run ? run() : 0;
  } catch (const host::HostError& error) {
    host::Warn(error.what());
  } catch (const std::bad_alloc&) {
    // bad_alloc derives from std::exception, so its handler has to stand before the general one to
    // be reached.
    host::Warn("out of memory");
  } catch (const std::exception& error) {
    host::Warn(std::string("unexpected error: ") + error.what());
  }
  return 1;
}
