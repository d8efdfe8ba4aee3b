#include "host/frei0r/mixer.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <mutex>

#include "host/frei0r/frame_workers.h"
#include "host/frei0r/shared_plugin.h"
#include "host/lib/asset_settings.h"
#include "host/lib/built_in_cast.h"
#include "host/lib/host_error.h"
#include "host/lib/memory_budget.h"
#include "host/lib/processors.h"

namespace host::frei0r {
namespace {

// What an instance costs per pixel: what a stage costs the mervo program, and the two more
// pictures an instance keeps (this call's outgoing and incoming pictures).
constexpr int64_t kMixerBytesPerPixel = kStageBytesPerPixel + 8;

// Frames are BGRA8888, the engine's byte order; its pictures carry 0 in the fourth byte.
void FrameToPicture(const uint32_t* frame, Picture& picture) {
  uint32_t* to = picture.pixels.data();
  ForPixelBands(picture.pixels.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) to[i] = frame[i] & 0x00FFFFFFu;
  });
}

void PictureToFrame(const Picture& picture, uint32_t* frame) {
  const uint32_t* from = picture.pixels.data();
  ForPixelBands(picture.pixels.size(), [&](size_t begin, size_t end) {
    for (size_t i = begin; i < end; ++i) frame[i] = from[i] | 0xFF000000u;
  });
}

void CopyFrame(const uint32_t* from, uint32_t* to, size_t count) {
  if (from == to) return;
  ForPixelBands(count, [&](size_t begin, size_t end) {
    std::memmove(to + begin, from + begin, (end - begin) * 4);
  });
}

// Why the exception being handled was raised, whatever it is: nothing may leave a call of the
// host, since an exception that does ends the editor with its user's work.
std::string CurrentReason() {
  std::string reason;
  try {
    throw;
  } catch (const std::bad_alloc&) {
    reason = "out of memory";
  } catch (const std::exception& e) {
    reason = e.what();
  } catch (...) {
  }
  return reason.empty() ? "an unexpected error" : reason;
}

}  // namespace

struct Mixer::Setup {
  const Plugin* plugin = nullptr;
  const Effect* effect = nullptr;
  RunSettings run;
  int32_t duration = 2000;
  HostMember holder;
  HostCast cast;
  AssetPtr asset;
  TransitionPtr transition;  // declared last: released before the asset it runs
};

Mixer::Mixer(const char* effect, const char* name, unsigned width, unsigned height)
    : effect_name_(effect), name_(name), width_(int32_t(width)), height_(int32_t(height)) {}

Mixer::~Mixer() {
  std::lock_guard<std::mutex> lock(SharedPlugin::Get().lock());
  setup_.reset();
}

void Mixer::SetParameter(int index, const void* value) {
  if (!value || index < 0 || index >= kParameterCount) return;
  std::lock_guard<std::mutex> lock(SharedPlugin::Get().lock());
  try {
    SetParameterLocked(index, value);
  } catch (...) {
    // Only copying the string can fail (out of memory): the parameter keeps its value.
    ReportCurrent("; the parameter keeps its value");
  }
}

void Mixer::SetParameterLocked(int index, const void* value) {
  if (index == kProgress) {
    const double progress = *static_cast<const f0r_param_double*>(value);
    values_.progress = std::isfinite(progress) ? std::clamp(progress, 0.0, 1.0) : 0.0;
  } else if (index == kUseProgress) {
    values_.use_progress = *static_cast<const f0r_param_bool*>(value) >= 0.5;
  } else {
    const char* text = *static_cast<const f0r_param_string*>(value);
    // Editors set every parameter before every frame: keep the string (and the pointer
    // GetParameter handed out) when it does not change.
    if (text && values_.text[size_t(index)] != text) values_.text[size_t(index)] = text;
  }
}

