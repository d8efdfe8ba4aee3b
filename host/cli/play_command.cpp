// mervo play MOVIE [-o OUT]: a whole movie, its pictures and the transitions between them.
#include <filesystem>
#include <map>
#include <memory>

#include "host/cli/commands.h"
#include "host/lib/asset_settings.h"
#include "host/lib/fit.h"
#include "host/lib/frame_sink.h"
#include "host/lib/frame_times.h"
#include "host/lib/guid_text.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/movie_file.h"
#include "host/lib/plugin.h"
#include "host/lib/transition_run.h"

namespace host {
namespace {

struct PlayOptions {
  std::string movie;
  std::string out;
  std::optional<uint32_t> seed;
};

// The score's pictures fitted to the stage, each read once.
class StagePictures {
 public:
  StagePictures(const Movie& movie) : movie_(movie) {}

  const Picture& Get(const std::string& path, size_t score_index) {
    auto found = pictures_.find(path);
    if (found != pictures_.end()) return found->second;
    const std::string where = movie_.path + ": score[" + std::to_string(score_index) + "].frame";
    Picture picture;
    try {
      picture = FitToStage(ReadPicture(path, ""), movie_.width, movie_.height, path);
    } catch (const HostError& error) {
      throw HostError(where + ": " + error.what());
    }
    return pictures_.emplace(path, std::move(picture)).first->second;
  }

 private:
  const Movie& movie_;
  std::map<std::string, Picture> pictures_;
};

void LoadCast(const Movie& movie, HostCast& cast) {
  for (const MovieCastLibrary& library : movie.cast) {
    const int32_t number = cast.AddLibrary(library.name);
    for (const MovieMember& member : library.members) {
      try {
        cast.AddMember(number, member.number, member.name)
            .SetPicture(ReadPicture(member.picture, ""));
      } catch (const HostError& error) {
        throw HostError(movie.path + ": " + member.where + ".picture: " + error.what());
      }
    }
  }
}

const Effect& EffectOf(const Plugin& plugin, const Movie& movie, const MovieTransition& t) {
  if (const Effect* effect = plugin.EffectOfClass(t.class_id)) return *effect;
  std::string known;
  for (const Effect& effect : plugin.effects()) {
    known += (known.empty() ? "" : ", ") + effect.symbol + " " + GuidText(effect.asset_class);
  }
  throw HostError(movie.Where(t) + ".class: " + t.class_text +
                  " is no asset class of the plug-in (" + (known.empty() ? "none" : known) + ")");
}

std::string DefaultOutput(const Movie& movie) {
  const std::string stem = std::filesystem::path(movie.path).stem().string();
  return FindFfmpeg().empty() ? stem + "/" : stem + ".mp4";
}

int Play(const CommonOptions& common, const PlayOptions& o) {
  const Movie movie = LoadMovie(o.movie);
  CheckFits("the stage", movie.width, movie.height, kStageBytesPerPixel);
  const std::unique_ptr<Plugin> plugin = Plugin::Load(common.plugins, o.seed);
  // Every transition's class, and its duration, before anything is rendered.
  std::vector<std::vector<int32_t>> steps;
  int64_t frames = 0;
  for (const MovieEntry& entry : movie.score) {
    if (entry.is_transition) {
      const Effect& effect = EffectOf(*plugin, movie, entry.transition);
      steps.push_back(
          StepTimesAtFps(entry.transition.duration.value_or(effect.default_duration), movie.fps));
      frames += int64_t(steps.back().size()) + 1;
    } else {
      frames += FramesFor(entry.duration, movie.fps);
    }
  }
  HostCast cast;
  LoadCast(movie, cast);
  StagePictures pictures(movie);
  const std::string out = o.out.empty() ? DefaultOutput(movie) : o.out;
  const std::unique_ptr<FrameSink> sink =
      OpenFrameSink(out, SinkOptions{movie.width, movie.height, movie.fps, false});

  Picture stage(movie.width, movie.height);
  Progress progress(!common.quiet, "play " + std::filesystem::path(movie.path).filename().string(),
                    frames);
  int failures = 0;
  size_t transition_index = 0;
  for (size_t i = 0; i < movie.score.size(); ++i) {
    const MovieEntry& entry = movie.score[i];
    if (!entry.is_transition) {
      stage = pictures.Get(entry.frame, i);
      for (int32_t k = FramesFor(entry.duration, movie.fps); k > 0; --k) {
        sink->WriteFrame(stage);
        progress.Advance();
      }
      continue;
    }
    const MovieTransition& t = entry.transition;
    const Effect& effect = EffectOf(*plugin, movie, t);
    const std::vector<int32_t>& elapsed = steps[transition_index++];
    HostMember holder(t.name);
    const AssetPtr asset =
        OpenAsset(*plugin, t.class_id, &holder, t.settings, movie.Where(t) + ".settings");
    const Picture& target = pictures.Get(movie.score[i + 1].frame, i + 1);
    RunRequest request{asset.get(), &cast, &elapsed, t.duration.value_or(effect.default_duration)};
    const RunOutcome outcome = RunTransition(*plugin, request, stage, target, *sink, &progress);
    if (!outcome.error.empty()) {
      progress.Finish();
      Warn(movie.Where(t) + ": " + effect.ShortName() + " failed at " + outcome.error +
           "; it ended there, showing the next picture");
      ++failures;
    }
  }
  sink->Commit();
  progress.Finish();
  return failures ? 1 : 0;
}

}  // namespace

void AddPlayCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  auto options = std::make_shared<PlayOptions>();
  CLI::App* cmd = app.add_subcommand(
      "play",
      "Play a movie: each picture of its score for its duration, and the transitions between "
      "them, at the movie's frame rate. Without -o the movie goes to NAME.mp4 (or to the folder "
      "NAME/ when ffmpeg is not installed).");
  cmd->add_option("MOVIE", options->movie, "The movie file (JSON)")->required();
  cmd->add_option("-o,--output", options->out,
                  "Folder/ for PNG frames, or a .y4m/.mp4/.webm/.mkv/.gif file");
  AddSeedOption(*cmd, options->seed);
  cmd->callback(
      [&run, &common, options] { run = [&common, options] { return Play(common, *options); }; });
}

}  // namespace host
