// mervo join ITEM... --transition EFFECT[:KIND] -o OUT: clips and pictures one after another
// with the same transition between each, made as a movie and played.
#include <filesystem>
#include <memory>

#include "host/cli/commands.h"
#include "host/lib/base64.h"
#include "host/lib/frame_sink.h"
#include "host/lib/guid_text.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/input_file.h"
#include "host/lib/movie_file.h"
#include "host/lib/movie_player.h"
#include "host/lib/output_file.h"
#include "host/lib/plugin.h"
#include "host/lib/video_source.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

struct JoinOptions {
  std::vector<std::string> items;
  std::string transition;
  AssetOptions asset;
  std::optional<int32_t> duration;
  int32_t still = 2000;
  int32_t fps = 30;
  std::string save_movie;
  std::string out;
  std::optional<uint32_t> seed;
};

// A path as the movie stores it: relative to the movie's folder where there is a way; as given
// for a movie that is not saved.
std::string MoviePath(const std::string& path, const fs::path& folder, bool saved) {
  if (!saved) return path;
  std::error_code error;
  const fs::path relative = fs::relative(fs::absolute(path), fs::absolute(folder), error);
  return error || relative.empty() ? fs::absolute(path).string() : relative.string();
}

// The stage takes the size of the first item, as render's stage takes FROM's.
std::pair<int32_t, int32_t> StageSize(const std::string& first) {
  if (IsPictureFile(first)) {
    const Picture picture = ReadPicture(first, "item 1");
    return {picture.width, picture.height};
  }
  const ClipInfo clip = ProbeClip(first, "item 1");
  return {clip.width, clip.height};
}

Json TransitionItem(const Effect& effect, const HostMember& holder, MervoAsset* asset,
                    int32_t duration) {
  Json transition = Json::object();
  transition["class"] = GuidText(effect.asset_class);
  transition["name"] = holder.name;
  transition["duration"] = duration;
  transition["settings"] = EncodeBase64(SaveSettings(asset));
  return Json{{"transition", transition}};
}

int Join(const CommonOptions& common, JoinOptions& o) {
  if (o.items.size() < 2) throw HostError("join needs at least two items (see mervo join --help)");
  // Each item by its place on the command line: a missing clip is "item 3", whatever it is.
  std::vector<NamedInput> inputs = {{o.asset.cast, "cast"}, {o.asset.settings_file, "settings"}};
  for (size_t i = 0; i < o.items.size(); ++i) {
    inputs.push_back({o.items[i], "item " + std::to_string(i + 1)});
    CheckInputFile(inputs.back().path, inputs.back().role);
  }
  RefuseOutputOverInputs(o.out, inputs);
  if (!o.save_movie.empty()) RefuseOutputOverInputs(o.save_movie, inputs);
  const size_t colon = o.transition.find(':');
  const std::string effect_name = o.transition.substr(0, colon);
  if (colon != std::string::npos) o.asset.settings.kind = o.transition.substr(colon + 1);
  const std::unique_ptr<Plugin> plugin = Plugin::Load(common.plugins, o.seed);
  const Effect& effect = plugin->FindEffect(effect_name);
  HostCast cast;
  HostMember holder;
  const AssetPtr asset = PrepareAsset(*plugin, effect, o.asset, cast, holder);
  const int32_t duration = o.duration.value_or(effect.default_duration);

  const std::string movie_path = o.save_movie.empty() ? "join" : o.save_movie;
  const fs::path folder = fs::path(movie_path).parent_path().empty()
                              ? fs::path(".")
                              : fs::path(movie_path).parent_path();
  if (!fs::is_directory(folder)) {
    throw HostError("cannot write " + o.save_movie + ": the folder " + folder.string() +
                    " does not exist");
  }
  const auto [width, height] = StageSize(o.items.front());
  bool clips = false;
  Json score = Json::array();
  for (size_t i = 0; i < o.items.size(); ++i) {
    if (i > 0) score.push_back(TransitionItem(effect, holder, asset.get(), duration));
    const std::string path = MoviePath(o.items[i], folder, !o.save_movie.empty());
    if (IsPictureFile(o.items[i])) {
      score.push_back(Json{{"frame", path}, {"duration", o.still}});
    } else {
      score.push_back(Json{{"clip", path}});
      clips = true;
    }
  }
  Json document = Json::object();
  document["format"] = "mervo-movie";
  document["version"] = clips ? 2 : 1;
  document["stage"] = Json{{"width", width}, {"height", height}};
  document["fps"] = o.fps;
  if (!o.asset.cast.empty()) {
    const Json member = {{"number", 1},
                         {"name", fs::path(o.asset.cast).stem().string()},
                         {"picture", MoviePath(o.asset.cast, folder, !o.save_movie.empty())}};
    document["cast"] = Json::array({Json{{"name", "Internal"}, {"members", {member}}}});
  }
  document["score"] = score;

  const Movie movie = ReadMovie(movie_path, document);
  CheckOutputSpace(o.out, SinkOptions{.width = width, .height = height, .fps = o.fps},
                   StillFrames(movie));
  PlayRequest request;
  request.movie = &movie;
  request.out = o.out;
  request.progress = !common.quiet;
  request.label = "join " + std::to_string(o.items.size()) + " items";
  request.warn = Warn;
  const int failures = PlayMovie(*plugin, request);
  // The movie is saved once the video is made: a join that fails leaves neither behind.
  if (!o.save_movie.empty()) WriteWholeFile(o.save_movie, document.dump(2) + "\n");
  return failures ? 1 : 0;
}

}  // namespace

void AddJoinCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  auto options = std::make_shared<JoinOptions>();
  JoinOptions& o = *options;
  CLI::App* cmd = app.add_subcommand(
      "join",
      "Join video clips and pictures one after another, with the same transition between each. "
      "A transition beside a clip runs over the clip's last (or first) --duration ms, the clip "
      "after it playing under it, and the clips' sound crosses over with equal power; between "
      "two pictures it takes its own time. Each picture shows for --still ms. The stage has the "
      "size of the first item. Made as a movie, which --save-movie keeps for mervo play and "
      "mervo edit.");
  cmd->add_option("ITEM", o.items, "Video clips (whatever ffmpeg reads) and pictures, in order")
      ->required();
  cmd->add_option("--transition", o.transition,
                  "The effect by its symbol, and optionally its kind: Water or Water:splash")
      ->required();
  cmd->add_option("--duration", o.duration,
                  "Each transition's duration in ms (the effect's default)")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--still", o.still, "How long each picture shows, in ms")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--fps", o.fps, "The video's frames a second")
      ->capture_default_str()
      ->check(CLI::Range(1, 1000));
  AddAssetOptions(*cmd, o.asset);
  cmd->add_option("--save-movie", o.save_movie, "Also write the movie (JSON) to this file");
  cmd->add_option("-o,--output", o.out,
                  "Folder/ for PNG frames, or a .y4m/.mp4/.webm/.mkv/.gif file")
      ->required();
  AddSeedOption(*cmd, o.seed);
  cmd->callback(
      [&run, &common, options] { run = [&common, options] { return Join(common, *options); }; });
}

}  // namespace host
