// TMervoCustomTransition: the frame driver every transition inherits.
//
// It keeps three 32-bit frame images for one run (the old picture captured at the start, the new
// picture captured at the first step, the composed result shown on the stage), turns the
// elapsed time into a progress from 0 to 255, and asks the renderer for each frame.
#pragma once

#include <cstdint>
#include <memory>

#include "platform/graphics/bitmap.h"
#include "platform/kit/classes.h"

class TMervoCustomTransition : public TDXTransition {
 public:
  using TDXTransition::TDXTransition;

  void BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                       const TRect& rect) override;
  bool StepTransition(const TSurface& source, const TSurface& stage, const TRect& rect,
                      int32_t elapsed, int32_t duration) override;
  void EndTransition() override;

  // Leaves the complete frame in `result`; may also write into the old and new images, which
  // the driver does not read again. The two trailing integers are always 0.
  virtual void RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                           uint8_t progress, int32_t, int32_t) {
    (void)old_image, (void)new_image, (void)result, (void)progress;
  }

  // Between moving pictures. A kind whose frame is composed from the two pictures and a state
  // that does not depend on pixels (drawn afresh, or kept as masks, weights or lists) answers
  // StepOn: it steps on with each moment's pictures in place of the ones it began with. Any
  // other answers Replay, and the kit replays it from step 0 with the moment's pictures for
  // every frame.
  enum class TMomentWay { Replay, StepOn };
  virtual TMomentWay MomentWay() const { return TMomentWay::Replay; }
  // A StepOn kind's frame between moving pictures; `draw` is false for a step whose frame
  // nobody asked for, which must still move the state on but may leave `result` as it is. The
  // images hold the moment's pictures when `draw`, and are left as the last step left them else.
  virtual void RenderMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                            uint8_t progress, bool draw) {
    (void)draw;
    RenderFrame(old_image, new_image, result, progress, 0, 0);
  }
  bool StepsWithMoments() const override { return MomentWay() != TMomentWay::Replay; }
  bool MomentStep(const TSurface& old_picture, const TSurface& new_picture, const TSurface& stage,
                  const TRect& rect, int32_t elapsed, int32_t duration, bool draw) override;

  // min(elapsed, duration) * 255 div duration, low 8 bits; duration must not be 0.
  static uint8_t Progress(int32_t elapsed, int32_t duration);

 protected:
  std::unique_ptr<TBitmap> FOldImage;
  std::unique_ptr<TBitmap> FNewImage;
  std::unique_ptr<TBitmap> FResultImage;
  bool FFirstStep = false;
};

// The class reference of a C++ class, for the class table.
template <class T>
TDXObject* CreateTransitionObject(TDXAsset* asset) {
  return new T(asset);
}
