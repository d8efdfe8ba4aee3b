/*
 * Renders one transition in memory and hands back the stage after each step as packed RGB bytes.
 * The options are checked and the new picture fitted before the plug-in is locked, so bad input
 * fails without waiting for another run. Under the lock the asset is prepared, the step times are
 * eased and the transition writes its frames into the sink.
 */
#include "host/python/stills_render.h"

#include <mutex>

#include "host/lib/fit.h"
#include "host/lib/host_error.h"
#include "host/lib/transition_run.h"
#include "host/python/loaded_plugin.h"
#include "host/python/numpy_pictures.h"

namespace host::python {
namespace {

// Keeps every step's frame as RGB; the final stage, which is the fitted new picture, is not
// one of them.
class RgbFrames : public FrameSink {
 public:
  void WriteFrame(const Picture& stage) override {
    std::vector<uint8_t>& frame = frames_.emplace_back(size_t(stage.width) * stage.height * 3);
    WriteRgb(stage, frame.data());
  }
  void WriteFinal(const Picture&) override {}
  void Commit() override {}
  std::string Description() const override { return "frames in memory"; }

  std::vector<std::vector<uint8_t>> Take() { return std::move(frames_); }

 private:
  std::vector<std::vector<uint8_t>> frames_;
};

}  // namespace

std::vector<std::vector<uint8_t>> RenderStills(const RunOptions& options, Picture& stage,
                                               const Picture& given) {
  CheckRunOptions(options);
  const Picture target = FitToStage(given, stage.width, stage.height, "new");
  const std::vector<int32_t> elapsed = StepTimes(options);
  RgbFrames frames;
  // Taken before `run` is made, so that `run`, destroyed first, frees its asset while the hold
  // still stands.
  std::unique_lock hold(PluginCalls());
  const Plugin& plugin = LoadedPlugin();
  const std::unique_ptr<PreparedRun> run = PrepareRun(plugin, options);
  const std::vector<int32_t> told = EaseSteps(options.easing, elapsed, options.duration);
  // The request holds pointers to these locals, which must outlive the RunTransition call.
  RunRequest request{run->asset.get(), &run->cast, &elapsed, options.duration};
  request.engine_elapsed = &told;
  const RunOutcome outcome = RunTransition(plugin, request, stage, target, frames, nullptr);
  if (!outcome.error.empty()) {
    throw HostError(run->effect->ShortName() + " failed at " + outcome.error);
  }
  return frames.Take();
}

}  // namespace host::python
