// TMervoWaterTransition: the frames of the Water transition in its seven kinds.
//
// The kind is the asset's Mode. "Circles" and "Rain" paint the author's drop bitmap on the frame,
// "Reflect" and "blur" use it as a tiled texture that travels in one of eight directions,
// "splash" and "Rain 2" ripple squares of the new picture, and "Little Rain" stamps small
// patches of it. BeginTransition draws the run's random positions; RenderFrame composes one
// frame from the old and new images into the result image, which several kinds keep drawing on
// from frame to frame. Between moving pictures those kinds keep what they drew as masks and
// lists instead and compose each frame from the moment's two pictures (water_moments.cpp).
#pragma once

#include <array>
#include <cstdint>
#include <vector>

#include "framework/transition.h"
#include "imaging/bmp.h"
#include "platform/graphics/region.h"

class TMervoWater;

// The kinds, as the asset's Mode numbers them.
enum TWaterKind : int32_t {
  wkCircles = 0,
  wkRain = 1,
  wkSplash = 2,
  wkLittleRain = 3,
  wkReflect = 4,
  wkBlur = 5,
  wkRain2 = 6,
  kWaterKindCount = 7
};

// "Circles": a growing circle centred on (X, Y), R its radius at the last drawn frame and RMax
// its final radius. "splash" and "Rain 2": a ripple square with top-left corner (X, Y) and R the
// distance from its first to its last column (and row).
struct TWaterDrop {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t R = 0;
  int32_t RMax = 0;
};

// "Rain": a drop image falling in column X; YStart and YEnd are the rows of its centre at
// progress 0 and 255.
struct TRainDrop {
  int32_t X = 0;
  int32_t YStart = 0;
  int32_t YEnd = 0;
};

class TMervoWaterTransition : public TMervoCustomTransition {
 public:
  static constexpr int32_t kDropCount = 25;  // "splash" and "Rain 2" use all, "Circles" ten
  static constexpr int32_t kCircleCount = 10;

  // Reseeds the shared generator from the time of day, so each new object draws new positions.
  explicit TMervoWaterTransition(TDXAsset* asset);
  ~TMervoWaterTransition() override;

