// The piece grid of the Earth transition: the old image cut into a grid of jittered
// quadrilaterals that share their corners, ordered by the moment each piece starts to move, and
// where each kind of piece animation puts a piece in a given frame.
#pragma once

#include <array>
#include <cstdint>

#include "platform/graphics/types.h"

struct TEarthPiece {
  int32_t CenterX = 0, CenterY = 0;  // centre of the grid cell (not of the jittered outline)
  int32_t TargetX = 0, TargetY = 0;  // where the centre ends in "Run Away"
  int32_t Threshold = 0;             // 56 .. 255: the progress at which the piece's action begins
  std::array<TPoint, 4> Corners{};   // top-left, top-right, bottom-right, bottom-left
  // Minimum x and y, maximum x and y over the corners; as a rectangle of the canvas (right and
  // bottom exclusive) it holds exactly the cells' pixels.
  TRect Bounds{};
};

inline constexpr int32_t kMaxEarthPieces = 10000;
using TEarthPieceTable = std::array<TEarthPiece, kMaxEarthPieces>;

// The grid the renderer builds. Stored settings may hold anything; the grid keeps to the ranges
// the dialog offers, so that no cell size divides by zero and the table never overflows.
struct TEarthGrid {
  int32_t SizeX = 2;        // pieces across, 2 .. 50
  int32_t SizeY = 2;        // pieces down, 2 .. 50
  int32_t Deformation = 0;  // corner jitter in percent of a cell, 0 .. 100

  static TEarthGrid FromSettings(int32_t size_x, int32_t size_y, int32_t deformation);
  int32_t Count() const { return SizeX * SizeY; }
};

// Fills pieces[0 .. grid.Count() - 1] for an image of width x height, row by row, and sorts them
// (SortPiecesByThreshold). Each piece draws from rtl::Random, in this order: its threshold, the
// side and distance of its target in x, then in y, and, for an interior grid vertex (its
// bottom-right corner), x plus, x minus, y plus, y minus. Returns the number of pieces.
int32_t BuildPieceGrid(TEarthPieceTable& pieces, int32_t width, int32_t height,
                       const TEarthGrid& grid);

// Orders the first `count` pieces by threshold, largest first, keeping the order of equal
// thresholds: a piece that moves later is drawn earlier, underneath.
void SortPiecesByThreshold(TEarthPieceTable& pieces, int32_t count);

// Where a piece is drawn in one frame: its outline, and the rectangle its picture (the piece's
// Bounds of the old image) is scaled into.
struct TPiecePlacement {
  std::array<TPoint, 4> Corners;
  TRect Dest;
};

// One kind of piece animation: false when the piece is not drawn in this frame. `progress` is
// 0 .. 255; width and height are those of the old image.
using TPlacePiece = bool (*)(const TEarthPiece& piece, int32_t progress, int32_t width,
                             int32_t height, TPiecePlacement& at);

// In place until 255 - progress drops below the threshold, then scaled about the image centre
// by (255 - progress) / threshold, down to a point.
bool PlaceBreakDown(const TEarthPiece& piece, int32_t progress, int32_t width, int32_t height,
                    TPiecePlacement& at);
// In place while progress is below the threshold, then gone.
bool PlacePuzzle(const TEarthPiece& piece, int32_t progress, int32_t width, int32_t height,
                 TPiecePlacement& at);
// In place, then falling straight down, linearly, to one image height lower.
bool PlaceBreakBottom(const TEarthPiece& piece, int32_t progress, int32_t width, int32_t height,
                      TPiecePlacement& at);
// In place, then flying linearly to its target.
bool PlaceRunAway(const TEarthPiece& piece, int32_t progress, int32_t width, int32_t height,
                  TPiecePlacement& at);