void Mixer::GetParameter(int index, void* value) {
  if (!value || index < 0 || index >= kParameterCount) return;
  std::lock_guard<std::mutex> lock(SharedPlugin::Get().lock());
  if (index == kProgress) {
    *static_cast<f0r_param_double*>(value) = values_.progress;
  } else if (index == kUseProgress) {
    *static_cast<f0r_param_bool*>(value) = values_.use_progress ? 1.0 : 0.0;
  } else {
    *static_cast<f0r_param_string*>(value) = const_cast<char*>(values_.text[size_t(index)].c_str());
  }
}

void Mixer::Update(double time, const uint32_t* inframe1, const uint32_t* inframe2, uint32_t* out) {
  if (!inframe1 || !inframe2 || !out || width_ <= 0 || height_ <= 0) return;
  std::lock_guard<std::mutex> lock(SharedPlugin::Get().lock());
  try {
    UpdateLocked(time, inframe1, inframe2, out);
  } catch (...) {
    // As a host does after an error: the incoming picture shows.
    CopyFrame(inframe2, out, size_t(width_) * size_t(height_));
    ReportCurrent("; showing the incoming frame");
  }
}

void Mixer::ReportCurrent(const char* outcome) noexcept {
  try {
    SharedPlugin::Get().ReportOnce(name_, CurrentReason() + outcome);
  } catch (...) {
    // No memory even for the message: what the host shows is right, the line is lost.
  }
}

void Mixer::UpdateLocked(double time, const uint32_t* inframe1, const uint32_t* inframe2,
                         uint32_t* out) {
  SharedPlugin& shared = SharedPlugin::Get();
  const size_t pixels = size_t(width_) * size_t(height_);
  if (LooksLikeBand(time, inframe1)) shared.AddBandSize(unsigned(width_), unsigned(height_));
  last_time_ = time;
  last_frame_ = inframe1;
  if (shared.IsBandSize(unsigned(width_), unsigned(height_))) {
    throw HostError(
        "the host cuts the frame into bands (MLT's threads property above 1), but a transition "
        "needs the whole frame; leave threads unset or at 1");
  }
  Prepare();
  const double ms = ElapsedAt(time);
  if (last_ms_ && ms > *last_ms_ &&
      (learned_interval_ == 0 || ms - *last_ms_ < learned_interval_)) {
    learned_interval_ = std::max(ms - *last_ms_, 1.0);  // at most 1000 steps a second
  }
  last_ms_ = ms;
  // Far outside the run either way; clamped so that rounding stays defined.
  const int64_t elapsed = std::llround(std::clamp(ms, -1e12, 1e12));
  if (elapsed < 0) {
    CopyFrame(inframe1, out, pixels);  // the run has not begun
    return;
  }
  if (elapsed >= setup_->duration) {
    CopyFrame(inframe2, out, pixels);  // after the end, the stage shows the new picture
    return;
  }
  FrameToPicture(inframe1, old_);
  FrameToPicture(inframe2, source_);
  PlanSteps(elapsed);
  DrawFrame();
  PictureToFrame(stage_, out);
}

void Mixer::Prepare() {
  if (prepared_ && values_.SameRun(prepared_values_)) {
    if (setup_) return;
    throw HostError(setup_error_);
  }
  // New parameters: a new transition.
  setup_.reset();
  prepared_ = true;
  prepared_values_ = values_;
  learned_interval_ = 0;
  last_ms_.reset();
  try {
    std::unique_ptr<Setup> setup = NewSetup();
    old_ = Picture(width_, height_);
    source_ = Picture(width_, height_);
    stage_ = Picture(width_, height_);
    setup_ = std::move(setup);
    setup_error_.clear();
  } catch (...) {
    // Kept for every later frame of these parameters, whatever the failure was (a folder or
    // a device as the cast, no memory for the frame): they give the incoming frame until the
    // parameters change.
    setup_error_ = CurrentReason();
    throw HostError(setup_error_);
  }
}

