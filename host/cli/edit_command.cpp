// mervo edit MOVIE INDEX: the options dialog of one transition of a movie; the movie is
// rewritten only when the dialog ends with OK.
#include <sys/stat.h>

#include <iostream>
#include <memory>

#include "host/cli/commands.h"
#include "host/lib/asset_settings.h"
#include "host/lib/form_host.h"
#include "host/lib/guid_text.h"
#include "host/lib/host_error.h"
#include "host/lib/movie_file.h"
#include "host/lib/plugin.h"

namespace host {
namespace {

// Actions piped in or read from a file go to the terminal front-end, also where a display
// answers: a script of them must not wait on a window.
bool ActionsPiped() {
  // A failed fstat counts as not piped. So do a terminal and a device such as /dev/null, which are
  // neither a FIFO nor a regular file.
  struct stat in {};
  return fstat(0, &in) == 0 && (S_ISFIFO(in.st_mode) || S_ISREG(in.st_mode));
}

// What the command line fills in. At most one of ok and cancel is true, because the two flags
// exclude each other.
struct EditOptions {
  std::string movie;
  int32_t index = 0;
  std::vector<std::string> sets;
  bool ok = false;
  bool cancel = false;
};

// Opens the transition's asset with its stored settings, picks a front-end for the dialog, and
// writes the movie back only if the dialog returns MERVO_S_OK. Problems leave as HostError; a
// plain cancel is a success with exit code 0.
int Edit(const CommonOptions& common, const EditOptions& o) {
  const Movie movie = LoadMovie(o.movie);
  // A reference into movie, so movie has to stay alive and unchanged for as long as t is used.
  const MovieTransition& t = movie.Transition(o.index);
  const std::unique_ptr<Plugin> plugin = Plugin::Load(common.plugins, std::nullopt);
  const Effect* effect = plugin->EffectOfClass(t.class_id);
  if (!effect) {
    throw HostError(movie.Where(t) + ".class: " + t.class_text +
                    " is no asset class of the plug-in");
  }
  // Starts with the transition's present name. The asset gets its address, so it is declared first
  // and destroyed after the asset; a name changed in the dialog shows up here.
  HostMember holder(t.name);
  const AssetPtr asset =
      OpenAsset(*plugin, t.class_id, &holder, t.settings, movie.Where(t) + ".settings");

  // A single --set is enough to make the run scripted, even with neither --ok nor --cancel.
  const bool scripted = !o.sets.empty() || o.ok || o.cancel;
  std::unique_ptr<FormHost> form_host;
  if (scripted) {
    // The button comes last wherever it stood on the command line: --ok --set A=1 gives A=1, then
    // ok.
    std::vector<std::string> actions = o.sets;
    if (o.ok) actions.push_back("ok");
    if (o.cancel) actions.push_back("cancel");
    form_host = std::make_unique<ScriptedFormHost>(std::move(actions));
  } else if (!ActionsPiped() && common.window_form_host) {
    // The factory may give no form host, for instance without a display; the terminal front-end
    // below then takes over.
    form_host = common.window_form_host();
  }
  if (!form_host) {
    // Piped actions chose the terminal on purpose, so the explanation is for a person sitting at
    // it.
    if (!ActionsPiped()) {
      const std::string why =
          common.window_form_host
              ? "no display to show the dialog in (DISPLAY is unset or its X server does not "
                "answer)"
              : "this mervo was built without windows (FLTK 1.3 was not found)";
      Warn(why + ": type its actions below, or give them on the command line: mervo edit " +
           o.movie + " " + std::to_string(o.index) + " --set Control=value ... --ok");
    }
    form_host = std::make_unique<TerminalFormHost>(std::cin, std::cout);
  }
  const MervoResult result = asset->vtbl->edit_settings(asset.get(), form_host.get());
  // Any other success code falls through to the checks below and saves nothing.
  if (result == MERVO_S_OK) {
    const std::vector<uint8_t> settings = SaveSettings(asset.get());
    // A name is passed on only if the dialog changed it; nullopt stands for an unchanged one.
    const std::optional<std::string> name =
        holder.name != t.name ? std::optional<std::string>(holder.name) : std::nullopt;
    SaveTransitionSettings(movie, t, settings, name);
    std::cout << "Saved the settings of transition " << t.number << " (" << effect->ShortName()
              << ") in " << movie.path << "\n";
    return 0;
  }
  const std::string unchanged = "; " + movie.path + " is unchanged";
  // The checks run from the most specific cause to the least: a failed result, a failure of the
  // form host, an error text left by the asset, an OK that was answered with a message. What
  // passes them all is a cancel.
  if (MERVO_FAILED(result))
    throw HostError("the dialog failed: " + AssetError(asset.get(), result) + unchanged);
  if (!form_host->failure().empty()) throw HostError(form_host->failure() + unchanged);
  const char* swallowed = asset->vtbl->error_text(asset.get());
  if (swallowed && *swallowed)
    throw HostError("the dialog failed: " + std::string(swallowed) + unchanged);
  // OK was pressed, yet the dialog did not end with it; its last message is given as the reason.
  if (form_host->pressed_ok() && !form_host->messages().empty()) {
    throw HostError("the dialog refused OK: " + form_host->messages().back() + unchanged);
  }
  std::cout << "Cancelled" << unchanged << "\n";
  return 0;
}

}  // namespace

// The callback merely stores the command in run; Edit starts when run is called. The shared
// pointer keeps the options alive until then, while common is held by reference and must outlive
// run.
void AddEditCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  auto options = std::make_shared<EditOptions>();
  CLI::App* cmd = app.add_subcommand(
      "edit",
      "Show the options dialog of transition INDEX (counted from 1 in score order) and save its "
      "settings in the movie on OK. With --set/--ok/--cancel the dialog is driven by those "
      "actions; otherwise it opens in a window when a display answers, and where none does (or "
      "when standard input is a pipe or a file) it is printed and actions are read from "
      "standard input, one a line (Control=value, ok, cancel, close).");
  cmd->add_option("MOVIE", options->movie, "The movie file (JSON)")->required();
  cmd->add_option("INDEX", options->index, "Which transition, from 1")
      ->required()
      ->check(CLI::PositiveNumber);
  // Without extra arguments each --set takes one value, so a MOVIE or INDEX typed after it is not
  // swallowed.
  cmd->add_option("--set", options->sets,
                  "Control=value, performed in order as a person would: a radio button or check "
                  "box is clicked (1/0), an edit box typed, a list item chosen by caption or "
                  "index, a track bar moved, a colour dialog answered with #RRGGBB")
      ->allow_extra_args(false);
  CLI::Option* ok = cmd->add_flag("--ok", options->ok, "Press OK after the --set actions");
  cmd->add_flag("--cancel", options->cancel, "Press Cancel after the --set actions")->excludes(ok);
  cmd->callback(
      [&run, &common, options] { run = [&common, options] { return Edit(common, *options); }; });
}

}  // namespace host
