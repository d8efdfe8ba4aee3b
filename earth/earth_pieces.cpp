#include "earth/earth_pieces.h"

#include <algorithm>
#include <utility>

#include "platform/rtl/random.h"

namespace {

// Cell borders, centres and jitter ranges are truncated products of the cell size held as a
// double, so a product that lands a hair below a whole number gives the pixel before it. The last
// border alone is the image's own edge: the product there can fall below it too, and would leave
// the last column or row of pixels uncovered.
double CellSize(int32_t length, int32_t cells) {
  return double(length) / cells;
}
int32_t CellBorder(int32_t k, int32_t length, int32_t cells) {
  if (k == cells) return length;
  return int32_t(k * CellSize(length, cells));
}
int32_t CellCentre(int32_t k, int32_t length, int32_t cells) {
  const double size = CellSize(length, cells);
  return int32_t(k * size + size / 2);
}
// Half the deformation share of a cell: a corner moves by up to just under this each way.
int32_t JitterRange(int32_t deformation, int32_t length, int32_t cells) {
  return int32_t(deformation * CellSize(length, cells) / 100 / 2);
}

// A target outside the image along one axis: before it with chance 4 in 10, after it with 6.
int32_t TargetBeyond(int32_t length) {
  if (rtl::Random(10) > 5) return -rtl::Random(length);
  return length + rtl::Random(length);
}

// Moves a coordinate by Random(range) - Random(range), the plus drawn first.
void Jitter(int32_t& v, int32_t range) {
  v += rtl::Random(range);
  v -= rtl::Random(range);
}

TRect BoundsOf(const std::array<TPoint, 4>& q) {
  TRect r{q[0].x, q[0].y, q[0].x, q[0].y};
  for (const TPoint& p : q) {
    r.left = std::min(r.left, p.x);
    r.top = std::min(r.top, p.y);
    r.right = std::max(r.right, p.x);
    r.bottom = std::max(r.bottom, p.y);
  }
  return r;
}

void InPlace(const TEarthPiece& piece, TPiecePlacement& at) {
  at.Corners = piece.Corners;
  at.Dest = piece.Bounds;
}

// The piece moved so that its centre lies at (cx, cy), unscaled.
void MovedTo(const TEarthPiece& piece, int64_t cx, int64_t cy, TPiecePlacement& at) {
  const int32_t dx = int32_t(cx - piece.CenterX), dy = int32_t(cy - piece.CenterY);
  for (size_t k = 0; k < 4; ++k) {
    at.Corners[k] = {piece.Corners[k].x + dx, piece.Corners[k].y + dy};
  }
  const TRect& b = piece.Bounds;
  at.Dest = {b.left + dx, b.top + dy, b.right + dx, b.bottom + dy};
}

// from + ((to - from) * p) div t: the linear path from `from` (at p = 0) to `to` (at p = t).
// 64-bit products; the quotient lies between the two ends.
int64_t Toward(int64_t from, int64_t to, int32_t p, int32_t t) {
  return from + (to - from) * p / t;
}

}  // namespace

TEarthGrid TEarthGrid::FromSettings(int32_t size_x, int32_t size_y, int32_t deformation) {
  return {std::clamp(size_x, 2, 50), std::clamp(size_y, 2, 50), std::clamp(deformation, 0, 100)};
}

