#include "earth/earth_transition.h"

#include <algorithm>
#include <array>
#include <cstdlib>
#include <iterator>
#include <stdexcept>

#include "earth/earth_asset.h"
#include "earth/earth_band_drawing.h"
#include "framework/cast_bitmap.h"
#include "imaging/shaded_line.h"
#include "platform/graphics/canvas.h"

namespace {

// The crack's pen and relief.
constexpr TColor kCrackColor = RGB(100, 100, 100);
constexpr int32_t kCrackWidth = 5;
constexpr int32_t kCrackBrightness = 80;
constexpr int32_t kCrackContrast = 5;
// "Step" paints the crack below this progress and splits the image from it on.
constexpr int32_t kSplitProgress = 127;

TRect FrameOf(const TBitmap& image) {
  return {0, 0, image.Width(), image.Height()};
}

// A polygon squeezed into a single point has no outline to draw.
bool IsPoint(const std::array<TPoint, 4>& q) {
  return q[1] == q[0] && q[2] == q[0] && q[3] == q[0];
}

// The box of a polygon's corners, right and bottom included: a piece's clip, and so its copy,
// and its one-pixel outline all stay inside it.
TRect CornerBox(const std::array<TPoint, 4>& q) {
  TRect box{q[0].x, q[0].y, q[0].x, q[0].y};
  for (const TPoint& p : q) {
    box.left = std::min(box.left, p.x), box.top = std::min(box.top, p.y);
    box.right = std::max(box.right, p.x), box.bottom = std::max(box.bottom, p.y);
  }
  return box;
}

bool Reaches(const TRect& box, const TRect& frame) {
  return box.right >= frame.left && box.left < frame.right && box.bottom >= frame.top &&
         box.top < frame.bottom;
}

// The outlines' pen: black, one pixel wide.
constexpr uint32_t kOutlinePixel = ColorToPixel(0);

TPoint Moved(TPoint p, TPoint by) {
  return {p.x + by.x, p.y + by.y};
}

}  // namespace

TMervoEarthTransition::TMervoEarthTransition(TDXAsset* asset) : TMervoCustomTransition(asset) {}

TMervoEarthTransition::~TMervoEarthTransition() = default;

const TMervoEarth& TMervoEarthTransition::Settings() const {
  const auto* settings = dynamic_cast<const TMervoEarth*>(Asset);
  if (!settings) throw std::logic_error("The Earth transition needs an Earth asset");
  return *settings;
}

void TMervoEarthTransition::BeginTransition(const TSurface& snapshot, int32_t width, int32_t height,
                                            const TRect& rect) {
  TMervoCustomTransition::BeginTransition(snapshot, width, height, rect);
  const TMervoEarth& settings = Settings();
  // A failed load keeps what the bitmap held; only "Break" uses it.
  LoadCastBitmap(*this, settings.CastMemberName, "", FCastBitmap);

  FPieceCount = 0;
  FHasCrack = false;
  FCrackPainted = false;
  const int32_t w = FOldImage->Width(), h = FOldImage->Height();
  if (settings.Mode >= 0 && settings.Mode <= 3) {
    const TEarthGrid grid =
        TEarthGrid::FromSettings(settings.SizeX, settings.SizeY, settings.Deformation);
    FPieceCount = BuildPieceGrid(FPieces, w, h, grid);
  } else if (settings.Mode == 5) {
    FHasCrack = BuildCrack(settings.Direction, w, h, FCrack, FCrackCorners);
    if (FHasCrack) FCrackPainted = FCrackPaint.Learn(FCrack, CrackLine(), w, h);
  }
  // Every frame's storage is made here, so that no frame allocates.
  FPlaced.reserve(size_t(FPieceCount));
  PrepareBands(*FResultImage);
}

void TMervoEarthTransition::PrepareBands(const TBitmap& result) {
  // A band's clip holds a piece or a half of the crack.
  FBands.Prepare(result.Width(), result.Height(), kCrackPoints + 2);
}

// The pieces are drawn afresh from the two pictures every frame. "Step" keeps what its painting
// does to each pixel; should that not have been learnt, it is replayed.
TMervoCustomTransition::TMomentWay TMervoEarthTransition::MomentWay() const {
  const bool unlearnt = Settings().Mode == 5 && FHasCrack && !FCrackPainted;
  return unlearnt ? TMomentWay::Replay : TMomentWay::StepOn;
}

