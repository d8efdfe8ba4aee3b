// mervo demo [DIR]: every kind of every registered effect on the demo's own pictures: a video
// per kind (PNG frames without ffmpeg), a contact sheet per effect and an index.html.
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <iostream>
#include <memory>
#include <sstream>

#include "host/cli/commands.h"
#include "host/cli/contact_sheet.h"
#include "host/lib/asset_settings.h"
#include "host/lib/built_in_cast.h"
#include "host/lib/demo_pictures.h"
#include "host/lib/frame_sink.h"
#include "host/lib/frame_times.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/output_file.h"
#include "host/lib/plugin.h"
#include "host/lib/settings_options.h"
#include "host/lib/transition_run.h"

namespace host {
namespace {

// Settings the demo gives every effect that has them.
const std::pair<const char*, int32_t> kShowcaseSettings[] = {
    {"SizeX", 8}, {"SizeY", 6}, {"Deformation", 40}, {"DrawBorder", 1}};

struct DemoOptions {
  std::string dir = "demo";
  std::string size = "320x240";
  int32_t fps = 30;
  int32_t duration = 1200;
  std::optional<uint32_t> seed;
  bool frames = false;
};

// Passes frames on, and keeps a half-size copy of those at the chosen step numbers.
class CapturingSink : public FrameSink {
 public:
  // Sizing `captured` from wanted_ works because members are initialised in order of declaration
  // and wanted_ stands above it; the parameter has been moved from by then. The inner sink is only
  // referred to and must outlive this one.
  CapturingSink(FrameSink& inner, std::vector<size_t> wanted)
      : inner_(inner), wanted_(std::move(wanted)), captured(wanted_.size()) {}

  void WriteFrame(const Picture& stage) override {
    inner_.WriteFrame(stage);
    // The loop does not stop at the first match, because a short run can give several columns the
    // same step, and each needs its own copy.
    for (size_t c = 0; c < wanted_.size(); ++c) {
      if (wanted_[c] == count_) captured[c] = HalfSize(stage);
    }
    // Steps are numbered from 0 by the order of WriteFrame calls, so they match indexes into the
    // list of step times that ColumnSteps searched.
    ++count_;
  }
  // The final picture is passed on but neither counted nor captured, so the last column shows the
  // last stepped frame.
  void WriteFinal(const Picture& stage) override { inner_.WriteFinal(stage); }
  void Commit() override { inner_.Commit(); }
  std::string Description() const override { return inner_.Description(); }

 private:
  FrameSink& inner_;
  std::vector<size_t> wanted_;
  size_t count_ = 0;

