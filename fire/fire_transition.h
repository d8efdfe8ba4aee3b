// TMervoFireTransition: the renderer of the Fire transition.
//
// Seven kinds, chosen by the asset's Mode:
//   0 "Circle"            the new picture grows inside a polygon from the centre; the author's
//                         bitmap is stamped at every vertex;
//   1 "BurningCenter"     the same with a jittering outline and a charred band above it;
//   2 "Burning Center 2"  the same with flames rising from the outline;
//   3 "Burning Page"      a cross-fade with short flames flickering all over the picture;
//   4 "Burning page 2"    a wipe from one side with a line of fire at its front;
//   5 "Real Fire"         ten holes open and grow, rings of fire at their rims;
//   6 "Rotation"          a burning bar turns about the centre and uncovers the new picture.
// Kinds 2 to 6 draw a TFlame in the author's flame colours and advance it by one step per
// frame, so the fire moves with the frame rate. Per-run tables are built in BeginTransition;
// a frame allocates nothing once the regions have warmed up. The pixel work of a frame runs on
// the engine's threads, each on bands of rows of its own (frame_rows.h); the seeds, the random
// draws and the regions are made on the calling thread first.
//
// Kinds 0, 1, 2, 4 and 5 draw onto what their previous frame left. Each of their frames is
// written once, against a painter (fire_painters.h): between stills the painter draws onto the
// result; between moving pictures it lays the same covers and blends into per-pixel chains
// (pixel_chains.h), from which each frame is composed with its moment's two pictures. The last
// frame's own blends (flame, stamps or band) stay out of the chains: they are drawn over the
// composed frame as between stills, and laid by the next frame only where it does not cover
// them with the new picture, which is where most of them lie. The chains and what they keep are
// made by a run's first frame between moving pictures; a run between stills has none. Every
// kind thus steps on between moving pictures ("Burning Page" keeps which pixels have burnt,
// since its cross-fade keeps the fourth byte the result had).
#pragma once

#include <array>
#include <cstdint>
#include <memory>
#include <vector>

#include "fire/flame.h"
#include "fire/pixel_chains.h"
#include "framework/transition.h"
#include "imaging/bmp.h"
#include "platform/graphics/region.h"

class TMervoFire;

// One burning hole of "Real Fire", in pixels of the result image.
struct TFireSpot {
  int32_t X = 0;
  int32_t Y = 0;
  int32_t R = 0;     // the radius the next frame uses
  int32_t RMax = 0;  // the radius at progress 255
};

class TMervoFireTransition : public TMervoCustomTransition {
 public:
  explicit TMervoFireTransition(TDXAsset* asset);
  ~TMervoFireTransition() override;

