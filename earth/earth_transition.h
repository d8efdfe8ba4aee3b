// TMervoEarthTransition: the Earth transition breaks the old image apart to uncover the new one.
//
// Four kinds cut the old image into a grid of jittered pieces that shrink away ("BreakDown"),
// vanish one by one ("Puzzle"), fall ("BreakBottom") or fly off ("Run Away"); "Break" cross-fades
// with the author's bitmap tiled over the picture; "Step" paints a crack into the old image and
// then slides the two halves apart. The settings are read from the Earth asset when they are
// used.
#pragma once

#include <cstdint>
#include <vector>

#include "earth/earth_bands.h"
#include "earth/earth_crack.h"
#include "earth/earth_crack_paint.h"
#include "earth/earth_pieces.h"
#include "framework/transition.h"
#include "imaging/bmp.h"

class TMervoEarth;

class TMervoEarthTransition : public TMervoCustomTransition {
 public:
  explicit TMervoEarthTransition(TDXAsset* asset);
  ~TMervoEarthTransition() override;

  // The frame images, a fresh load of the cast member (for every kind), then the piece grid
  // (kinds 0 .. 3) or the crack ("Step").
  void BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                       const TRect& rect) override;
  // Dispatches on the asset's Mode; any other Mode leaves the result as it was.
  // Between moving pictures every kind steps on: the pieces are drawn afresh, and "Step", which
  // paints its crack into the old picture frame after frame, keeps what that painting does to
  // each pixel and applies it to the moment's old picture.
  TMomentWay MomentWay() const override;
  void RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress,
                   int32_t, int32_t) override;
  void RenderMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result, uint8_t progress,
                    bool draw) override;

  // What BeginTransition built for this run.
  const TEarthPieceTable& Pieces() const { return FPieces; }
  int32_t PieceCount() const { return FPieceCount; }
  const TCrack& Crack() const { return FCrack; }
  const TCrackCorners& CrackCorners() const { return FCrackCorners; }
  bool HasCrack() const { return FHasCrack; }
  const TBitmap& CastBitmap() const { return FCastBitmap; }

 private:
  using Renderer = void (TMervoEarthTransition::*)(TBitmap& old_image, TBitmap& new_image,
                                                   TBitmap& result, int32_t progress);

  const TMervoEarth& Settings() const;

  void RenderBreakDown(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);
  void RenderPuzzle(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);
  void RenderBreakBottom(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);
  void RenderRunAway(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);
  void RenderSlide(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress,
                   bool run_away);
  void RenderBreak(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);
  void RenderStep(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress);

  // The new image with every piece of the table drawn over it where `place` puts it.
  void RenderPieces(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress,
                    TPlacePiece place);
  // One piece on one band: its picture (Bounds of the old image) scaled into at.Dest, clipped to
  // its outline, then the outline itself when `border` is set.
  static void DrawPiece(TBitmap& result, const TBitmap& old_image, const TEarthPiece& piece,
                        const TPiecePlacement& at, bool border, TEarthBands::Band& band);
  // The bands for a frame of this size; allocates only for a size not seen before.
  void PrepareBands(const TBitmap& result);
  // "Step" between moving pictures.
  void RenderStepMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress,
                        bool draw);
  // "Step", first half: the crack grows segment by segment, painted into the old image.
  static int32_t CrackSegments(int32_t progress);
  // The line every segment of the crack is drawn with.
  TCrackPaint::Line CrackLine() const;
  // Paints the first `segments` segments into the old image and shows it in the result.
  void PaintCrack(TBitmap& old_image, TBitmap& result, int32_t segments);
  // "Step", second half: the two halves of the old image slide apart over the new one.
  void SplitHalves(TBitmap& old_image, TBitmap& new_image, TBitmap& result, int32_t progress,
                   int32_t direction);
  // The outline of a half: the crack moved by `offset`, closed by `a` and `b` moved with it.
  using HalfOutline = std::array<TPoint, kCrackPoints + 2>;
  HalfOutline HalfAt(TPoint offset, TPoint a, TPoint b) const;
  // The whole of `image` shown in the result, on the pool.
  void ShowImage(const TBitmap& image, TBitmap& result);

  // A piece drawn in the current frame, and where.
  struct TPlacedPiece {
    const TEarthPiece* piece;
    TPiecePlacement at;
    int32_t top, bottom;  // the rows its clip and outline can reach, both included
  };

  TEarthPieceTable FPieces{};
  TBmp FCastBitmap{true};
  TCrack FCrack{};
  TCrackCorners FCrackCorners{};

  int32_t FPieceCount = 0;            // pieces built by the last BeginTransition
  bool FHasCrack = false;             // whether the last BeginTransition built a crack
  TEarthBands FBands;                 // the frame's bands of rows for the pool
  std::vector<TPlacedPiece> FPlaced;  // the pieces of the current frame, room for all of them
  // "Step" between moving pictures: what its painting does to each pixel, learnt with the crack.
  TCrackPaint FCrackPaint;
  bool FCrackPainted = false;  // whether it was learnt
};
