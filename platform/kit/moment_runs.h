// Runs between moving pictures: the frame that a fresh run between two still pictures shows at a
// given step, the stills being the pictures of that step's moment.
//
// A transition whose frames stay exact when each step takes its own moment's pictures (its state
// between frames does not depend on pixels) is stepped on from the previous call whenever the
// steps asked for extend the ones already taken, so a host playing forward pays one step a frame.
// Any other transition is replayed from step 0 with the moment's pictures, unless the pictures
// are those its run already has (still pictures), when it too steps on. A few runs are kept, so
// that frames asked for a little out of order (an editor rendering on several threads) still
// find one to step on from.
#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <vector>

#include "platform/graphics/surface.h"
#include "platform/kit/classes.h"

namespace kit {

// One engine call at a time: the generator and the effects' tables are shared by the process.
std::mutex& EngineLock();

class TMomentRuns {
 public:
  // `start_seed` is the generator as it stood when the host's transition object was created.
  TMomentRuns(const TDXClass& transition_class, TDXAsset* asset, TDXMovie* movie,
              uint32_t start_seed);
  ~TMomentRuns();
  TMomentRuns(const TMomentRuns&) = delete;
  TMomentRuns& operator=(const TMomentRuns&) = delete;

  // Writes the frame after step count - 1 into the rect block of `stage`; true when that step
  // finishes the run. The caller holds EngineLock.
  bool FrameAt(const TSurface& old_picture, const TSurface& new_picture, const TSurface& stage,
               const TRect& rect, const int32_t* elapsed, uint32_t count, int32_t duration);

 private:
  struct TRun;
  bool CanStepOn(const TRun& run, const TSurface& old_picture, const TSurface& new_picture,
                 const TRect& rect, const int32_t* elapsed, uint32_t steps) const;
  // The kept run that is furthest along towards the steps asked for, or nullptr.
  TRun* RunToStepOn(const TSurface& old_picture, const TSurface& new_picture, const TRect& rect,
                    const int32_t* elapsed, uint32_t steps);
  std::unique_ptr<TRun> StartRun(const TSurface& old_picture, const TSurface& new_picture,
                                 const TRect& rect) const;
  // Keeps a new run in place of the one used longest ago when all places are taken.
  TRun& Keep(std::unique_ptr<TRun> run);
  void Drop(const TRun& run);
  static bool TakeSteps(TRun& run, const TSurface& old_picture, const TSurface& new_picture,
                        const TSurface& stage, const TRect& rect, const int32_t* elapsed,
                        uint32_t steps, int32_t duration);

  const TDXClass& class_;
  TDXAsset* const asset_;
  TDXMovie* const movie_;
  const uint32_t start_seed_;
  std::vector<std::unique_ptr<TRun>> runs_;
  uint64_t calls_ = 0;
};

}  // namespace kit