std::unique_ptr<Mixer::Setup> Mixer::NewSetup() const {
  CheckFits("a frame of " + std::to_string(width_) + " x " + std::to_string(height_), width_,
            height_, kMixerBytesPerPixel);
  auto setup = std::make_unique<Setup>();
  setup->plugin = &SharedPlugin::Get().plugin();
  if (!setup->plugin->RunsMoments()) {
    throw HostError(setup->plugin->path() +
                    " is older than this mixer (it has no frame_at); install the matching one");
  }
  setup->effect = &setup->plugin->FindEffect(effect_name_);
  setup->run = ParseRunSettings(values_);
  setup->duration = setup->run.duration.value_or(setup->effect->default_duration);
  const std::string member = SetUpCast(setup->cast, setup->run.cast);
  if (!member.empty() && !setup->run.settings.member) setup->run.settings.member = member;
  setup->asset = OpenAsset(*setup->plugin, setup->effect->asset_class, &setup->holder,
                           setup->run.stored, "settings");
  ApplySettings(*setup->effect, setup->asset.get(), setup->run.settings, OptionNaming::Parameter);
  SupplyBuiltInCast(*setup->effect, setup->asset.get(), setup->cast, "the cast parameter");
  // The plug-in's threads and the mixers' own serve every mixer of the process: the latest
  // setup says how many.
  const uint32_t threads =
      setup->run.threads ? setup->run.threads : uint32_t(std::max(1, UsableProcessors() / 2));
  setup->plugin->SetThreadCount(threads);
  SetFrameThreads(int(std::min<uint32_t>(threads, uint32_t(UsableProcessors()))));
  // The run starts from the generator as the reset leaves it, whatever else draws later.
  setup->plugin->ResetGenerator(setup->run.seed);
  setup->transition.reset(setup->plugin->CreateTransition(setup->asset.get(), &setup->cast));
  return setup;
}

double Mixer::ElapsedAt(double time) const {
  return values_.use_progress ? values_.progress * setup_->duration
                              : (time - setup_->run.start) * 1000.0;
}

void Mixer::PlanSteps(int64_t elapsed) {
  // The frame interval a replay steps at: the fps parameter's, or the shortest step between
  // two of the host's calls so far (30 a second until two calls tell).
  const double interval_ms = setup_->run.fps
                                 ? 1000.0 / *setup_->run.fps
                                 : (learned_interval_ > 0 ? learned_interval_ : 1000.0 / 30);
  plan_.clear();
  for (int64_t k = 0;; ++k) {
    const int64_t at = std::llround(double(k) * interval_ms);
    if (at >= elapsed) break;
    plan_.push_back(int32_t(at));
  }
  plan_.push_back(int32_t(elapsed));
  plan_ = EaseSteps(setup_->run.easing.value_or(Easing{}), plan_, setup_->duration);
}

void Mixer::DrawFrame() {
  MervoTransition* t = setup_->transition.get();
  const MervoSurface old_picture = SourceSurfaceOf(old_);
  const MervoSurface new_picture = SourceSurfaceOf(source_);
  const MervoSurface stage = SurfaceOf(stage_);
  const MervoRect rect = RectOf(stage_);
  int32_t finished = 0;
  const MervoResult result =
      t->vtbl->frame_at(t, &old_picture, &new_picture, &stage, &rect, plan_.data(),
                        uint32_t(plan_.size()), setup_->duration, &finished);
  if (MERVO_FAILED(result)) {
    throw HostError("the step at " + std::to_string(plan_.back()) +
                    " ms: " + TransitionError(t, result));
  }
}

bool Mixer::LooksLikeBand(double time, const uint32_t* inframe1) const {
  // MLT's bands of one frame come to one instance at one time, each a whole number of bands
  // after the first in memory.
  constexpr int64_t kMostBands = 64;
  if (!last_frame_ || time != last_time_ || inframe1 == last_frame_) return false;
  const int64_t band = int64_t(width_) * int64_t(height_) * 4;
  const int64_t offset =
      int64_t(reinterpret_cast<intptr_t>(inframe1) - reinterpret_cast<intptr_t>(last_frame_));
  return offset % band == 0 && std::llabs(offset / band) < kMostBands;
}

}  // namespace host::frei0r
