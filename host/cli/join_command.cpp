// mervo join ITEM... --transition TRANSITION... -o OUT: clips and pictures one after another with a
// transition at each junction, made as a movie and played.
#include <filesystem>
#include <map>
#include <memory>

#include "host/cli/commands.h"
#include "host/lib/base64.h"
#include "host/lib/frame_sink.h"
#include "host/lib/guid_text.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/input_file.h"
#include "host/lib/media_fragment.h"
#include "host/lib/movie_file.h"
#include "host/lib/movie_player.h"
#include "host/lib/output_file.h"
#include "host/lib/plugin.h"
#include "host/lib/video_source.h"

namespace host {
namespace {

namespace fs = std::filesystem;
using Json = nlohmann::ordered_json;

// The options as typed. An empty string or optional means the option was not given, and Join or
// its helpers then choose the value.
struct JoinOptions {
  std::vector<std::string> items;
  std::vector<std::string> transitions;
  AssetOptions asset;
  // Absent, it leaves each effect its own default duration; a transition's own duration= overrides
  // either.
  std::optional<int32_t> duration;
  int32_t still = 2000;
  OutputOptions output;
  // Empty for the size of the first item.
  std::string stage;
  std::string save_movie;
  std::string out;
  std::optional<uint32_t> seed;
};

// One item as the user typed it, and what it is.
struct JoinItem {
  std::string label;  // "item 2 (cut.mp4#t=1,3)"
  MediaItem media;
  bool picture = false;
};

// Runs `work`, naming the item in its error.
template <class Work>
auto ForItem(const std::string& label, Work work) {
  // Only a HostError gets the label; other exceptions pass through unchanged. The result of work
  // is returned by value.
  try {
    return work();
  } catch (const HostError& error) {
    throw HostError(label + ": " + error.what());
  }
}

// Parses the items and tells pictures from clips, stopping at the first that is not usable. Labels
// count from 1, as a user does.
std::vector<JoinItem> ReadItems(const std::vector<std::string>& texts) {
  std::vector<JoinItem> items;
  for (size_t i = 0; i < texts.size(); ++i) {
    JoinItem item;
    item.label = "item " + std::to_string(i + 1) + " (" + texts[i] + ")";
    item.media = ForItem(item.label, [&] { return ParseMediaItem(texts[i]); });
    item.picture = ForItem(item.label, [&] {
      // Tested before the file's type is looked at, so a mistyped path is reported as missing.
      if (!fs::exists(item.media.path)) {
        throw HostError("cannot read " + item.media.path + ": No such file or directory");
      }
      return IsPictureFile(item.media.path);
    });
    if (item.picture && item.media.trimmed()) {
      throw HostError(item.label + ": " + item.media.path +
                      " is a picture, which has no time to trim (--still sets how long it shows)");
    }
    items.push_back(std::move(item));
  }
  return items;
}

// A path as the movie stores it: relative to the movie's folder where there is a way; as given
// for a movie that is not saved.
std::string MoviePath(const std::string& path, const fs::path& folder, bool saved) {
  // An unsaved movie has no folder of its own, so the path keeps working as typed, from the
  // current folder.
  if (!saved) return path;
  std::error_code error;
  // Both sides are made absolute first, so the result does not depend on how they were typed. For
  // /a/b/c.png and a movie in /a/m it is ../b/c.png.
  const fs::path relative = fs::relative(fs::absolute(path), fs::absolute(folder), error);
  // Where no relative path can be made, the absolute one is stored, which still finds the file.
  return error || relative.empty() ? fs::absolute(path).string() : relative.string();
}

// Every clip's probe, started at once: the stage's size waits for the first clip's alone, and
// the movie's plan finds them all done, so that each clip is probed once and none waits for
// another's.
ClipProber StartProbes(const std::vector<JoinItem>& items) {
  std::vector<std::pair<std::string, std::string>> clips;
  for (const JoinItem& item : items) {
    // Pictures are skipped, so the probes follow the order of the clips and not the item numbers;
    // the label carries the item's number.
    if (!item.picture) clips.push_back({item.media.path, item.label});
  }
  return ClipProber(std::move(clips));
}

// The stage: --stage, else the size of the first item, as render's stage takes FROM's.
std::pair<int32_t, int32_t> StageSize(const JoinOptions& o, const JoinItem& first,
                                      ClipProber& probes) {
  if (!o.stage.empty()) return ParseStage(o.stage);
  if (!first.picture) {
    // A first item that is a clip also heads the list of probes, so the next result is its own. In
    // the other cases no probe is taken here, and Join reads them all later.
    const ClipInfo clip = probes.Next();  // its message names the item
    return {clip.width, clip.height};
  }
  return ForItem(first.label, [&]() -> std::pair<int32_t, int32_t> {
    const Picture picture = ReadPicture(first.media.path, "");
    return {picture.width, picture.height};
  });
}

// The pictures the junctions' casts name, each once: member n of the movie's cast library.
class JoinCast {
 public:
  // Adds a junction's cast picture. No file, or one already added under the same path, changes
  // nothing, so several junctions can share a member.
  void Add(const std::string& file, const std::string& label) {
    if (file.empty() || members_.count(file)) return;
    const std::string name = fs::path(file).stem().string();
    for (const auto& [other, member] : members_) {
      // Members are named after the file without folder and extension, so a/leaf.png and
      // b/leaf.png would both be "leaf". That is refused, since the name would not tell them
      // apart.
      if (member.first == name) {
        throw HostError(label + ": the cast " + file + " and " + other + " have one name, \"" +
                        name + "\"; rename one of them");
      }
    }
    // Numbers run from 1 in the order of adding. The right side of an assignment is evaluated
    // first, so size() does not yet count the new entry.
    members_[file] = {name, int32_t(members_.size()) + 1};
  }