  void BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                       const TRect& rect) override;
  TMomentWay MomentWay() const override;
  void RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress,
                   int32_t, int32_t) override;
  void RenderMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress,
                    bool draw) override;

  // Number of entries of the "BurningCenter" band profile.
  static constexpr int32_t kRingWidthCount = 1256;
  static constexpr int32_t kFireSpotCount = 10;

  // Read-only views of the per-run state, for tests.
  const TBmp& CastBitmap() const { return *FCastBmp; }
  const std::vector<TPoint>& Points() const { return FPoints; }
  const std::vector<int32_t>& RingWidths() const { return FRingWidths; }
  const std::array<TFireSpot, kFireSpotCount>& Fires() const { return FFires; }
  int32_t LastEdge() const { return FLastEdge; }
  TFlame& Flame() { return *FFlame; }
  // The chains of a run between moving pictures (empty until its first frame).
  const TPixelChains<uint8_t>& ShadeChains() const { return FShadeChains; }
  const TPixelChains<uint16_t>& HeatChains() const { return FHeatChains; }
  const TPixelChains<uint32_t>& StampChains() const { return FStampChains; }

 private:
  // The painters a burning kind's frame is written against: one draws onto the result, the
  // other lays into the chains (fire_render.cpp).
  class TFramePainter;
  class TChainPainter;
  // What a chain's blend is: a flame cell's heat, a band's shade, or a stamp's pixel.
  enum class TChainBlend { None, Flame, Band, Stamp };

  // One kind: what BeginTransition prepares and what a frame draws, directly or into chains.
  struct Kind {
    void (TMervoFireTransition::*Prepare)(int32_t width, int32_t height);
    void (TMervoFireTransition::*Render)(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                         int32_t progress);
    // For a kind that draws onto its previous frame: its frame laid into chains; nullptr for a
    // kind that draws each frame afresh, which steps on with RenderFrame.
    void (TMervoFireTransition::*Lay)(TChainPainter& paint, int32_t progress);
    TChainBlend Blend;
    // For a kind that draws afresh but needs a frame of its own between moving pictures, that
    // frame; nullptr where RenderFrame or the chains serve.
    void (TMervoFireTransition::*Moment)(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                         int32_t progress, bool draw);
  };
  // The kind of a Mode, or nullptr for a Mode that draws nothing.
  static const Kind* FindKind(int32_t mode);

  const TMervoFire& Settings() const;

  // BeginTransition, by kind.
  void PrepareCircle(int32_t width, int32_t height);
  void PrepareBurningCenter(int32_t width, int32_t height);
  void PrepareBurningCenter2(int32_t width, int32_t height);
  void PrepareBurningPage(int32_t width, int32_t height);
  void PrepareBurningPage2(int32_t width, int32_t height);
  void PrepareRealFire(int32_t width, int32_t height);
  void PrepareRotation(int32_t width, int32_t height);
  // Grow the reused regions to the largest size the run will ask of them, so that the frames
  // allocate nothing: the outline at full size with room for a number of spans per row, any
  // polygon, the holes at their full size.
  void WarmUpOutline(int32_t spans_per_row);
  void WarmUpClip(const TPoint* points, size_t count);
  void WarmUpZigzag(int32_t teeth, int32_t height);
  void WarmUpHoles();
  // FPointCount vertices on a circle of the radius, clockwise from the right.
  void FillPoints(int32_t count, double radius);
  void SetUpFlame(int32_t cooling, int32_t width, int32_t height);
  void FillRingWidths(int32_t height);
  void PlaceFires(int32_t width, int32_t height);

  // A run starts with no chains, nothing kept from a frame and nothing burnt.
  void ForgetMoments();
  // RenderMoment of the burning kinds: the chains made by the first frame, and a frame composed
  // from them.
  void StartChains(TChainBlend blend, int32_t w, int32_t h);
  void ComposeChains(TChainBlend blend, TBitmap& old_image, TBitmap& new_image, TBitmap& result);

  // RenderFrame, by kind: the burning kinds through the painter that draws onto the result.
  template <void (TMervoFireTransition::*Burn)(TFramePainter&, int32_t)>
  void RenderBurning(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);
  void RenderBurningPage(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);
  void MomentBurningPage(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress,
                         bool draw);
  // The seeds of "Burning Page" (until 200) and the flame's step.
  void StepBurningPageFlame(int32_t w, int32_t h, int32_t progress);
  void RenderRotation(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);

  // The frames of the burning kinds, against either painter.
  template <class Paint>
  void BurnCircle(Paint& paint, int32_t progress);
  template <class Paint>
  void BurnCenter(Paint& paint, int32_t progress);
  template <class Paint>
  void BurnCenter2(Paint& paint, int32_t progress);
  template <class Paint>
  void BurnPage2(Paint& paint, int32_t progress);
  template <class Paint>
  void BurnRealFire(Paint& paint, int32_t progress);

  // FOutline := the vertices at one scale (0 .. 255) around the centre of the result.
  void ScaleOutline(const TBitmap& result, int32_t scale);
  // Draws `image` onto the result through the region.
  void ClipDraw(TBitmap& result, TBitmap& image, const TRegion& region);
  // ClipDraw, then the flame's grid blended over the result (its step already taken), both a
  // few rows at a time.
  void ClipDrawUnderFlame(TBitmap& result, TBitmap& image, const TRegion& region);
  // The rows of a whole-frame polygon clip: only the frame's rows are built.
  void SetPolygonClip(const TBitmap& result, const TPoint* points, size_t count);
  // The same for any region.
  void SetPolygonRows(TRegion& region, const TBitmap& result, const TPoint* points, size_t count);
  // The charred band along an outline, and of one of its edges, in rows first_row ..
  // last_row - 1 only; the painter's BandColumn(x, from, to, top, t) blends the shades of rows
  // `from` down to `to` of column x. Returns where the band's profile ended.
  template <class Paint>
  int32_t BurnBand(Paint& paint, const std::vector<TPoint>& outline, int32_t first_row,
                   int32_t last_row) const;
  template <class Paint>
  void BurnEdge(Paint& paint, const TPoint& a, const TPoint& b, int32_t& ring, int32_t first_row,
                int32_t last_row) const;
  // The band drawn onto the result on the engine's threads.
  class TBandRows;
  void DrawBand(TBitmap& result, const std::vector<TPoint>& outline);
  // Seeds the ring of one hole; `holes` is the union of all holes of this frame.
  void TraceFireRing(const TFireSpot& spot, const TRegion& holes);
  void PlotRingPoints(const TFireSpot& spot, const TRegion& holes, int32_t x, int32_t y);
  void SeedRingPoint(const TRegion& holes, int32_t px, int32_t py);

  std::unique_ptr<TBmp> FCastBmp;
  int32_t FHalfWidth = 0;
  int32_t FHalfHeight = 0;
  int32_t FPointCount = 0;
  std::vector<TPoint> FPoints;  // the outline at full size, relative to the centre
  std::vector<int32_t> FRingWidths;
  int32_t FRingIndex = 0;
  std::unique_ptr<TFlame> FFlame;
  std::array<TFireSpot, kFireSpotCount> FFires{};
  int32_t FLastEdge = 0;

  // Reused by every frame.
  std::vector<TPoint> FOutline;  // the outline at this frame's scale
  TRegion FClip;                 // the polygon or holes a picture is drawn through
  TRegion FHole;                 // one hole, before it joins FClip; the second wedge

  // Between moving pictures only: the frame without its pixels, of the band's shades, of the
  // flame's heats (with runs of cold cells), or of the stamps' pixels.
  TPixelChains<uint8_t> FShadeChains;
  TPixelChains<uint16_t> FHeatChains;
  TPixelChains<uint32_t> FStampChains;
  // The flame of the last frame, not yet laid into the chains: it is drawn straight onto the
  // composed frame, and laid by the next frame only where that frame does not cover.
  std::vector<uint8_t> FPendingHeat;
  int32_t FPendingRows = 0;
  int32_t FPendingCols = 0;
  bool FHeatPending = false;
  // The same for the stamps: the top-left corners of the last frame's, in order, and of this
  // frame's as it lays them.
  std::vector<TPoint> FPendingStamps;
  // Between stills: the stamps of this frame, drawn together once the frame has laid them.
  std::vector<TPoint> FStampCorners;
  std::vector<TPoint> FFrameStamps;
  // And for the band: the outline of the last frame's.
  std::vector<TPoint> FBandOutline;
  bool FBandPending = false;
  std::vector<uint32_t> FRowSpans;  // per row: the first span of the cover in that row
  // "Burning Page": per pixel, 0 once the flame has burnt it (cleared its fourth byte), else
  // the mask of the fourth byte.
  std::vector<uint32_t> FUnburnt;
};
