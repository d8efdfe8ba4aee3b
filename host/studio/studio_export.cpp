/*
 * Renders one transition into a file sink while a small window shows progress. Each picture the
 * run hands over goes to the file first and then moves the bar, and that same step polls the
 * window's events, so no second thread is involved. Only a run that returns reaches the commit; a
 * cancel leaves by exception before it.
 */
#include "host/studio/studio_export.h"

#include <FL/Fl.H>
#include <FL/Fl_Button.H>
#include <FL/Fl_Progress.H>
#include <FL/Fl_Window.H>

#include <memory>

#include "host/lib/frame_sink.h"
#include "host/lib/frame_times.h"
#include "host/lib/host_error.h"
#include "host/lib/transition_run.h"

namespace host::studio {
namespace {

// Passes the frames on and moves the bar; a press of Cancel stops the export at the next frame.
class ProgressSink : public FrameSink {
 public:
  ProgressSink(FrameSink& inner, int64_t total) : inner_(inner), total_(total) {
    window_ = std::make_unique<Fl_Window>(380, 96, "Exporting");
    bar_ = new Fl_Progress(16, 16, 348, 28);
    bar_->minimum(0);
    bar_->maximum(float(total_));
    bar_->selection_color(FL_BLUE);
    auto* cancel = new Fl_Button(284, 56, 80, 26, "Cancel");
    // The callbacks keep the address of cancelled_, so this object must stay where it was built
    // while the window exists.
    cancel->callback([](Fl_Widget*, void* data) { *static_cast<bool*>(data) = true; }, &cancelled_);
    window_->end();
    // Advance lets FLTK handle events in mid-run; being modal keeps clicks and keys from the other
    // windows meanwhile.
    window_->set_modal();
    window_->callback([](Fl_Widget*, void* data) { *static_cast<bool*>(data) = true; },
                      &cancelled_);
    window_->show();
  }

  void WriteFrame(const Picture& stage) override {
    inner_.WriteFrame(stage);
    Advance();
  }
  void WriteFinal(const Picture& stage) override {
    inner_.WriteFinal(stage);
    Advance();
  }
  void Commit() override { inner_.Commit(); }
  std::string Description() const override { return inner_.Description(); }

 private:
  void Advance() {
    ++done_;
    label_ = std::to_string(done_) + " / " + std::to_string(total_) + " frames";
    bar_->value(float(done_));
    // FLTK keeps this pointer and does not copy the text, hence a member string and not a local.
    bar_->label(label_.c_str());
    Fl::check();
    if (cancelled_) throw HostError("export cancelled");
  }

  FrameSink& inner_;
  int64_t total_;
  int64_t done_ = 0;
  bool cancelled_ = false;
  std::string label_;
  std::unique_ptr<Fl_Window> window_;
  Fl_Progress* bar_ = nullptr;
};

}  // namespace

std::string ExportTransition(const ExportRequest& r) {
  const std::vector<int32_t> elapsed = StepTimesAtFps(r.duration, r.fps);
  const std::unique_ptr<FrameSink> file =
      OpenFrameSink(r.out, SinkOptions{r.from->width, r.from->height, r.fps, true});
  // One more than the steps, as WriteFinal advances the bar too: 60 steps count up to 61.
  ProgressSink sink(*file, int64_t(elapsed.size()) + 1);
  Picture stage = *r.from;
  const std::vector<int32_t> told = EaseSteps(r.easing, elapsed, r.duration);
  RunRequest request{r.asset, r.movie, &elapsed, r.duration, r.to_at};
  // The request only points at elapsed and told, so both must outlive the run.
  request.engine_elapsed = &told;
  request.old_source = r.from_at;
  const RunOutcome outcome = RunTransition(*r.plugin, request, stage, *r.to, sink, nullptr);
  sink.Commit();
  std::string done = "Wrote " + sink.Description();
  if (!outcome.error.empty()) done += " (the transition failed at " + outcome.error + ")";
  return done;
}

}  // namespace host::studio