 public:
  std::vector<Picture> captured;
};

// Makes a name fit for both file names and HTML anchors: "Water Circles (Big)" becomes
// "water-circles-big". A run of other characters gives one hyphen, with none at either end.
std::string Slug(const std::string& text) {
  std::string slug;
  // The character must be unsigned, as std::isalnum is undefined for negative values, which bytes
  // above 127 could otherwise be.
  for (unsigned char c : text) {
    if (std::isalnum(c)) {
      slug += char(std::tolower(c));
    } else if (!slug.empty() && slug.back() != '-') {
      slug += '-';
    }
  }
  while (!slug.empty() && slug.back() == '-') slug.pop_back();
  // A text without letters or digits would leave an empty name, hence the stand-by word.
  return slug.empty() ? "kind" : slug;
}

// Escapes text for element content and for attributes in double quotes. A single quote passes
// unchanged, so attributes filled from this must not be delimited by single quotes.
std::string Html(const std::string& text) {
  std::string out;
  for (char c : text) {
    switch (c) {
      case '&':
        out += "&amp;";
        break;
      case '<':
        out += "&lt;";
        break;
      case '>':
        out += "&gt;";
        break;
      case '"':
        out += "&quot;";
        break;
      default:
        out += c;
    }
  }
  return out;
}

// The steps nearest to each column's point of the transition.
std::vector<size_t> ColumnSteps(const std::vector<int32_t>& elapsed, int32_t duration) {
  std::vector<size_t> steps;
  for (double fraction : SheetColumns()) {
    const double wanted = fraction * duration;
    size_t best = 0;
    for (size_t i = 0; i < elapsed.size(); ++i) {
      // The strict comparison keeps the earlier step on a tie. For a duration of 1200 the 20%
      // column wants 240 ms; among steps at 200, 233 and 267 it takes 233. With an empty list the
      // result stays 0.
      if (std::abs(elapsed[i] - wanted) < std::abs(elapsed[best] - wanted)) best = i;
    }
    steps.push_back(best);
  }
  return steps;
}

// Shared by WriteBuiltInPictures and IndexHtml, so that the links in the index match the files
// written.
constexpr const char* kCastFolder = "cast";

// A picture with alpha over a grey checkerboard, so that a PNG of RGB shows what is clear.
Picture OverCheckerboard(Picture picture) {
  // A picture without alpha may hold 0 in its fourth bytes, and blending would then replace it
  // with the checkerboard.
  if (!picture.has_alpha) return picture;
  for (int32_t y = 0; y < picture.height; ++y) {
    uint32_t* row = picture.Row(y);
    for (int32_t x = 0; x < picture.width; ++x) {
      // Squares are 8 pixels wide and alternate by the parity of column plus row: (0, 0) falls on
      // a light one, (8, 0) on a dark one, (8, 8) on a light one again.
      const uint32_t under = (x / 8 + y / 8) % 2 ? 0x606060u : 0x909090u;
      const uint32_t alpha = row[x] >> 24;
      uint32_t blended = 0;
      for (int shift = 0; shift < 24; shift += 8) {
        const uint32_t over = row[x] >> shift & 0xFF, back = under >> shift & 0xFF;
        // Adding 127 rounds to nearest: 255 at alpha 128 over 144 gives (32640 + 18288 + 127) /
        // 255 = 200. The result cannot exceed 255, so no channel spills into the next, and the
        // fourth byte stays 0.
        blended |= ((over * alpha + back * (255 - alpha) + 127) / 255) << shift;
      }
      row[x] = blended;
    }
  }
  picture.has_alpha = false;
  return picture;
}

// The built-in cast pictures, for the index to show.
void WriteBuiltInPictures(const std::filesystem::path& dir) {
  std::error_code error;
  std::filesystem::create_directories(dir / kCastFolder, error);
  if (error)
    throw HostError("cannot write into " + (dir / kCastFolder).string() + ": " + error.message());
  for (const BuiltInPicture* picture : BuiltInPictures()) {
    WritePng((dir / kCastFolder / (std::string(picture->member) + ".png")).string(),
             OverCheckerboard(picture->draw()), kPngDefault);
  }
}

// Which built-in picture each kind draws with, for the index.
std::string CastNote(const Effect& effect, int32_t mode) {
  // A kind that draws with no built-in picture gives a null pointer here, turned into the empty
  // text that makes the index leave the note out.
  const BuiltInPicture* picture = BuiltInPictureFor(effect, mode);
  return picture ? picture->member : "";
}

struct KindResult {
  std::string caption;
  int32_t mode = 0;
  std::string media;  // relative to DIR: the video, or the folder of frames
  bool video = false;
  // When not empty, the index shows this text in place of the video or picture.
  std::string error;
  std::string cast;  // the built-in picture it draws with, if any
};

struct EffectResult {
  std::string name;
  std::string sheet;
  std::vector<KindResult> kinds;
};

const char* kStyle = R"(
  :root { color-scheme: dark; }
  body { margin: 0; font: 15px/1.5 system-ui, sans-serif; background: #15151d; color: #e8e8f0; }
  header { padding: 2.5rem 2rem 1rem; background: linear-gradient(120deg, #3a1c71, #d76d77, #ffaf7b); }
  header h1 { margin: 0; font-size: 2.4rem; letter-spacing: .02em; }
  header p { margin: .3rem 0 0; opacity: .9; }
  nav { padding: .8rem 2rem; background: #1d1d28; position: sticky; top: 0; z-index: 1; }
  nav a { color: #ffcf9f; margin-right: 1.4rem; text-decoration: none; font-weight: 600; }
  section { padding: 1.5rem 2rem 2.5rem; }
  h2 { margin: 0 0 1rem; font-size: 1.7rem; }
  .grid { display: grid; grid-template-columns: repeat(auto-fill, minmax(330px, 1fr)); gap: 1.2rem; }
  figure { margin: 0; background: #1f1f2c; border-radius: 12px; overflow: hidden;
           box-shadow: 0 4px 18px #0008; }
  figure video, figure img { display: block; width: 100%; height: auto; background: #000; }
  figcaption { padding: .6rem .9rem; display: flex; justify-content: space-between; }
  figcaption span { opacity: .6; }
  .failed { color: #ff8a8a; padding: 1rem; }
  details { margin-top: 1.4rem; }
  summary { cursor: pointer; color: #ffcf9f; }
  .sheet { max-width: 100%; border-radius: 8px; margin-top: .8rem; }
)";

// Builds the page as text from the results alone, without looking at the disk, so the media and
// sheet paths must be relative to the folder that holds index.html. The size comes as numbers
// because the options keep it as typed.
std::string IndexHtml(const std::vector<EffectResult>& effects, const DemoOptions& o, int32_t width,
                      int32_t height) {
  std::ostringstream html;
  html << "<!doctype html>\n<html lang=\"en\">\n<head>\n<meta charset=\"utf-8\">\n"
       << "<meta name=\"viewport\" content=\"width=device-width, initial-scale=1\">\n"
       << "<title>Mervo transitions</title>\n<style>" << kStyle << "</style>\n</head>\n<body>\n"
       << "<header><h1>Mervo transitions</h1><p>Every kind of every effect, " << width << " x "
       << height << ", " << o.duration << " ms at " << o.fps << " frames a second.</p></header>\n"
       << "<nav>";
  for (const EffectResult& effect : effects) {
    // The link and the section's id below both come from Slug of the same name; changing one
    // without the other breaks the navigation.
    html << "<a href=\"#" << Slug(effect.name) << "\">" << Html(effect.name) << "</a>";
  }
  html << "<a href=\"#cast\">Cast</a></nav>\n";
  for (const EffectResult& effect : effects) {
    html << "<section id=\"" << Slug(effect.name) << "\">\n<h2>" << Html(effect.name)
         << "</h2>\n<div class=\"grid\">\n";
    for (const KindResult& kind : effect.kinds) {
      html << "<figure>";
      if (!kind.error.empty()) {
        html << "<div class=\"failed\">" << Html(kind.error) << "</div>";
      } else if (kind.video) {
        // Browsers commonly refuse to start a video by itself unless it is muted, so autoplay
        // depends on that attribute.
        html << "<video src=\"" << Html(kind.media)
             << "\" autoplay loop muted playsinline></video>";
      } else {
        // Without video, `media` names a folder: the card shows its final.png, and the link leads
        // to the folder itself.
        html << "<a href=\"" << Html(kind.media) << "/\"><img src=\"" << Html(kind.media)
             << "/final.png\" alt=\"" << Html(kind.caption) << "\"></a>";
      }
      html << "<figcaption><b>" << Html(kind.caption) << "</b><span>kind " << kind.mode
           << (kind.cast.empty() ? "" : ", draws with " + Html(kind.cast))
           << "</span></figcaption></figure>\n";
    }
    html << "</div>\n<details open><summary>Contact sheet</summary><img class=\"sheet\" src=\""
         << Html(effect.sheet) << "\" alt=\"" << Html(effect.name)
         << " contact sheet\"></details>\n"
         << "</section>\n";
  }
  html << "<section id=\"cast\">\n<h2>Built-in cast pictures</h2>\n<p>Kinds that draw with a "
          "cast member's picture get one of these when none is given (mervo render --cast FILE "
          "gives your own).</p>\n<div class=\"grid\">\n";
  for (const BuiltInPicture* picture : BuiltInPictures()) {
    // The member name is used unescaped, as file name and as text, so built-in names must be free
    // of characters special to HTML. Pixelated scaling keeps small pictures sharp when the card
    // enlarges them.
    html << "<figure><img src=\"" << kCastFolder << "/" << picture->member << ".png\" alt=\""
         << picture->member << "\" style=\"image-rendering: pixelated\"><figcaption><b>"
         << picture->member << "</b><span>" << Html(picture->description)
         << "</span></figcaption></figure>\n";
  }
  html << "</div>\n</section>\n</body>\n</html>\n";
  return html.str();
}

// Checks the size, the memory and the plug-in before anything is written, then runs the kinds one
// after another, writes a sheet once an effect's kinds are done and the index at the end. A kind
// whose run reports an error is noted and the rest go on, while a HostError ends the whole
// command.
int Demo(const CommonOptions& common, const DemoOptions& o) {
  const std::optional<std::pair<int32_t, int32_t>> size = ParseSize(o.size);
  if (!size || size->first > 4096 || size->second > 4096) {
    throw HostError("--size \"" + o.size + "\" is not of the form WxH with sides from 1 to 4096");
  }
  CheckFits("the stage", size->first, size->second, kStageBytesPerPixel);
  const std::unique_ptr<Plugin> plugin = Plugin::Load(common.plugins, o.seed);
  if (plugin->effects().empty()) throw HostError("the plug-in registers no effect to show");
  // ffmpeg is not looked for when --frames was given, and the warning below appears only when PNG
  // frames were not what the user asked for.
  const bool video = !o.frames && !FindFfmpeg().empty();
  if (!o.frames && !video) {
    Warn(
        "ffmpeg is not installed (Debian package \"ffmpeg\"): writing PNG frames instead of "
        "videos");
  }
  const std::filesystem::path dir(o.dir);
  std::error_code error;
  std::filesystem::create_directories(dir, error);
  if (error) throw HostError("cannot write into " + o.dir + ": " + error.message());

  const int32_t w = size->first, h = size->second;
  const Picture from = DuskPicture(w, h);
  const Picture to = CarnivalPicture(w, h);
  // The kinds that draw with a picture get the built-in ones every host lends them.
  HostCast cast;
  cast.AddLibrary("Internal");
  WriteBuiltInPictures(dir);
  // One list of step times serves every kind, since they share duration and frame rate; the
  // columns of the sheets are therefore chosen only once.
  const std::vector<int32_t> elapsed = StepTimesAtFps(o.duration, o.fps);
  const std::vector<size_t> columns = ColumnSteps(elapsed, o.duration);

  int64_t total = 0;
  for (const Effect& effect : plugin->effects()) {
    const Field* mode = effect.FindField("Mode");
    // Counts the steps of every run for the progress display: 36 steps and 8 kinds add 288. An
    // effect without captions for Mode counts as one kind, which must agree with how `kinds` is
    // built below.
    total += int64_t(elapsed.size()) *
             int64_t(mode && !mode->captions.empty() ? mode->captions.size() : 1);
  }
  Progress progress(!common.quiet, "demo", total);
  std::vector<EffectResult> results;
  int failures = 0;
  for (const Effect& effect : plugin->effects()) {
    EffectResult result{effect.ShortName(), Slug(effect.ShortName()) + "-sheet.png", {}};
    const Field* mode = effect.FindField("Mode");
    // An effect without a choice of kinds still gets one run, captioned with its own short name.
    const std::vector<std::string> kinds = mode && !mode->captions.empty()
                                               ? mode->captions
                                               : std::vector<std::string>{effect.ShortName()};
    std::filesystem::create_directories(dir / Slug(effect.ShortName()), error);
    std::vector<SheetRow> rows;
    for (size_t k = 0; k < kinds.size(); ++k) {
      char prefix[24];
      // The number keeps files in the order of the kinds and apart even when two captions give the
      // same slug: kind 3, "Big Drop", of an effect slugged "water" goes to water/03-big-drop.
      std::snprintf(prefix, sizeof prefix, "%02zu-", k);
      KindResult kind{
          kinds[k], int32_t(k), Slug(effect.ShortName()) + "/" + prefix + Slug(kinds[k]),
          video,    {},         CastNote(effect, int32_t(k))};
      if (video) kind.media += ".mp4";
      // Made anew for each kind, so no setting carries over from the one before, and declared
      // ahead of the asset, so that it is destroyed after it.
      HostMember holder;
      const AssetPtr asset = OpenAsset(*plugin, effect.asset_class, &holder, std::nullopt, "");
      // The kind is set before SupplyBuiltInCast is called, because which built-in picture is
      // wanted depends on the kind, as in CastNote.
      if (mode) SetInt(asset.get(), "Mode", int32_t(k));
      SupplyBuiltInCast(effect, asset.get(), cast, "--cast FILE");
      // A new asset's grid is the smallest one; the demo shows a livelier one.
      for (const auto& [name, value] : kShowcaseSettings) {
        if (effect.FindField(name)) SetInt(asset.get(), name, value);
      }
      SinkOptions sink_options{w, h, o.fps, true};
      const std::string path = (dir / kind.media).string();
      const std::unique_ptr<FrameSink> sink =
          video ? OpenFfmpeg(path, sink_options) : OpenPngFolder(path + "/", sink_options);
      CapturingSink capture(*sink, columns);
      // Each run starts from its own copy, which leaves `from` unchanged for the next kind.
      Picture stage = from;
      RunRequest request{asset.get(), &cast, &elapsed, o.duration};
      const RunOutcome outcome = RunTransition(*plugin, request, stage, to, capture, &progress);
      // Committed before the outcome is looked at, so a failed kind's output is completed in the
      // same way as a good one's.
      capture.Commit();
      if (!outcome.error.empty()) {
        kind.error = "failed at " + outcome.error;
        progress.Finish();
        Warn(effect.ShortName() + " \"" + kinds[k] + "\" " + kind.error);
        ++failures;
      }
      // A run that ended early leaves its later columns without a frame. A new picture of half the
      // stage's size fills the place, since a sheet's row needs frames of one size.
      for (Picture& frame : capture.captured) {
        if (frame.pixels.empty()) frame = Picture(w / 2, h / 2);
      }
      rows.push_back(SheetRow{kinds[k], std::move(capture.captured)});
      result.kinds.push_back(std::move(kind));
    }
    WritePng((dir / result.sheet).string(), DrawContactSheet(effect.symbol, rows), kPngDefault);
    results.push_back(std::move(result));
  }
  // The index comes last, so the videos, frames and sheets it links to have been handled by then.
  WriteWholeFile((dir / "index.html").string(), IndexHtml(results, o, w, h));
  progress.Finish();
  std::cout << "Wrote " << (dir / "index.html").string() << "\n";
  // Failed kinds still leave a full index behind; only the exit status tells a script that
  // something went wrong.
  return failures ? 1 : 0;
}

}  // namespace

void AddDemoCommand(CLI::App& app, const CommonOptions& common, CommandRun& run) {
  // The parser fills the options after this function has returned, so they live in a shared
  // pointer that the callbacks hold copies of.
  auto options = std::make_shared<DemoOptions>();
  CLI::App* cmd = app.add_subcommand(
      "demo",
      "Render every kind of every registered effect on built-in pictures into DIR: a video per "
      "kind (PNG frames when ffmpeg is not installed), a contact sheet per effect and "
      "index.html to look at them all.");
  cmd->add_option("DIR", options->dir, "Where to write")->capture_default_str();
  cmd->add_option("--size", options->size, "Stage size, WxH")->capture_default_str();
  // The rate is a whole number here, since DemoOptions keeps it as an integer; fractions such as
  // 30000/1001 belong to the commands that use OutputOptions.
  cmd->add_option("--fps", options->fps, "Frames a second")
      ->capture_default_str()
      ->check(CLI::Range(1, 240));
  cmd->add_option("--duration", options->duration, "Duration of each transition in ms")
      ->capture_default_str()
      ->check(CLI::Range(1, 60000));
  cmd->add_flag("--frames", options->frames, "PNG frames instead of videos");
  AddSeedOption(*cmd, options->seed);
  // The callback only stores what to do, and the demo starts when the caller invokes `run` after
  // parsing. `run` and `common` are captured by reference and must live until then.
  cmd->callback(
      [&run, &common, options] { run = [&common, options] { return Demo(common, *options); }; });
}

}  // namespace host
