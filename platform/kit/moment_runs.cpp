#include "platform/kit/moment_runs.h"

#include <algorithm>
#include <stdexcept>

#include "platform/kit/frame_copies.h"
#include "platform/rtl/random.h"

namespace kit {
namespace {

// The block of `s` that `rect` covers, as a surface of its own.
TSurface BlockOf(const TSurface& s, const TRect& rect) {
  return TSurface{s.pixels + intptr_t(rect.top) * s.stride + intptr_t(rect.left) * 4,
                  rect.right - rect.left, rect.bottom - rect.top, s.stride};
}

// The generator is the run's for the length of a scope, and the process's again after it.
class TRunGenerator {
 public:
  explicit TRunGenerator(uint32_t& run_seed) : run_seed_(run_seed), saved_(rtl::RandSeed()) {
    rtl::SetRandSeed(run_seed_);
  }
  ~TRunGenerator() {
    run_seed_ = rtl::RandSeed();
    rtl::SetRandSeed(saved_);
  }
  TRunGenerator(const TRunGenerator&) = delete;
  TRunGenerator& operator=(const TRunGenerator&) = delete;

 private:
  uint32_t& run_seed_;
  const uint32_t saved_;
};

// How many of the steps are taken: up to and including the first that reaches the duration.
uint32_t StepsTaken(const int32_t* elapsed, uint32_t count, int32_t duration, bool& finishes) {
  for (uint32_t i = 0; i < count; ++i) {
    if (std::min(elapsed[i], duration) >= duration) {
      finishes = true;
      return i + 1;
    }
  }
  finishes = false;
  return count;
}

}  // namespace

std::mutex& EngineLock() {
  static std::mutex lock;
  return lock;
}

struct TMomentRuns::TRun {
  std::unique_ptr<TDXTransition> transition;
  bool with_moments = false;   // steps take their moment's pictures
  std::vector<int32_t> taken;  // the elapsed times of the steps taken
  bool ended = false;          // a step reached the duration
  uint32_t seed = 0;           // the generator after the last step
  int32_t width = 0, height = 0;
  // For a run that steps only with one pair of pictures: that pair.
  std::vector<uint8_t> old_bytes, new_bytes;
  uint64_t last_call = 0;  // when it was last used, to replace the one used longest ago
};

TMomentRuns::TMomentRuns(const TDXClass& transition_class, TDXAsset* asset, TDXMovie* movie,
                         uint32_t start_seed)
    : class_(transition_class), asset_(asset), movie_(movie), start_seed_(start_seed) {}

TMomentRuns::~TMomentRuns() = default;

bool TMomentRuns::FrameAt(const TSurface& old_picture, const TSurface& new_picture,
                          const TSurface& stage, const TRect& rect, const int32_t* elapsed,
                          uint32_t count, int32_t duration) {
  bool finishes = false;
  const uint32_t steps = StepsTaken(elapsed, count, duration, finishes);
  TRun* run = nullptr;
  if (steps > 0) {
    run = RunToStepOn(old_picture, new_picture, rect, elapsed, steps);
    if (!run) run = &Keep(StartRun(old_picture, new_picture, rect));
    run->last_call = ++calls_;
  }
  // Step 0 shows the old picture. A later step of a run with moments draws the whole frame; a
  // classic step may draw nothing (a transition of zero duration), so the old picture goes
  // under it.
  if ((!run || !run->with_moments || steps == 1) && stage.pixels != old_picture.pixels) {
    BandedBitBlt(stage, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                 old_picture, rect.left, rect.top);
  }
  if (!run) return false;
  try {
    return TakeSteps(*run, old_picture, new_picture, stage, rect, elapsed, steps, duration) ||
           finishes;
  } catch (...) {
    Drop(*run);  // a run that failed half-way is not stepped on
    throw;
  }
}

bool TMomentRuns::CanStepOn(const TRun& run, const TSurface& old_picture,
                            const TSurface& new_picture, const TRect& rect, const int32_t* elapsed,
                            uint32_t steps) const {
  if (run.ended || run.taken.size() >= steps) return false;
  if (run.width != rect.right - rect.left || run.height != rect.bottom - rect.top) return false;
  if (!std::equal(run.taken.begin(), run.taken.end(), elapsed)) return false;
  return run.with_moments || (SameAsPacked(run.old_bytes, BlockOf(old_picture, rect)) &&
                              SameAsPacked(run.new_bytes, BlockOf(new_picture, rect)));
}

TMomentRuns::TRun* TMomentRuns::RunToStepOn(const TSurface& old_picture,
                                            const TSurface& new_picture, const TRect& rect,
                                            const int32_t* elapsed, uint32_t steps) {
  TRun* best = nullptr;
  for (const std::unique_ptr<TRun>& run : runs_) {
    if ((!best || run->taken.size() > best->taken.size()) &&
        CanStepOn(*run, old_picture, new_picture, rect, elapsed, steps)) {
      best = run.get();
    }
  }
  return best;
}

std::unique_ptr<TMomentRuns::TRun> TMomentRuns::StartRun(const TSurface& old_picture,
                                                         const TSurface& new_picture,
                                                         const TRect& rect) const {
  auto run = std::make_unique<TRun>();
  run->width = rect.right - rect.left;
  run->height = rect.bottom - rect.top;
  run->seed = start_seed_;
  {
    TRunGenerator generator(run->seed);
    std::unique_ptr<TDXObject> object(class_.Create(asset_));
    run->transition.reset(dynamic_cast<TDXTransition*>(object.get()));
    if (!run->transition) throw std::runtime_error(std::string(class_.Name) + " made no object");
    object.release();
    run->transition->SetMovie(movie_);
    // A constructor may seed the generator itself: the run starts where the host's object did.
    rtl::SetRandSeed(start_seed_);
    run->transition->BeginTransition(BlockOf(old_picture, rect), run->width, run->height, rect);
  }
  run->with_moments = run->transition->StepsWithMoments();
  if (!run->with_moments) {
    PackRows(BlockOf(old_picture, rect), run->old_bytes);
    PackRows(BlockOf(new_picture, rect), run->new_bytes);
  }
  return run;
}

TMomentRuns::TRun& TMomentRuns::Keep(std::unique_ptr<TRun> run) {
  constexpr size_t kRunsKept = 3;
  if (runs_.size() < kRunsKept) return *runs_.emplace_back(std::move(run));
  auto oldest = std::min_element(runs_.begin(), runs_.end(), [](const auto& a, const auto& b) {
    return a->last_call < b->last_call;
  });
  *oldest = std::move(run);
  return **oldest;
}

void TMomentRuns::Drop(const TRun& run) {
  runs_.erase(std::find_if(runs_.begin(), runs_.end(),
                           [&](const std::unique_ptr<TRun>& kept) { return kept.get() == &run; }));
}

bool TMomentRuns::TakeSteps(TRun& run, const TSurface& old_picture, const TSurface& new_picture,
                            const TSurface& stage, const TRect& rect, const int32_t* elapsed,
                            uint32_t steps, int32_t duration) {
  TRunGenerator generator(run.seed);
  bool done = false;
  for (uint32_t i = uint32_t(run.taken.size()); i < steps && !done; ++i) {
    if (run.with_moments) {
      done = run.transition->MomentStep(old_picture, new_picture, stage, rect, elapsed[i], duration,
                                        i + 1 == steps);
    } else {
      done = run.transition->StepTransition(new_picture, stage, rect, elapsed[i], duration);
    }
    run.taken.push_back(elapsed[i]);
  }
  run.ended = done;
  return done;
}

}  // namespace kit