  // Makes the cast as a list of one library. The members come out sorted by path, the map's order,
  // and each carries the number it got in Add.
  Json Document(const fs::path& folder, bool saved) const {
    Json members = Json::array();
    for (const auto& [file, member] : members_) {
      members.push_back({{"number", member.second},
                         {"name", member.first},
                         {"picture", MoviePath(file, folder, saved)}});
    }
    return Json::array({Json{{"name", "Internal"}, {"members", members}}});
  }

  bool empty() const { return members_.empty(); }

 private:
  std::map<std::string, std::pair<std::string, int32_t>> members_;  // file: name and number
};

// One junction's transition as a score item, its asset made from the options with the
// --transition's own settings on top.
Json TransitionItem(const Plugin& plugin, const JoinOptions& o, const std::string& text,
                    const std::string& label, JoinCast& join_cast) {
  return ForItem(label, [&] {
    const TransitionArgument argument = ParseTransitionArgument(text);
    // The layers go from general to particular: the asset options, then --duration and --easing,
    // then the transition's own values. With --duration 1000 and "Water:splash,duration=500" the
    // result is 500.
    TransitionParameters parameters = ParametersOf(o.asset);
    if (o.duration) parameters.duration = o.duration;
    if (!o.output.easing.empty()) parameters.easing = o.output.Curve();
    parameters.Overlay(argument.parameters);
    const Effect& effect = plugin.FindEffect(argument.effect);
    // Has to come after Overlay, so that a cast named in the transition's own text is the one
    // added.
    join_cast.Add(parameters.cast, label);
    // New for each transition, so nothing carries over from one junction to the next. Both are
    // declared before the asset that was prepared with them, and so are destroyed after it.
    HostCast cast;
    HostMember holder;
    const AssetPtr asset = PrepareAsset(plugin, effect, parameters, cast, holder);
    Json transition = Json::object();
    transition["class"] = GuidText(effect.asset_class);
    // Read after PrepareAsset, which was handed the holder.
    transition["name"] = holder.name;
    // Written even if the user gave none, so the score states the effect's default outright.
    transition["duration"] = parameters.duration.value_or(effect.default_duration);
    // A linear easing is left out of the entry, just like one that was not given.
    if (parameters.easing && !parameters.easing->linear) {
      transition["easing"] = parameters.easing->text;
    }
    transition["settings"] = EncodeBase64(SaveSettings(asset.get()));
    return Json{{"transition", transition}};
  });
}

// A picture becomes a frame entry with the --still time, a clip a clip entry with its trim.
// Untrimmed ends are left out.
Json ItemEntry(const JoinOptions& o, const JoinItem& item, const fs::path& folder, bool saved) {
  const std::string path = MoviePath(item.media.path, folder, saved);
  if (item.picture) return Json{{"frame", path}, {"duration", o.still}};
  Json clip = {{"clip", path}};
  const int64_t in = item.media.in_ms.value_or(0);
  // Times are held in 64 bits and capped at INT32_MAX, the largest value a 32-bit field can take.
  // A start of 0 is the clip's beginning and is not written.
  if (in > 0) clip["in"] = std::min<int64_t>(in, INT32_MAX);
  // The movie stores a length, not an end: #t=2,5.5 gives in 2000 and duration 5500 - 2000 = 3500.
  // Without a start, in is 0 and the duration equals the end.
  if (item.media.out_ms) clip["duration"] = std::min<int64_t>(*item.media.out_ms - in, INT32_MAX);
  return clip;
}

// Checks the options, files and folders first, then builds the movie as JSON, reads it back as a
// Movie and plays it into the output. The cheap checks come first, so a mistake shows before any
// video work begins.
void Join(const CommonOptions& common, JoinOptions& o) {
  if (o.items.size() < 2) throw HostError("join needs at least two items (see mervo join --help)");
  const size_t junctions = o.items.size() - 1;
  // Four items have three junctions, so one or three transitions are accepted, and two are
  // refused.
  if (o.transitions.size() != 1 && o.transitions.size() != junctions) {
    throw HostError("join has " + std::to_string(junctions) + " junctions between " +
                    std::to_string(o.items.size()) + " items but " +
                    std::to_string(o.transitions.size()) +
                    " --transition options: give one for every junction, or one for all");
  }
  CheckEncoderOptions(o.out, o.output.encoder);
  const FrameRate fps = o.output.Rate();
  const std::vector<JoinItem> items = ReadItems(o.items);
  // Each item by its place on the command line: a missing clip is "item 3", whatever it is.
  std::vector<NamedInput> inputs = {{o.asset.cast, "cast"}, {o.asset.settings_file, "settings"}};
  for (size_t i = 0; i < items.size(); ++i) {
    inputs.push_back({items[i].media.path, "item " + std::to_string(i + 1)});
    // ForItem puts the item's label in front of the message, so two items with similar paths can
    // be told apart.
    ForItem(items[i].label, [&] { CheckInputFile(items[i].media.path, ""); });
  }
  // Done before anything is written: an output that is also an input would destroy the input while
  // it is being read.
  RefuseOutputOverInputs(o.out, inputs);
  if (!o.save_movie.empty()) RefuseOutputOverInputs(o.save_movie, inputs);
  // The seed goes in at loading, before any asset is made from the plug-in.
  const std::unique_ptr<Plugin> plugin = Plugin::Load(common.plugins, o.seed);

  // Without --save-movie, "join" serves as the movie's path, but no file of that name is written.
  const std::string movie_path = o.save_movie.empty() ? "join" : o.save_movie;
  const bool saved = !o.save_movie.empty();
  // A bare file name has an empty parent path, which stands for the current folder: "a.json" gives
  // ".", "films/a.json" gives "films".
  const fs::path folder = fs::path(movie_path).parent_path().empty()
                              ? fs::path(".")
                              : fs::path(movie_path).parent_path();
  // The movie is written last, so a missing folder is caught here and not after the whole video
  // has been made.
  if (!fs::is_directory(folder)) {
    throw HostError("cannot write " + o.save_movie + ": the folder " + folder.string() +
                    " does not exist");
  }
  ClipProber probes = StartProbes(items);
  const auto [width, height] = StageSize(o, items.front(), probes);
  bool clips = false;
  JoinCast cast;
  Json score = Json::array();
  std::vector<std::string> labels;
  // labels and score grow together, one label for each entry, in the order item, transition, item.
  // labels[n] therefore names score[n]; an entry added to one needs its partner in the other.
  for (size_t i = 0; i < items.size(); ++i) {
    if (i > 0) {
      // A single transition serves all junctions. Otherwise the one before item i is number i - 1,
      // since the first item has none before it.
      const std::string& text = o.transitions[o.transitions.size() == 1 ? 0 : i - 1];
      labels.push_back("transition " + std::to_string(i) + " (" + text + ")");
      score.push_back(TransitionItem(*plugin, o, text, labels.back(), cast));
    }
    score.push_back(ItemEntry(o, items[i], folder, saved));
    labels.push_back(items[i].label);
    // One clip anywhere is enough to need the higher format version below.
    clips = clips || !items[i].picture;
  }
  while (!probes.AllRead()) probes.Next();  // kept for the movie's plan, or refused here
  Json document = Json::object();
  document["format"] = "mervo-movie";
  // Version 2 is declared only where the score has clips; a movie of pictures alone stays at
  // version 1.
  document["version"] = clips ? 2 : 1;
  document["stage"] = Json{{"width", width}, {"height", height}};
  // A whole rate is written as a number, a fractional one as text, so that its exact fraction is
  // not lost to rounding.
  document["fps"] = fps.den == 1 ? Json(fps.num) : Json(fps.Text());
  if (!cast.empty()) document["cast"] = cast.Document(folder, saved);
  document["score"] = score;

  // The document goes through the movie reader, so what is played comes from the same JSON that is
  // saved.
  Movie movie = ReadMovie(movie_path, document);
  // Set after reading, since the labels are not part of the document; they name the user's items
  // instead of score entries.
  movie.labels = labels;
  // Has to precede PlayMovie, which starts the writing.
  CheckOutputSpace(o.out, SinkOptions{.width = width, .height = height, .fps = fps},
                   StillFrames(movie));
  PlayRequest request;
  // The request holds a pointer, so movie must stay alive until PlayMovie returns.
  request.movie = &movie;
  request.out = o.out;
  request.progress = !common.quiet;
  request.label = "join " + std::to_string(o.items.size()) + " items";
  request.warn = Warn;
  request.encoder = o.output.encoder;
  PlayMovie(*plugin, request);
  // The movie is saved once the video is made: a join that fails leaves neither behind.
  if (saved) WriteWholeFile(o.save_movie, document.dump(2) + "\n");
}

}  // namespace

// Declares the options and leaves the work to run. o refers into the shared options, which the
// callback keeps alive; the parser writes through these references after this function has
// returned.
void AddJoinCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  auto options = std::make_shared<JoinOptions>();
  JoinOptions& o = *options;
  CLI::App* cmd = app.add_subcommand(
      "join",
      "Join video clips and pictures one after another, with a transition at each junction. "
      "A transition beside a clip runs over the clip's last (or first) duration ms, the clip "
      "after it playing under it, and the clips' sound crosses over with equal power; between "
      "two pictures it takes its own time. Each picture shows for --still ms. A clip may be "
      "trimmed: clip.mp4#t=2,5.5 plays from 2 s to 5.5 s (#t=START or #t=,END; seconds or "
      "hh:mm:ss.sss). The stage has the size of the first item, or --stage. Made as a movie, "
      "which --save-movie keeps for mervo play and mervo edit.");
  cmd->add_option("ITEM", o.items,
                  "Video clips (whatever ffmpeg reads, trimmed with #t=START,END) and pictures, in "
                  "order")
      ->required();
  // One value for each --transition, with repeats gathered in order, so an ITEM typed after it is
  // not taken for another transition.
  cmd->add_option("--transition", o.transitions,
                  "EFFECT[:KIND][,NAME=VALUE...], once for every junction in order, or once for "
                  "all: Water:splash, 'Earth:Puzzle,pieces=8x6,border,duration=500'. The names "
                  "are the mixers' parameters: kind, direction, size, deformation, pieces, "
                  "border, start_color, end_color, cast, member, settings, duration, easing; "
                  "they apply over the options below")
      ->required()
      ->expected(1)
      ->take_all();
  // Zero is allowed; without the option the optional stays empty, which is not the same as 0.
  cmd->add_option("--duration", o.duration,
                  "Each transition's duration in ms (the effect's default)")
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--still", o.still, "How long each picture shows, in ms")
      ->capture_default_str()
      ->check(CLI::NonNegativeNumber);
  cmd->add_option("--stage", o.stage, "The video's size, WxH; items are fitted to it");
  AddFpsOption(*cmd, o.output, "The video's frame rate");
  AddEncoderOptions(*cmd, o.output);
  AddEasingOption(*cmd, o.output);
  AddAssetOptions(*cmd, o.asset);
  cmd->add_option("--save-movie", o.save_movie, "Also write the movie (JSON) to this file");
  cmd->add_option("-o,--output", o.out,
                  "Folder/ for PNG frames, or a .y4m/.mp4/.webm/.mkv/.gif file")
      ->required();
  AddSeedOption(*cmd, o.seed);
  cmd->callback([&run, &common, options] {
    // Join returns nothing and reports trouble by throwing, so reaching the return means success.
    run = [&common, options] {
      Join(common, *options);
      return 0;
    };
  });
}

}  // namespace host
