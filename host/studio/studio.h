// mervo studio: a window to try transitions in. The stage preview, pickers for the effect and
// its kind (from what the plug-in publishes), the effect's own options dialog, play and pause,
// a slider that scrubs through the run, the FROM, TO and cast pictures, and export to a video.
#pragma once

#include <FL/Fl_Button.H>
#include <FL/Fl_Choice.H>
#include <FL/Fl_Double_Window.H>
#include <FL/Fl_Slider.H>
#include <FL/Fl_Spinner.H>

#include <chrono>
#include <memory>
#include <optional>
#include <string>

#include "host/lib/host_objects.h"
#include "host/lib/plugin.h"
#include "host/lib/video_source.h"
#include "host/studio/clip_playback.h"
#include "host/studio/form_widgets.h"
#include "host/studio/preview_run.h"
#include "host/studio/stage_view.h"

namespace host::studio {

// What the studio opens with: the stage's pictures, the cast and the transition.
struct StudioScene {
  int32_t width = 640;
  int32_t height = 480;
  Picture from;  // as read; fitted to the stage when shown
  Picture to;
  std::optional<ClipInfo> to_clip;    // a video TO, which plays under the transition
  int64_t to_in = 0;                  // from this many ms into it
  std::optional<ClipInfo> from_clip;  // a video FROM, which plays on under the transition
  int64_t from_in = 0;                // from this many ms into it
  std::unique_ptr<HostCast> cast;
  std::string member_name;  // given to new assets as their CastMemberName; may be empty
  size_t effect = 0;        // index among the plug-in's effects
  std::optional<std::vector<uint8_t>> settings;
  int32_t duration = 2000;
  FrameRate fps = 30;
  Easing easing = {};
  // A stage size of its own (a movie's); else the stage takes FROM's size.
  bool fixed_stage = false;
};

// The built-in scene: two painted pictures at 640 x 480 and a drop as cast member "drop".
StudioScene DemoScene(const Plugin& plugin);
// The first transition of a movie, between the pictures before and after it.
StudioScene MovieScene(const Plugin& plugin, const std::string& path);

class Studio {
 public:
  Studio(const Plugin& plugin, StudioScene scene);
  ~Studio();

  Fl_Double_Window& window() { return *window_; }
  PreviewRun& run() { return *run_; }
  StageView& view() { return *view_; }
  MervoAsset* asset() { return asset_.get(); }

  void SelectEffect(size_t index);
  void SelectKind(int32_t mode);
  // Shows the stage at that time of the run.
  void SeekTo(int32_t elapsed);
  // Shows the run's stage, time and state as they are now.
  void Refresh();
  void Play();
  void Pause();
  bool playing() const { return playing_; }
  // The effect's options dialog on the current asset; the preview follows what it keeps.
  void OpenOptions();
  void OpenFrom(const std::string& path);
  void OpenTo(const std::string& path);
  void OpenCastPicture(const std::string& path);
  void SetDuration(int32_t duration);
  // One of the easing curves the Easing menu lists.
  void SetEasing(size_t index);
  // After the asset's settings changed elsewhere: the preview runs them from the start.
  void ReloadSettings() { NewRun(); }

 private:
  void BuildWindow();
  void FitPictures();
  std::function<const Picture&(int32_t)> ToAt();
  std::function<const Picture&(int32_t)> FromAt();
  void NewRun();
  void ShowKinds();
  void ShowStatus(const std::string& text);
  void ExportVideo();
  static void OnTick(void* data);

  const Plugin& plugin_;
  StudioScene scene_;
  Picture from_;  // fitted to the stage
  Picture to_;
  std::unique_ptr<ClipPlayback> to_playing_;    // a video TO at the stage's size
  std::unique_ptr<ClipPlayback> from_playing_;  // a video FROM at the stage's size
  HostMember holder_;
  AssetPtr asset_;
  std::unique_ptr<PreviewRun> run_;
  bool playing_ = false;
  int32_t play_from_ = 0;
  std::chrono::steady_clock::time_point play_started_;
  std::string status_;
  std::string time_text_;
  std::string cast_error_;  // why the kind has no picture to draw with

  std::unique_ptr<Fl_Double_Window> window_;
  StageView* view_ = nullptr;
  Fl_Choice* effect_choice_ = nullptr;
  Fl_Choice* kind_choice_ = nullptr;
  ChoiceItems effect_items_;
  ChoiceItems kind_items_;
  Fl_Spinner* duration_ = nullptr;
  Fl_Choice* easing_choice_ = nullptr;
  ChoiceItems easing_items_;
  std::vector<Easing> easings_;  // the menu's curves, in order
  Fl_Button* play_ = nullptr;
  Fl_Slider* slider_ = nullptr;
  Fl_Widget* time_ = nullptr;
  Fl_Widget* status_box_ = nullptr;
};

struct StudioOptions {
  std::string plugins;
  std::string movie;  // empty: the built-in scene
  std::optional<uint32_t> seed;
  bool bench = false;
};

// Opens the studio and runs until its window is closed; with `bench`, plays every kind once
// and prints the frame rates instead. Answers the exit status.
int RunStudio(const StudioOptions& options);

// Plays every kind of every effect at the studio's stage, each step drawn on the screen, and
// prints the frames a second of rendering and display together.
int RunStudioBench(const Plugin& plugin, Studio& studio);

}  // namespace host::studio
