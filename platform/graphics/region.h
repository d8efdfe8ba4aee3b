// Clip regions: a polygon with alternate filling, an ellipse in a bounding box, their union and a
// point test.
//
// Coverage rule, the one every region and the canvas share: a pixel (x, y) belongs to a shape
// when its centre (x + 0.5, y + 0.5) lies inside it. For a polygon "inside" is decided by the
// alternate (even-odd) rule along the pixel row's centre line, each edge counting for rows whose
// centre lies in [top, bottom) of the edge; a centre exactly on an edge belongs to the span on
// the edge's right. So two polygons that share an edge never share a pixel and leave no gap. For an
// ellipse the centre must lie strictly inside the ellipse inscribed in the box (left, top) -
// (right, bottom), right and bottom exclusive; a box without area gives no pixels.
//
// A region is a sorted list of horizontal spans. Rebuilding a region reuses its storage, so a
// renderer that keeps one region object allocates nothing once it has warmed up.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "platform/graphics/types.h"

class TRegion {
 public:
  struct Span {
    int32_t y;
    int32_t x0;  // first pixel
    int32_t x1;  // one past the last pixel
  };

  void Clear() { spans_.clear(); }
  // this := other, in this region's own storage.
  void CopySpans(const TRegion& other) { spans_.assign(other.spans_.begin(), other.spans_.end()); }
  // Makes room for a polygon of up to `points` points over up to `rows` pixel rows, so that
  // building one later allocates nothing: a row holds at most points / 2 spans.
  void Reserve(size_t rows, size_t points) {
    spans_.reserve(rows * std::max<size_t>(1, points / 2));
    crossings_.reserve(points);
    edges_.reserve(points);
    active_.reserve(points);
  }
  bool Empty() const { return spans_.empty(); }

  // The polygon through the points in order, closed back to the first (CreatePolygonRgn with
  // alternate filling).
  // With `rows`, only pixel rows from rows->top to rows->bottom - 1 are kept: a region meant only
  // as a clip for one bitmap need not hold what lies above or below it.
  void SetPolygon(const TPoint* points, size_t count, const TRect* rows = nullptr);
  void SetPolygon(const std::vector<TPoint>& points, const TRect* rows = nullptr) {
    SetPolygon(points.data(), points.size(), rows);
  }
  // The ellipse inscribed in the box (CreateEllipticRgn); `rows` as for SetPolygon.
  void SetEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom,
                  const TRect* rows = nullptr);
  // this := this united with other (CombineRgn with RGN_OR).
  void Unite(const TRegion& other);

  // PtInRegion.
  bool Contains(int32_t x, int32_t y) const;
  // The smallest rectangle holding every pixel; all zero when empty.
  TRect Bounds() const;

  // Spans sorted by row, then by column; spans of one row neither overlap nor touch.
  const std::vector<Span>& Spans() const { return spans_; }

 private:
  struct Edge {
    TPoint lo, hi;  // lo.y < hi.y
  };
  std::vector<Span> spans_;
  std::vector<Edge> edges_;     // SetPolygon's edges, by their upper end
  std::vector<size_t> active_;  // and those that span the row at hand
  std::vector<Span> scratch_;
  std::vector<int64_t> crossings_;
};
