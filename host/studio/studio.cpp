/*
 * Runs the studio window, where the user picks an effect, its kind, duration, easing and pictures,
 * then scrubs, plays or exports the transition. DemoScene or MovieScene fills a StudioScene,
 * FitPictures brings its pictures to the stage size, and NewRun builds a PreviewRun on them.
 * Controls that change the scene or the asset end in NewRun, while the slider and the timer only
 * seek. The run points at the asset and the fitted pictures, so run_ is reset before those are
 * replaced.
 */
#include "host/studio/studio.h"

#include <FL/Fl.H>
#include <FL/Fl_Box.H>
#include <FL/Fl_Native_File_Chooser.H>
#include <FL/fl_ask.H>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>

#include "host/lib/asset_settings.h"
#include "host/lib/built_in_cast.h"
#include "host/lib/demo_pictures.h"
#include "host/lib/fit.h"
#include "host/lib/host_error.h"
#include "host/lib/image_files.h"
#include "host/lib/memory_budget.h"
#include "host/lib/movie_file.h"
#include "host/lib/settings_options.h"
#include "host/studio/display.h"
#include "host/studio/fltk_form_host.h"
#include "host/studio/studio_export.h"

namespace host::studio {
namespace {

constexpr const char* kDropName = "drop";
constexpr int kViewW = 640, kViewH = 480;
constexpr int kSide = kViewW + 24;  // left edge of the column of controls
constexpr int kSideW = 220;
constexpr int kFontSize = 13;

std::string StemOf(const std::string& path) {
  return std::filesystem::path(path).stem().string();
}

// A file picked in the desktop's chooser; empty when none was.
std::string ChooseFile(const char* title, const char* filter, bool save,
                       const char* preset = nullptr) {
  Fl_Native_File_Chooser chooser;
  chooser.title(title);
  chooser.filter(filter);
  chooser.type(save ? Fl_Native_File_Chooser::BROWSE_SAVE_FILE
                    : Fl_Native_File_Chooser::BROWSE_FILE);
  if (save) chooser.options(Fl_Native_File_Chooser::SAVEAS_CONFIRM);
  if (preset) chooser.preset_file(preset);
  // show gives 0 only for a picked file; a cancel and an error both come back as an empty path.
  return chooser.show() == 0 && chooser.filename() ? chooser.filename() : "";
}

constexpr const char* kPictureFilter = "Pictures\t*.{png,jpg,jpeg,bmp}";
constexpr const char* kPictureOrVideoFilter =
    "Pictures and videos\t*.{png,jpg,jpeg,bmp,mp4,mkv,webm,mov,avi,m4v,gif}";

// FROM or TO from a file: a picture, or a video clip (FROM its last frame, TO its first).
// A clip's frame at `at_ms` (clamped to the clip), and the clip itself.
Picture ReadPictureOrClipFrame(const std::string& path, const char* role,
                               std::optional<ClipInfo>& clip, int64_t at_ms) {
  // An empty clip tells the caller that the result is a still picture.
  clip.reset();
  if (IsPictureFile(path)) return ReadPicture(path, role, kStageBytesPerPixel);
  ClipInfo info = ProbeClip(path, role);
  Picture frame =
      ClipFrameAt(info, std::clamp<int64_t>(at_ms, 0, info.duration_ms), info.width, info.height);
  clip = std::move(info);
  return frame;
}

// Runs an action and shows a HostError as an alert. Whatever the action changed before the throw
// stays changed, so callers read their files first and touch the scene afterwards.
template <class Action>
void Guarded(Action&& action) {
  try {
    action();
  } catch (const HostError& error) {
    fl_alert("%s", error.what());
  }
}

}  // namespace

// ---- scenes --------------------------------------------------------------------------------

StudioScene DemoScene(const Plugin&) {
  StudioScene scene;
  scene.from = DuskPicture(scene.width, scene.height);
  scene.to = CarnivalPicture(scene.width, scene.height);
  scene.cast = std::make_unique<HostCast>();
  scene.cast->AddLibrary("Internal");
  scene.cast->AddMember(1, 1, kDropName).SetPicture(DropPicture(96));
  scene.member_name = kDropName;
  return scene;
}

// Builds the scene from the first transition in the movie's score and the entries right before and
// after it. Later transitions are ignored; a score without one throws.
StudioScene MovieScene(const Plugin& plugin, const std::string& path) {
  const Movie movie = LoadMovie(path);
  CheckFits("the stage", movie.width, movie.height, kStageBytesPerPixel);
  StudioScene scene;
  scene.width = movie.width;
  scene.height = movie.height;
  scene.fps = movie.fps;
  scene.fixed_stage = true;
  scene.cast = std::make_unique<HostCast>();
  for (const MovieCastLibrary& library : movie.cast) {
    const int32_t number = scene.cast->AddLibrary(library.name);
    for (const MovieMember& member : library.members) {
      scene.cast->AddMember(number, member.number, member.name)
          .SetPicture(ReadPicture(member.picture, "cast"));
    }
  }
  const auto first = std::find_if(movie.score.begin(), movie.score.end(),
                                  [](const MovieEntry& entry) { return entry.is_transition; });
  if (first == movie.score.end()) throw HostError(path + " has no transition to try");
  const MovieTransition& t = first->transition;
  const Effect* effect = plugin.EffectOfClass(t.class_id);
  if (!effect) throw HostError(movie.Where(t) + ".class: " + t.class_text + " is unknown");
  // The distance from the first effect is the index, which holds because EffectOfClass points into
  // that same array.
  scene.effect = size_t(effect - plugin.effects().data());
  scene.settings = t.settings;
  scene.duration = t.duration.value_or(effect->default_duration);
  scene.easing = t.easing;
  // The pictures on either side of it; black where the score has none. A clip before it plays
  // its last stretch under the transition; a clip after it plays from its in-point.
  const auto frame_at = [&](ptrdiff_t index, const char* role) {
    if (index < 0 || size_t(index) >= movie.score.size() ||
        movie.score[size_t(index)].is_transition)
      return Picture(movie.width, movie.height);
    const MovieEntry& entry = movie.score[size_t(index)];
    if (!entry.is_clip) return ReadPicture(entry.frame, role);
    ClipInfo clip =
        ProbeClip(entry.clip, movie.path + ": score[" + std::to_string(index) + "].clip");
    // Without a stated duration the clip runs from its in-point to its end. For a 5000 ms clip
    // with in-point 1000 the length is 4000; before a 1500 ms transition the frame is taken at
    // 1000 + 2500 = 3500, after it at 1000.
    const int64_t length = entry.clip_duration.value_or(int32_t(clip.duration_ms - entry.in));
    const int64_t at = index < first - movie.score.begin()
                           ? entry.in + std::max<int64_t>(0, length - scene.duration)
                           : entry.in;
    // The clip is moved into the scene below, so its frame is read first.
    Picture frame = ClipFrameAt(clip, at, clip.width, clip.height);
    if (index > first - movie.score.begin()) {
      scene.to_clip = std::move(clip);
      scene.to_in = entry.in;
    } else {
      scene.from_clip = std::move(clip);
      scene.from_in = at;
    }
    return frame;
  };
  const ptrdiff_t at = first - movie.score.begin();
  scene.from = frame_at(at - 1, "FROM");
  scene.to = frame_at(at + 1, "TO");
  return scene;
}

// ---- the window ----------------------------------------------------------------------------

Studio::Studio(const Plugin& plugin, StudioScene scene)
    : plugin_(plugin), scene_(std::move(scene)) {
  if (plugin_.effects().empty()) throw HostError("the plug-in registers no effect");
  if (!scene_.cast) scene_.cast = std::make_unique<HostCast>();
  scene_.effect = std::min(scene_.effect, plugin_.effects().size() - 1);
  // A free stage takes the size of the FROM picture; a movie keeps its own.
  if (!scene_.fixed_stage && scene_.from.width > 0) {
    scene_.width = scene_.from.width;
    scene_.height = scene_.from.height;
  }
  // The order matters from here on: BuildWindow makes the widgets that ShowKinds and NewRun use,
  // FitPictures makes the pictures the run points at, and the asset must be open before its Mode
  // is read.
  BuildWindow();
  FitPictures();
  const Effect& effect = plugin_.effects()[scene_.effect];
  asset_ =
      OpenAsset(plugin_, effect.asset_class, &holder_, scene_.settings, "the movie's settings");
  // Settings that came with the movie are left as they are; otherwise an effect that has the field
  // gets the scene's cast member.
  if (!scene_.settings && !scene_.member_name.empty() && effect.FindField("CastMemberName")) {
    SetString(asset_.get(), "CastMemberName", scene_.member_name);
  }
  ShowKinds();
  NewRun();
}

Studio::~Studio() {
  // A pending timeout holds a pointer to this object, so it must be removed before the object
  // goes.
  Pause();
}

void Studio::BuildWindow() {
  window_ = std::make_unique<Fl_Double_Window>(kSide + kSideW + 12, kViewH + 60, "Mervo studio");
  // The new window is FLTK's current group, so the widgets created from here to end() become its
  // children and are deleted with it.
  view_ = new StageView(12, 12, kViewW, kViewH);

  int y = 30;
  // The widget is created at the current y before y moves on by 50: 26 for its height and 24 for
  // the gap that holds the next label. Effect lands at 30 and Kind at 80.
  const auto labelled = [&](Fl_Widget* widget) {
    widget->align(FL_ALIGN_TOP_LEFT);
    widget->labelsize(kFontSize);
    y += 50;
    return widget;
  };
  effect_choice_ = static_cast<Fl_Choice*>(labelled(new Fl_Choice(kSide, y, kSideW, 26, "Effect")));
  std::vector<std::string> effects;
  for (const Effect& effect : plugin_.effects()) effects.push_back(effect.ShortName());
  effect_items_.Set(*effect_choice_, effects, FL_HELVETICA, kFontSize);
  effect_choice_->value(int(scene_.effect));
  // FLTK takes a plain function here, so the lambdas capture nothing and reach the Studio through
  // the data pointer.
  effect_choice_->callback(
      [](Fl_Widget* w, void* data) {
        static_cast<Studio*>(data)->SelectEffect(size_t(static_cast<Fl_Choice*>(w)->value()));
      },
      this);

  kind_choice_ = static_cast<Fl_Choice*>(labelled(new Fl_Choice(kSide, y, kSideW, 26, "Kind")));
  kind_choice_->callback(
      [](Fl_Widget* w, void* data) {
        static_cast<Studio*>(data)->SelectKind(static_cast<Fl_Choice*>(w)->value());
      },
      this);

  const auto button = [&](const char* label, Fl_Callback* callback, int height = 26) {
    auto* b = new Fl_Button(kSide, y, kSideW, height, label);
    b->labelsize(kFontSize);
    b->callback(callback, this);
    y += height + 8;
    return b;
  };
  // Takes back part of the gap left for a label, since a button carries its own inside: 130
  // becomes 118.
  y -= 12;
  button("Options...", [](Fl_Widget*, void* data) { static_cast<Studio*>(data)->OpenOptions(); });
  y += 22;
  duration_ =
      static_cast<Fl_Spinner*>(labelled(new Fl_Spinner(kSide, y, 120, 26, "Duration (ms)")));
  duration_->range(100, 60000);
  duration_->step(100);
  duration_->value(scene_.duration);
  duration_->textsize(kFontSize);
  duration_->callback(
      [](Fl_Widget* w, void* data) {
        static_cast<Studio*>(data)->SetDuration(int32_t(static_cast<Fl_Spinner*>(w)->value()));
      },
      this);
  easing_choice_ = static_cast<Fl_Choice*>(labelled(new Fl_Choice(kSide, y, kSideW, 26, "Easing")));
  std::vector<std::string> easing_names;
  // The order here is the order of the menu, whose index SetEasing uses. Each name must be one
  // ParseEasing accepts, since its result is dereferenced at once.
  for (const char* name : {"linear", "ease", "ease-in", "ease-out", "ease-in-out"}) {
    easings_.push_back(*ParseEasing(name));
  }
  // A movie's own curve, when it is none of the keywords.
  if (scene_.easing.text.rfind("cubic-bezier", 0) == 0) easings_.push_back(scene_.easing);
  // Finds the scene's easing by its text: "ease-out" gives index 3. A text that matches none
  // leaves index 0, linear.
  size_t chosen = 0;
  for (size_t i = 0; i < easings_.size(); ++i) {
    easing_names.push_back(easings_[i].text);
    if (easings_[i].text == scene_.easing.text) chosen = i;
  }
  easing_items_.Set(*easing_choice_, easing_names, FL_HELVETICA, kFontSize);
  easing_choice_->value(int(chosen));
  easing_choice_->callback(
      [](Fl_Widget* w, void* data) {
        static_cast<Studio*>(data)->SetEasing(size_t(static_cast<Fl_Choice*>(w)->value()));
      },
      this);
  y -= 12;
  button("Open FROM picture...", [](Fl_Widget*, void* data) {
    const std::string path =
        ChooseFile("Open the FROM picture or video", kPictureOrVideoFilter, false);
    if (!path.empty()) static_cast<Studio*>(data)->OpenFrom(path);
  });
  button("Open TO picture...", [](Fl_Widget*, void* data) {
    const std::string path =
        ChooseFile("Open the TO picture or video", kPictureOrVideoFilter, false);
    if (!path.empty()) static_cast<Studio*>(data)->OpenTo(path);
  });
  button("Open cast picture...", [](Fl_Widget*, void* data) {
    const std::string path = ChooseFile("Open a cast member's picture", kPictureFilter, false);
    if (!path.empty()) static_cast<Studio*>(data)->OpenCastPicture(path);
  });
  y += 8;
  button("Export video...",
         [](Fl_Widget*, void* data) { static_cast<Studio*>(data)->ExportVideo(); });
  // The status text takes the rest of the column down to the view's lower edge: y is 406 here,
  // which leaves 86.
  auto* status = new Fl_Box(kSide, y, kSideW, kViewH + 12 - y);
  status->align(FL_ALIGN_TOP_LEFT | FL_ALIGN_INSIDE | FL_ALIGN_WRAP);
  status->labelsize(12);
  status_box_ = status;

  const int bottom = kViewH + 22;
  play_ = new Fl_Button(12, bottom, 80, 28, "Play");
  play_->labelsize(kFontSize);
  play_->callback(
      [](Fl_Widget*, void* data) {
        auto* self = static_cast<Studio*>(data);
        self->playing() ? self->Pause() : self->Play();
      },
      this);
  slider_ = new Fl_Slider(104, bottom, kViewW - 92 - 120, 28);
  slider_->type(FL_HOR_NICE_SLIDER);
  slider_->bounds(0, scene_.duration);
  slider_->step(1);
  slider_->when(FL_WHEN_CHANGED);
  slider_->callback(
      [](Fl_Widget* w, void* data) {
        auto* self = static_cast<Studio*>(data);
        // Playback stops first, or the next tick would pull the slider away from the user.
        self->Pause();
        self->SeekTo(int32_t(static_cast<Fl_Slider*>(w)->value()));
      },
      this);
  auto* time = new Fl_Box(kViewW - 100, bottom, 112, 28);
  time->align(FL_ALIGN_RIGHT | FL_ALIGN_INSIDE);
  time->labelsize(kFontSize);
  time_ = time;
  window_->end();
  // Takes the place of FLTK's default for closing: the timer stops, and hiding the last open
  // window lets Fl::run return.
  window_->callback(
      [](Fl_Widget* w, void* data) {
        static_cast<Studio*>(data)->Pause();
        w->hide();
      },
      this);
}

// Rebuilds from_, to_ and the clip playbacks from the scene. A run that points at them must be
// gone before this is called.
void Studio::FitPictures() {
  CheckFits("the stage", scene_.width, scene_.height, kStageBytesPerPixel);
  const auto fit = [&](const Picture& picture, const char* name) {
    if (picture.width <= 0) return Picture(scene_.width, scene_.height);
    Picture fitted = FitToStage(picture, scene_.width, scene_.height, name);
    DropAlpha(fitted);
    return fitted;
  };
  from_ = fit(scene_.from, "FROM");
  to_ = fit(scene_.to, "TO");
  // Cleared first, so that a still picture taking the place of a clip leaves no playback behind.
  to_playing_.reset();
  from_playing_.reset();
  if (scene_.from_clip) {
    from_playing_ = std::make_unique<ClipPlayback>(*scene_.from_clip, scene_.from_in, scene_.width,
                                                   scene_.height, scene_.fps);
  }
  if (scene_.to_clip) {
    to_playing_ = std::make_unique<ClipPlayback>(*scene_.to_clip, scene_.to_in, scene_.width,
                                                 scene_.height, scene_.fps);
  }
}

std::function<const Picture&(int32_t)> Studio::ToAt() {
  // An empty function makes PreviewRun use the still picture.
  if (!to_playing_) return {};
  // The lambda looks up to_playing_ at every call, so the playback must live as long as the run
  // that holds the lambda.
  return [this](int32_t elapsed) -> const Picture& { return to_playing_->At(elapsed); };
}

std::function<const Picture&(int32_t)> Studio::FromAt() {
  if (!from_playing_) return {};
  return [this](int32_t elapsed) -> const Picture& { return from_playing_->At(elapsed); };
}

// Fills the kind menu from the captions of the effect's Mode field, or empties it for an effect
// without one. The selected entry is read back from the asset, so the menu shows what the asset
// holds even after a refused change; a value outside the captions selects nothing.
void Studio::ShowKinds() {
  const Effect& effect = plugin_.effects()[scene_.effect];
  const Field* mode = effect.FindField("Mode");
  kind_items_.Set(*kind_choice_, mode ? mode->captions : std::vector<std::string>{}, FL_HELVETICA,
                  kFontSize);
  int32_t value = 0;
  if (MERVO_SUCCEEDED(asset_->vtbl->get_int_field(asset_.get(), "Mode", &value)) && value >= 0 &&
      size_t(value) < kind_items_.items().size()) {
    kind_choice_->value(value);
  } else {
    kind_choice_->value(static_cast<const Fl_Menu_Item*>(nullptr));
  }
}

void Studio::ShowStatus(const std::string& text) {
  // FLTK keeps only the pointer to a label, so the text lives in status_. The box paints no
  // background of its own, hence the redraw of the whole window to wipe the old text.
  status_ = text;
  status_box_->label(status_.c_str());
  window_->redraw();
}

// Replaces the run and returns to the time the slider shows. A time beyond a shortened duration,
// such as 1800 when the duration is now 1000, is clamped by PreviewRun::SeekTo.
void Studio::NewRun() {
  const int32_t at = int32_t(slider_->value());
  run_.reset();
  // A kind that draws with a picture and has none gets the built-in one, as in every host.
  cast_error_.clear();
  try {
    // Done before the new run exists, so that its transition finds the cast member in place. A
    // failure does not stop the preview; Refresh adds it to the status text.
    SupplyBuiltInCast(plugin_.effects()[scene_.effect], asset_.get(), *scene_.cast,
                      "Open cast picture...");
  } catch (const HostError& error) {
    cast_error_ = error.what();
  }
  // Filled by position, so the values must follow the field order of PreviewScene.
  run_ = std::make_unique<PreviewRun>(PreviewScene{&plugin_, asset_.get(), scene_.cast.get(),
                                                   &from_, &to_, scene_.duration, scene_.fps,
                                                   scene_.easing, ToAt(), FromAt()});
  SeekTo(at);
}

void Studio::SeekTo(int32_t elapsed) {
  run_->SeekTo(elapsed);
  Refresh();
}

void Studio::Refresh() {
  view_->SetPicture(&run_->stage());
  // A run that has ended shows the full duration, even when it failed early; before the first step
  // elapsed() is -1 and 0 is shown.
  const int32_t at = run_->finished() ? scene_.duration : std::max(0, run_->elapsed());
  // Setting the value from code does not run the slider's callback, so this does not seek again.
  slider_->value(at);
  time_text_ = std::to_string(at) + " / " + std::to_string(scene_.duration) + " ms";
  time_->label(time_text_.c_str());
  const Effect& effect = plugin_.effects()[scene_.effect];
  std::string status = effect.ShortName() + " on a " + std::to_string(scene_.width) + " x " +
                       std::to_string(scene_.height) + " stage";
  if (!run_->error().empty()) status += "\n\nThe transition failed at " + run_->error();
  if (!cast_error_.empty()) status += "\n\n" + cast_error_;
  // Refresh runs at every tick and ShowStatus redraws the whole window, so only a changed text is
  // passed on.
  if (status != status_) ShowStatus(status);
}

void Studio::SelectEffect(size_t index) {
  // With nothing selected the menu's value is -1, which as a size_t is a huge number and is
  // refused here.
  if (index >= plugin_.effects().size()) return;
  Pause();
  // The run uses the old asset, so it ends before that asset is released.
  run_.reset();
  scene_.effect = index;
  const Effect& effect = plugin_.effects()[index];
  asset_.reset();
  // The movie's settings belong to the effect it named, so the new asset is opened without them.
  asset_ = OpenAsset(plugin_, effect.asset_class, &holder_, std::nullopt, "");
  if (!scene_.member_name.empty() && effect.FindField("CastMemberName")) {
    SetString(asset_.get(), "CastMemberName", scene_.member_name);
  }
  effect_choice_->value(int(index));
  ShowKinds();
  NewRun();
}

void Studio::SelectKind(int32_t mode) {
  Pause();
  Guarded([&] { SetInt(asset_.get(), "Mode", mode); });
  ShowKinds();
  NewRun();
}

void Studio::SetEasing(size_t index) {
  if (index >= easings_.size()) return;
  Pause();
  scene_.easing = easings_[index];
  NewRun();
}

void Studio::SetDuration(int32_t duration) {
  Pause();
  // At least 1 ms, which keeps the slider's range from shrinking to nothing.
  scene_.duration = std::max(1, duration);
  slider_->bounds(0, scene_.duration);
  NewRun();
}

void Studio::Play() {
  // Playing from the end starts again: SeekTo(0) restarts the run and takes its first step.
  if (run_->finished()) SeekTo(0);
  play_from_ = std::max(0, run_->elapsed());
  play_started_ = std::chrono::steady_clock::now();
  playing_ = true;
  play_->label("Pause");
  Fl::add_timeout(1.0 / scene_.fps.PerSecond(), OnTick, this);
}

void Studio::Pause() {
  // Does nothing when not playing, so the other actions can call it without asking first.
  if (!playing_) return;
  playing_ = false;
  Fl::remove_timeout(OnTick, this);
  play_->label("Play");
}

void Studio::OnTick(void* data) {
  auto* self = static_cast<Studio*>(data);
  if (!self->playing_) return;
  const auto ms = std::chrono::duration_cast<std::chrono::milliseconds>(
      std::chrono::steady_clock::now() - self->play_started_);
  // The time comes from the clock and not from counting ticks, so a late tick does not slow
  // playback: 50 ms after starting from 800 it seeks to 850.
  self->SeekTo(self->play_from_ + int32_t(ms.count()));
  if (self->run_->finished()) {
    self->Pause();
    return;
  }
  // Counts from when this timeout was due, so small delays do not add up.
  Fl::repeat_timeout(1.0 / self->scene_.fps.PerSecond(), OnTick, self);
}

void Studio::OpenOptions() {
  Pause();
  // The dialog can go wrong in two ways: the asset returns a failed result, or the call succeeds
  // while the host has kept a failure text. Menu and run are rebuilt in either case, since
  // settings may have changed.
  FltkFormHost host;
  const MervoResult result = asset_->vtbl->edit_settings(asset_.get(), &host);
  if (MERVO_FAILED(result)) {
    fl_alert("The dialog failed: %s", AssetError(asset_.get(), result).c_str());
  } else if (!host.failure().empty()) {
    fl_alert("%s", host.failure().c_str());
  }
  ShowKinds();
  NewRun();
}

void Studio::OpenFrom(const std::string& path) {
  Guarded([&] {
    // A clip plays its last stretch of the transition's length under it.
    std::optional<ClipInfo> clip;
    // A still counts as 0 ms long. A 5000 ms clip under a 2000 ms transition starts at 3000; a
    // clip shorter than the transition starts at 0.
    const int64_t length = IsPictureFile(path) ? 0 : ProbeClip(path, "FROM").duration_ms;
    const int64_t from_in = std::max<int64_t>(0, length - scene_.duration);
    Picture picture = ReadPictureOrClipFrame(path, "FROM", clip, from_in);
    // Reading is done by now: a file that cannot be read throws above and leaves the scene as it
    // was.
    Pause();
    run_.reset();
    scene_.from = std::move(picture);
    scene_.from_clip = std::move(clip);
    scene_.from_in = from_in;
    // A new stage size concerns TO as well, which FitPictures fits again from scene_.to.
    if (!scene_.fixed_stage) {
      scene_.width = scene_.from.width;
      scene_.height = scene_.from.height;
    }
    FitPictures();
  });
  // Stays outside the guard: the action may have reset the run before an error, and Play and
  // SeekTo need one.
  NewRun();
}

void Studio::OpenTo(const std::string& path) {
  Guarded([&] {
    std::optional<ClipInfo> clip;
    Picture picture = ReadPictureOrClipFrame(path, "TO", clip, 0);
    Pause();
    run_.reset();
    scene_.to = std::move(picture);
    scene_.to_clip = std::move(clip);
    scene_.to_in = 0;
    FitPictures();
  });
  // As in OpenFrom, a run must exist again whether or not the action succeeded.
  NewRun();
}

void Studio::OpenCastPicture(const std::string& path) {
  Guarded([&] {
    Picture picture = ReadPicture(path, "cast");
    Pause();
    // The run's transition may hold the member it loaded: end it before the member changes.
    run_.reset();
    // A movie may bring no cast library, and the member below goes into library 1.
    if (scene_.cast->libraries.empty()) scene_.cast->AddLibrary("Internal");
    // Kept in the scene so that SelectEffect can hand it to the next effect with a CastMemberName
    // field.
    scene_.member_name = StemOf(path);
    scene_.cast->AddMember(1, 1, scene_.member_name).SetPicture(picture);
    if (plugin_.effects()[scene_.effect].FindField("CastMemberName")) {
      SetString(asset_.get(), "CastMemberName", scene_.member_name);
    }
  });
  NewRun();
}

void Studio::ExportVideo() {
  Pause();
  const std::string out = ChooseFile("Export the transition", "Videos\t*.{mp4,webm,mkv,gif,y4m}",
                                     true, "transition.mp4");
  if (out.empty()) return;
  Guarded([&] {
    // The export works on the same asset, fitted pictures, clip functions and easing as the
    // preview.
    const std::string done = ExportTransition(
        ExportRequest{&plugin_, asset_.get(), scene_.cast.get(), &from_, &to_, ToAt(), FromAt(),
                      scene_.duration, scene_.fps, out, scene_.easing});
    fl_message("%s", done.c_str());
  });
  // The export ran the asset's own transition: the preview starts afresh.
  NewRun();
}

// ---- the command's run ---------------------------------------------------------------------

namespace {

// Milliseconds after midnight now: the studio's seed unless --seed gives one, so that every
// replay of a session draws the same drops.
uint32_t SeedOfNow() {
  const auto now = std::chrono::system_clock::now().time_since_epoch();
  // The clock counts from a midnight in UTC, so 01:00:00.5 UTC gives 3600500; the largest value,
  // 86399999, fits in 32 bits.
  return uint32_t(std::chrono::duration_cast<std::chrono::milliseconds>(now).count() % 86400000);
}

}  // namespace

int RunStudio(const StudioOptions& options) {
  // Asked before any window is shown, because FLTK ends the program itself when it cannot open the
  // display.
  if (!DisplayAvailable()) {
    throw HostError(
        "the studio needs a window system: DISPLAY is not set or its X server does not answer");
  }
  // Declared first and so destroyed last: the studio refers to the plug-in until it is gone.
  const std::unique_ptr<Plugin> plugin =
      Plugin::Load(options.plugins, options.seed.value_or(SeedOfNow()));
  StudioScene scene =
      options.movie.empty() ? DemoScene(*plugin) : MovieScene(*plugin, options.movie);
  Studio studio(*plugin, std::move(scene));
  if (options.bench) return RunStudioBench(*plugin, studio);
  studio.window().show();
  Fl::run();
  return 0;
}

}  // namespace host::studio
