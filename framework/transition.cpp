#include "framework/transition.h"

#include <algorithm>

#include "platform/kit/frame_copies.h"

namespace {

std::unique_ptr<TBitmap> NewFrameImage(int32_t width, int32_t height) {
  auto image = std::make_unique<TBitmap>();
  image->SetPixelFormat(TPixelFormat::pf32bit);
  image->SetWidth(width);
  image->SetHeight(height);
  return image;
}

}  // namespace

void TMervoCustomTransition::BeginTransition(const TSurface& snapshot, int32_t width,
                                             int32_t height, const TRect&) {
  FOldImage = NewFrameImage(width, height);
  FNewImage = NewFrameImage(width, height);
  FResultImage = NewFrameImage(width, height);
  FResultImage->SetTransparent(false);
  kit::BandedBitBlt(FOldImage->Surface(), 0, 0, width, height, snapshot, 0, 0);
  FFirstStep = true;
}

uint8_t TMervoCustomTransition::Progress(int32_t elapsed, int32_t duration) {
  const int64_t e = std::min(elapsed, duration);
  // Only the low 8 bits are passed on; for 0 <= elapsed this is 0 .. 255.
  return uint8_t(int32_t((e * 255) / duration));
}

bool TMervoCustomTransition::StepTransition(const TSurface& source, const TSurface& stage,
                                            const TRect& rect, int32_t elapsed, int32_t duration) {
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int32_t e = std::min(elapsed, duration);
  if (duration == 0) return true;
  // A step before BeginTransition has no images to work with; it only reports the end.
  if (!FOldImage) return e >= duration;
  const uint8_t progress = Progress(elapsed, duration);
  if (FFirstStep) {
    kit::BandedBitBlt(FNewImage->Surface(), 0, 0, w, h, source, rect.left, rect.top);
    FFirstStep = false;
  } else {
    RenderFrame(*FOldImage, *FNewImage, *FResultImage, progress, 0, 0);
    kit::BandedBitBlt(stage, rect.left, rect.top, w, h, FResultImage->Surface(), 0, 0);
  }
  return e >= duration;
}

// As StepTransition, with the moment's two pictures in place of the ones captured at the start.
// A step that is not drawn still renders, since a kind's state may move on as it renders; its
// pictures are then left as they are, which only its pixels depend on.
bool TMervoCustomTransition::MomentStep(const TSurface& old_picture, const TSurface& new_picture,
                                        const TSurface& stage, const TRect& rect, int32_t elapsed,
                                        int32_t duration, bool draw) {
  const int32_t w = rect.right - rect.left, h = rect.bottom - rect.top;
  const int32_t e = std::min(elapsed, duration);
  if (duration == 0) return true;
  if (!FOldImage) return e >= duration;
  if (FFirstStep) {
    FFirstStep = false;  // the first step shows the old picture
    return e >= duration;
  }
  if (draw) {
    kit::BandedBitBlt(FOldImage->Surface(), 0, 0, w, h, old_picture, rect.left, rect.top);
    kit::BandedBitBlt(FNewImage->Surface(), 0, 0, w, h, new_picture, rect.left, rect.top);
  }
  RenderMoment(*FOldImage, *FNewImage, *FResultImage, Progress(elapsed, duration), draw);
  if (draw) kit::BandedBitBlt(stage, rect.left, rect.top, w, h, FResultImage->Surface(), 0, 0);
  return e >= duration;
}

void TMervoCustomTransition::EndTransition() {
  FOldImage.reset();
  FNewImage.reset();
  FResultImage.reset();
}