  void BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                       const TRect& rect) override;
  TMomentWay MomentWay() const override;
  bool MomentStep(const TSurface& old_picture, const TSurface& new_picture, const TSurface& stage,
                  const TRect& rect, int32_t elapsed, int32_t duration, bool draw) override;
  void RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress,
                   int32_t, int32_t) override;

  // The run's tables, for inspection.
  const std::array<TWaterDrop, kDropCount>& Drops() const { return FDrops; }
  const std::vector<TRainDrop>& RainDrops() const { return FRainDrops; }
  const std::vector<uint8_t>& Profile() const { return FProfile; }
  const TBmp& DropBitmap() const { return FDropBmp; }
  int32_t TexRow() const { return FTexRow; }
  int32_t TexCol() const { return FTexCol; }

 private:
  using Preparation = void (TMervoWaterTransition::*)(int32_t width, int32_t height);
  using Renderer = void (TMervoWaterTransition::*)(TBitmap& old_image, TBitmap& new_image,
                                                   TBitmap& result, uint8_t progress);
  // Where a frame between moving pictures is composed: the rows of the moment's two pictures and
  // of the block the frame goes to, all of the run's size.
  struct MomentRows {
    TSurface old_picture, new_picture, out;
    int32_t left = 0, top = 0;  // the block's corner in all three
    const uint32_t* Old(int32_t y) const { return old_picture.Row(top + y) + left; }
    const uint32_t* New(int32_t y) const { return new_picture.Row(top + y) + left; }
    uint32_t* Out(int32_t y) const { return out.Row(top + y) + left; }
  };
  // A kind's step between moving pictures when it composes the frame itself: moves the kind's
  // state on and, when `rows` is given, composes the frame there.
  using MomentStepper = void (TMervoWaterTransition::*)(uint8_t progress, const MomentRows* rows);
  struct Kind {
    Preparation prepare;  // nullptr: the kind needs no per-run table
    Renderer render;
    MomentStepper step_moment;    // nullptr: the driver's step, RenderFrame on the moment's images
    Preparation prepare_moments;  // sizes what step_moment keeps, at the first step
  };
  static const Kind kKinds[kWaterKindCount];
  static const Kind* KindOf(int32_t mode);

  TMervoWater& Settings() const;

  void PrepareCircles(int32_t width, int32_t height);
  void PrepareRain(int32_t width, int32_t height);
  void PrepareRipples(int32_t width, int32_t height);
  void ReserveDiscStorage();

  void RenderCircles(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress);
  void RenderRain(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress);
  void RenderSplash(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress);
  void RenderRain2(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress);
  void RenderLittleRain(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress);
  void RenderReflect(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress);
  void RenderBlur(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress);

  void RenderRipples(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress,
                     int32_t frequency);
  void BuildDiscs();
  // The top-left corner of a drop image of "Circles".
  struct DropCorner {
    int32_t left, top;
  };
  void PlotDropRows(TBitmap& result, const DropCorner& drop, int32_t begin, int32_t end);
  void FillDiscRows(const TBitmap& new_image, TBitmap& result, int32_t begin, int32_t end) const;
  void RainRows(const TBitmap& new_image, TBitmap& result, int32_t begin, int32_t end) const;
  void UpdateTextureOffsets(uint8_t progress);
  void RequireTexture(const char* kind) const;

  // Between moving pictures (water_moments.cpp).
  MomentRows RowsOf(const TSurface& old_picture, const TSurface& new_picture, const TSurface& stage,
                    const TRect& rect);
  // A trail and drop image of "Rain": drop `drop` at row y, laid right after its band of the
  // new picture, which is numbered `seq` in FLastNew.
  struct RainStamp {
    int32_t drop, y;
    uint32_t seq;
  };
  void PrepareCircleMoments(int32_t width, int32_t height);
  void PrepareLittleRainMoments(int32_t width, int32_t height);
  void PrepareBlurMoments(int32_t width, int32_t height);
  void StepCircles(uint8_t progress, const MomentRows* rows);
  void MarkPixelsLeavingDiscs(uint32_t last_step);
  void ComposeCircleRows(const MomentRows& rows, int32_t begin, int32_t end) const;
  void PrepareRainMoments(int32_t width, int32_t height);
  void StepRain(uint8_t progress, const MomentRows* rows);
  bool RainStampGone(const RainStamp& stamp) const;
  void ComposeRainRows(const MomentRows& rows, int32_t begin, int32_t end) const;
  void StepLittleRain(uint8_t progress, const MomentRows* rows);
  void StepBlur(uint8_t progress, const MomentRows* rows);

  std::array<TWaterDrop, kDropCount> FDrops{};
  std::vector<TRainDrop> FRainDrops;
  TBmp FDropBmp{true};
  int32_t FHalfWidth = 0;
  int32_t FHalfHeight = 0;
  std::vector<uint8_t> FProfile;  // trail weight per drop column ("Rain")
  // "splash" and "Rain 2": each square's ripple in the frame at hand.
  std::array<bmp::RippleField, kDropCount> FRipples;
  int32_t FTexCol = 0;
  int32_t FTexRow = 0;
  // The union of the circles' discs and the disc being added, rebuilt in place every frame.
  TRegion FDiscs;
  TRegion FDisc;
  // "Circles": the drop images the frame lays on the rims, in painting order.
  std::vector<DropCorner> FRimDrops;
  // "Rain": each drop's centre row in the frame.
  std::vector<int32_t> FRainRows;

  // What the kinds keep between frames to compose them from any moment's pictures, sized at the
  // first step between moving pictures. The steps between moving pictures so far:
  uint32_t FMomentSteps = 0;
  // "Circles" and "Rain": per pixel, the last step ("Rain": the last drop's step) that laid the
  // new picture whole on it; 0: none yet. "Circles" writes a pixel only when it leaves the discs:
  // inside this step's discs the step itself is the last.
  std::vector<uint32_t> FLastNew;
  TRegion FLastDiscs;  // "Circles": the discs of the step before
  // "Circles": the drop images laid since, in order, each with its step. A drop image is let go
  // once the discs cover it.
  struct CircleStamp {
    int32_t left, top;
    uint32_t step;
  };
  std::vector<CircleStamp> FStamps;
  // "Rain": the trails and drop images laid since, in order (see RainStamp). One is let go once
  // bands cover it.
  std::vector<RainStamp> FRainStamps;
  // "Circles" and "Rain": 1 for each stamp let go at the step at hand.
  std::vector<uint8_t> FStampsGone;
  uint32_t FRainSeq = 0;
  // "Little Rain": 1 where a patch has laid the new picture, one byte per pixel.
  std::vector<uint8_t> FCovered;
  // "blur": every step's texture offsets and weight.
  struct BlurStep {
    int32_t tex_row, tex_col;
    uint8_t progress;
  };
  std::vector<BlurStep> FBlurSteps;
  // "blur": the weights of the chain's fades, one table for each band of rows.
  std::vector<uint16_t> FBlurWeights;
};