void TMervoEarthTransition::RenderMoment(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                         uint8_t progress, bool draw) {
  if (Settings().Mode == 5) {
    RenderStepMoment(old_image, new_image, result, progress, draw);
  } else if (draw) {
    RenderFrame(old_image, new_image, result, progress, 0, 0);
  }
}

void TMervoEarthTransition::RenderFrame(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                        uint8_t progress, int32_t, int32_t) {
  TMervoCustomTransition::RenderFrame(old_image, new_image, result, progress, 0, 0);
  static constexpr Renderer kKinds[] = {
      &TMervoEarthTransition::RenderBreakDown,   &TMervoEarthTransition::RenderPuzzle,
      &TMervoEarthTransition::RenderBreakBottom, &TMervoEarthTransition::RenderRunAway,
      &TMervoEarthTransition::RenderBreak,       &TMervoEarthTransition::RenderStep,
  };
  const int32_t mode = Settings().Mode;
  if (mode < 0 || mode >= int32_t(std::size(kKinds))) return;
  (this->*kKinds[mode])(old_image, new_image, result, progress);
}

void TMervoEarthTransition::RenderBreakDown(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                            int32_t progress) {
  RenderPieces(old_image, new_image, result, progress, &PlaceBreakDown);
}

void TMervoEarthTransition::RenderPuzzle(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                         int32_t progress) {
  RenderPieces(old_image, new_image, result, progress, &PlacePuzzle);
}

void TMervoEarthTransition::RenderBreakBottom(TBitmap& old_image, TBitmap& new_image,
                                              TBitmap& result, int32_t progress) {
  RenderSlide(old_image, new_image, result, progress, false);
}

void TMervoEarthTransition::RenderRunAway(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                          int32_t progress) {
  RenderSlide(old_image, new_image, result, progress, true);
}

void TMervoEarthTransition::RenderSlide(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                        int32_t progress, bool run_away) {
  RenderPieces(old_image, new_image, result, progress,
               run_away ? &PlaceRunAway : &PlaceBreakBottom);
}

void TMervoEarthTransition::RenderPieces(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                         int32_t progress, TPlacePiece place) {
  const bool border = Settings().DrawBorder;
  const TRect frame = FrameOf(result);
  const int32_t w = old_image.Width(), h = old_image.Height();
  FPlaced.clear();
  for (int32_t i = 0; i < FPieceCount; ++i) {
    const TEarthPiece& piece = FPieces[size_t(i)];
    TPiecePlacement at;
    if (!place(piece, progress, w, h, at)) continue;
    // Pieces that have fallen or flown out of the frame cost nothing.
    const TRect box = CornerBox(at.Corners);
    if (Reaches(box, frame)) FPlaced.push_back({&piece, at, box.top, box.bottom});
  }
  // Pieces may overlap: every band draws every piece that reaches it, in the table's order.
  PrepareBands(result);
  FBands.Run([&](TEarthBands::Band& band) {
    CopyBandRows(result, new_image, band.rows);
    for (const TPlacedPiece& p : FPlaced) {
      if (p.bottom < band.rows.top || p.top >= band.rows.bottom) continue;
      DrawPiece(result, old_image, *p.piece, p.at, border, band);
    }
  });
}

void TMervoEarthTransition::DrawPiece(TBitmap& result, const TBitmap& old_image,
                                      const TEarthPiece& piece, const TPiecePlacement& at,
                                      bool border, TEarthBands::Band& band) {
  band.clip.SetPolygon(at.Corners.data(), at.Corners.size(), &band.rows);
  CopyRectClipped(result, at.Dest, old_image, piece.Bounds, band.clip, band.columns.data());
  if (border && !IsPoint(at.Corners)) {
    OutlineInBand(result, at.Corners.data(), at.Corners.size(), kOutlinePixel, band.rows);
  }
}

void TMervoEarthTransition::ShowImage(const TBitmap& image, TBitmap& result) {
  PrepareBands(result);
  FBands.Run([&](TEarthBands::Band& band) { CopyBandRows(result, image, band.rows); });
}

void TMervoEarthTransition::RenderBreak(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                        int32_t progress) {
  // The texture is strongest at mid-transition: 0 at progress 0, 63 at 126 .. 128, 0 again at
  // 254 and 255. Without a loaded bitmap the cross-fade raises, which ends the transition.
  const int32_t texture_weight = (127 - std::abs(127 - progress)) / 2;
  bmp::CrossFadeTextured(old_image, 0, 0, texture_weight, progress, FCastBitmap, new_image, result,
                         0, 0);
}

