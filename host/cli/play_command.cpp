// mervo play MOVIE [-o OUT]: a whole movie, its pictures and the transitions between them.
#include <filesystem>
#include <memory>

#include "host/cli/commands.h"
#include "host/lib/frame_sink.h"
#include "host/lib/movie_file.h"
#include "host/lib/movie_player.h"
#include "host/lib/plugin.h"

namespace host {
namespace {

// The parser writes straight into these fields, so the object must stay at one address from
// registration until the command has run. An empty seed means that none was given.
struct PlayOptions {
  std::string movie;
  std::string out;
  std::optional<uint32_t> seed;
  OutputOptions output;
};

// A movie "films/trip.json" gives "trip.mp4", or "trip/" without ffmpeg. The movie's folder is
// dropped, so the result lands in the current directory; the closing slash is what asks for a
// folder of PNG frames.
std::string DefaultOutput(const Movie& movie) {
  const std::string stem = std::filesystem::path(movie.path).stem().string();
  return FindFfmpeg().empty() ? stem + "/" : stem + ".mp4";
}

int Play(const CommonOptions& common, const PlayOptions& o) {
  const Movie movie = LoadMovie(o.movie);
  const std::string out = o.out.empty() ? DefaultOutput(movie) : o.out;
  // This needs the loaded movie, since its inputs are named there, and it comes before anything is
  // written. A default name is checked just like a given one.
  RefuseOutputOverInputs(out, MovieInputs(movie));
  CheckOutputSpace(out, SinkOptions{.width = movie.width, .height = movie.height, .fps = movie.fps},
                   StillFrames(movie));
  const std::unique_ptr<Plugin> plugin = Plugin::Load(common.plugins, o.seed);
  PlayRequest request;
  // The request holds a pointer to the local movie, which therefore has to outlive PlayMovie.
  request.movie = &movie;
  request.out = out;
  request.progress = !common.quiet;
  request.label = "play " + std::filesystem::path(movie.path).filename().string();
  request.warn = Warn;
  request.encoder = o.output.encoder;
  // Done before PlayMovie, so that encoder options that do not suit the output stop the command
  // before any frame is rendered.
  CheckEncoderOptions(request.out, request.encoder);
  PlayMovie(*plugin, request);
  return 0;
}

}  // namespace

void AddPlayCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  auto options = std::make_shared<PlayOptions>();
  CLI::App* cmd = app.add_subcommand(
      "play",
      "Play a movie: each picture of its score for its duration, each clip from its in-point, "
      "and the transitions between them, at the movie's frame rate; a transition beside a clip "
      "runs in the clip's time, and the clips' sound crosses over it. A transition that fails "
      "leaves "
      "nothing behind. Without -o the movie goes to NAME.mp4 (or to the folder NAME/ when ffmpeg "
      "is not installed).");
  cmd->add_option("MOVIE", options->movie, "The movie file (JSON)")->required();
  cmd->add_option("-o,--output", options->out,
                  "Folder/ for PNG frames, or a .y4m/.mp4/.webm/.mkv/.gif file");
  AddEncoderOptions(*cmd, options->output);
  AddSeedOption(*cmd, options->seed);
  // The closures copy the shared pointer, which keeps the options alive after this function
  // returns. run and common are captured by reference and belong to the caller.
  cmd->callback(
      [&run, &common, options] { run = [&common, options] { return Play(common, *options); }; });
}

}  // namespace host