int32_t BuildPieceGrid(TEarthPieceTable& pieces, int32_t width, int32_t height,
                       const TEarthGrid& grid) {
  const int32_t sx = grid.SizeX, sy = grid.SizeY;
  const int32_t jitter_x = JitterRange(grid.Deformation, width, sx);
  const int32_t jitter_y = JitterRange(grid.Deformation, height, sy);
  int32_t i = 0;
  for (int32_t row = 0; row < sy; ++row) {
    for (int32_t col = 0; col < sx; ++col, ++i) {
      TEarthPiece& p = pieces[size_t(i)];
      p.Threshold = 255 - rtl::Random(200);
      p.CenterX = CellCentre(col, width, sx);
      p.CenterY = CellCentre(row, height, sy);
      p.TargetX = TargetBeyond(width);
      p.TargetY = TargetBeyond(height);
      // Top corners: the image's top border, or the bottom corners of the piece above.
      if (row == 0) {
        p.Corners[0] = {CellBorder(col, width, sx), 0};
        p.Corners[1] = {CellBorder(col + 1, width, sx), 0};
      } else {
        p.Corners[0] = pieces[size_t(i - sx)].Corners[3];
        p.Corners[1] = pieces[size_t(i - sx)].Corners[2];
      }
      // Each interior grid vertex is jittered once, as the bottom-right corner of the piece to
      // its upper left; vertices on the image's border stay there.
      TPoint& br = p.Corners[2];
      br = {CellBorder(col + 1, width, sx), CellBorder(row + 1, height, sy)};
      if (row < sy - 1 && col < sx - 1) {
        Jitter(br.x, jitter_x);
        Jitter(br.y, jitter_y);
      }
      // Bottom-left: the image's left border, or the bottom-right corner of the piece before.
      p.Corners[3] =
          col == 0 ? TPoint{0, CellBorder(row + 1, height, sy)} : pieces[size_t(i - 1)].Corners[2];
      p.Bounds = BoundsOf(p.Corners);
    }
  }
  SortPiecesByThreshold(pieces, i);
  return i;
}

void SortPiecesByThreshold(TEarthPieceTable& pieces, int32_t count) {
  // "Larger threshold first" on integers is a strict weak ordering, so every stable sort by it
  // gives one and the same order, the one the exchange of neighbours always gave.
  std::stable_sort(
      pieces.begin(), pieces.begin() + count,
      [](const TEarthPiece& a, const TEarthPiece& b) { return a.Threshold > b.Threshold; });
}

bool PlaceBreakDown(const TEarthPiece& piece, int32_t progress, int32_t width, int32_t height,
                    TPiecePlacement& at) {
  const int32_t p = 255 - progress, t = piece.Threshold;
  if (p >= t) {
    InPlace(piece, at);
    return true;
  }
  // Every point of the piece is scaled by p / t about the piece's centre, which itself moves
  // the same way toward the image centre; t > p >= 0 here.
  const int64_t cx = Toward(width / 2, piece.CenterX, p, t);
  const int64_t cy = Toward(height / 2, piece.CenterY, p, t);
  auto sx = [&](int32_t x) { return int32_t((int64_t(x) - piece.CenterX) * p / t + cx); };
  auto sy = [&](int32_t y) { return int32_t((int64_t(y) - piece.CenterY) * p / t + cy); };
  for (size_t k = 0; k < 4; ++k) {
    at.Corners[k] = {sx(piece.Corners[k].x), sy(piece.Corners[k].y)};
  }
  const TRect& b = piece.Bounds;
  at.Dest = {sx(b.left), sy(b.top), sx(b.right), sy(b.bottom)};
  return true;
}

bool PlacePuzzle(const TEarthPiece& piece, int32_t progress, int32_t, int32_t,
                 TPiecePlacement& at) {
  if (progress >= piece.Threshold) return false;
  InPlace(piece, at);
  return true;
}

bool PlaceBreakBottom(const TEarthPiece& piece, int32_t progress, int32_t, int32_t height,
                      TPiecePlacement& at) {
  const int32_t p = 255 - progress, t = piece.Threshold;
  if (p >= t) {
    InPlace(piece, at);
  } else {
    MovedTo(piece, piece.CenterX, Toward(int64_t(height) + piece.CenterY, piece.CenterY, p, t), at);
  }
  return true;
}

bool PlaceRunAway(const TEarthPiece& piece, int32_t progress, int32_t, int32_t,
                  TPiecePlacement& at) {
  const int32_t p = 255 - progress, t = piece.Threshold;
  if (p >= t) {
    InPlace(piece, at);
  } else {
    MovedTo(piece, Toward(piece.TargetX, piece.CenterX, p, t),
            Toward(piece.TargetY, piece.CenterY, p, t), at);
  }
  return true;
}