void TMervoEarthTransition::RenderStep(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                       int32_t progress) {
  const int32_t direction = Settings().Direction;
  // No crack was built for this run, or the direction names none: only the new image shows.
  if (!FHasCrack || !IsCrackDirection(direction)) {
    ShowImage(new_image, result);
    return;
  }
  if (progress < kSplitProgress) {
    PaintCrack(old_image, result, CrackSegments(progress));
  } else {
    SplitHalves(old_image, new_image, result, progress, direction);
  }
}

// Between moving pictures the crack is painted into the moment's old picture as every frame of
// the first half so far painted it, from what that painting does to each pixel (see
// earth_crack_paint.h).
void TMervoEarthTransition::RenderStepMoment(TBitmap& old_image, TBitmap& new_image,
                                             TBitmap& result, int32_t progress, bool draw) {
  const int32_t direction = Settings().Direction;
  if (!FHasCrack || !IsCrackDirection(direction)) {
    if (draw) ShowImage(new_image, result);
    return;
  }
  if (progress < kSplitProgress) FCrackPaint.Paint(CrackSegments(progress));
  if (!draw) return;
  FCrackPaint.ApplyTo(old_image);
  if (progress < kSplitProgress) {
    ShowImage(old_image, result);
  } else {
    SplitHalves(old_image, new_image, result, progress, direction);
  }
}

// 0 segments up to progress 6, all 19 from progress 121.
int32_t TMervoEarthTransition::CrackSegments(int32_t progress) {
  return int32_t(progress * 20 / 127.0);
}

// The pen of the old image, as wide and as grey as the crack is.
TCrackPaint::Line TMervoEarthTransition::CrackLine() const {
  TPen pen = FOldImage->Canvas().Pen;
  pen.Width = kCrackWidth;
  pen.Color = kCrackColor;
  return {pen, kCrackBrightness, kCrackContrast};
}

void TMervoEarthTransition::PaintCrack(TBitmap& old_image, TBitmap& result, int32_t segments) {
  const TCrackPaint::Line line = CrackLine();
  old_image.Canvas().Pen = line.pen;
  // Every frame paints all of them again: the inner pixels come out the same, the blended edges
  // deepen a little each time. The segments overlap where they meet, so each band paints them
  // all, in order, into its own rows.
  PrepareBands(result);
  FBands.Run([&](TEarthBands::Band& band) {
    for (int32_t k = 1; k <= segments; ++k) {
      const TPoint a = FCrack[size_t(k - 1)], b = FCrack[size_t(k)];
      DrawShadedLineInRows(old_image, a.x, a.y, b.x, b.y, line.brightness, line.contrast,
                           band.rows.top, band.rows.bottom);
    }
    CopyBandRows(result, old_image, band.rows);
  });
}

void TMervoEarthTransition::SplitHalves(TBitmap& old_image, TBitmap& new_image, TBitmap& result,
                                        int32_t progress, int32_t direction) {
  TPoint d;
  CrackDisplacement(direction, old_image.Width(), old_image.Height(), progress - kSplitProgress, d);
  const TPoint back{-d.x, -d.y};
  const HalfOutline first = HalfAt(d, FCrackCorners[0], FCrackCorners[1]);
  const HalfOutline second = HalfAt(back, FCrackCorners[2], FCrackCorners[3]);
  // Each half is the old image moved and clipped to its outline, over the new image.
  PrepareBands(result);
  FBands.Run([&](TEarthBands::Band& band) {
    CopyBandRows(result, new_image, band.rows);
    band.clip.SetPolygon(first.data(), first.size(), &band.rows);
    DrawClipped(result, old_image, d, band.clip);
    band.clip.SetPolygon(second.data(), second.size(), &band.rows);
    DrawClipped(result, old_image, back, band.clip);
  });
}

TMervoEarthTransition::HalfOutline TMervoEarthTransition::HalfAt(TPoint offset, TPoint a,
                                                                 TPoint b) const {
  HalfOutline outline;
  for (size_t k = 0; k < kCrackPoints; ++k) outline[k] = Moved(FCrack[k], offset);
  outline[kCrackPoints] = Moved(a, offset);
  outline[kCrackPoints + 1] = Moved(b, offset);
  return outline;
}
