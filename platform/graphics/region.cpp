#include "platform/graphics/region.h"

#include <algorithm>
#include <cmath>

namespace {

// ceil(n / d) for d > 0.
int64_t CeilDiv(int64_t n, int64_t d) {
  return n >= 0 ? (n + d - 1) / d : -((-n) / d);
}

// The first pixel column whose centre lies at or right of the point where the edge from (x0, y0)
// to (x1, y1) (y0 < y1) crosses the centre line of row y: ceil(xc - 0.5), computed exactly.
// Coordinates are held to +-2^28 so that the products below stay inside 64 bits; real drawing
// never comes near that.
int64_t FirstColumnRightOf(int64_t x0, int64_t y0, int64_t x1, int64_t y1, int64_t y) {
  constexpr int64_t kLimit = int64_t(1) << 28;
  x0 = std::clamp(x0, -kLimit, kLimit);
  x1 = std::clamp(x1, -kLimit, kLimit);
  y0 = std::clamp(y0, -kLimit, kLimit);
  y1 = std::clamp(y1, -kLimit, kLimit);
  const int64_t d = y1 - y0;
  const int64_t t = 2 * (y - y0) + 1;  // twice the distance of the centre line below y0
  // xc = x0 + t * (x1 - x0) / (2d);  ceil(xc - 0.5) = ceil((4d*x0 + 2t*(x1-x0) - 2d) / (4d)).
  return CeilDiv(4 * d * x0 + 2 * t * (x1 - x0) - 2 * d, 4 * d);
}

}  // namespace

void TRegion::SetPolygon(const TPoint* points, size_t count, const TRect* rows) {
  spans_.clear();
  if (count < 3) return;
  int64_t top = points[0].y, bottom = points[0].y;
  for (size_t i = 1; i < count; ++i) {
    top = std::min<int64_t>(top, points[i].y);
    bottom = std::max<int64_t>(bottom, points[i].y);
  }
  if (rows) {
    top = std::max<int64_t>(top, rows->top);
    bottom = std::min<int64_t>(bottom, rows->bottom);
  }
  constexpr int64_t kRowLimit = int64_t(1) << 28;
  top = std::max(top, -kRowLimit);
  bottom = std::min(bottom, kRowLimit);
  // The edges that are not horizontal, by their upper end; each row takes the crossings of
  // the edges that span it (an active list that edges join at their upper end and leave at
  // their lower one), so a row costs its own edges rather than all of them.
  edges_.clear();
  for (size_t i = 0; i < count; ++i) {
    const TPoint& a = points[i];
    const TPoint& b = points[(i + 1) % count];
    if (a.y == b.y) continue;
    edges_.push_back(a.y < b.y ? Edge{a, b} : Edge{b, a});
  }
  std::sort(edges_.begin(), edges_.end(),
            [](const Edge& e, const Edge& f) { return e.lo.y < f.lo.y; });
  active_.clear();
  size_t next = 0;
  for (int64_t y = top; y < bottom; ++y) {
    while (next < edges_.size() && edges_[next].lo.y <= y) active_.push_back(next++);
    crossings_.clear();
    size_t kept = 0;
    for (size_t k = 0; k < active_.size(); ++k) {
      const Edge& e = edges_[active_[k]];
      if (y >= e.hi.y) continue;  // the centre line y + 0.5 lies in [lo.y, hi.y)
      active_[kept++] = active_[k];
      crossings_.push_back(FirstColumnRightOf(e.lo.x, e.lo.y, e.hi.x, e.hi.y, y));
    }
    active_.resize(kept);
    std::sort(crossings_.begin(), crossings_.end());
    for (size_t k = 0; k + 1 < crossings_.size(); k += 2) {
      const int64_t x0 = crossings_[k], x1 = crossings_[k + 1];
      if (x0 >= x1) continue;
      if (!spans_.empty() && spans_.back().y == y && spans_.back().x1 >= x0) {
        spans_.back().x1 = int32_t(std::max<int64_t>(spans_.back().x1, x1));
      } else {
        spans_.push_back({int32_t(y), int32_t(x0), int32_t(x1)});
      }
    }
  }
}

void TRegion::SetEllipse(int32_t left, int32_t top, int32_t right, int32_t bottom,
                         const TRect* rows) {
  spans_.clear();
  if (left > right) std::swap(left, right);
  if (top > bottom) std::swap(top, bottom);
  if (right - left <= 0 || bottom - top <= 0) return;
  const double cx = (double(left) + right) / 2, cy = (double(top) + bottom) / 2;
  const double a = (double(right) - left) / 2, b = (double(bottom) - top) / 2;
  int64_t y0 = top, y1 = bottom;
  if (rows) {
    y0 = std::max<int64_t>(y0, rows->top);
    y1 = std::min<int64_t>(y1, rows->bottom);
  }
  for (int64_t y = y0; y < y1; ++y) {
    const double v = (double(y) + 0.5 - cy) / b;
    const double q = 1.0 - v * v;
    if (q <= 0) continue;
    const double half = a * std::sqrt(q);
    // Centres strictly inside: cx - half < x + 0.5 < cx + half.
    const int64_t x0 = int64_t(std::floor(cx - half - 0.5)) + 1;
    const int64_t x1 = int64_t(std::ceil(cx + half - 0.5));
    if (x0 < x1) spans_.push_back({int32_t(y), int32_t(x0), int32_t(x1)});
  }
}

void TRegion::Unite(const TRegion& other) {
  if (other.spans_.empty()) return;
  if (spans_.empty()) {
    spans_ = other.spans_;
    return;
  }
  scratch_.clear();
  auto push = [this](const Span& s) {
    if (!scratch_.empty() && scratch_.back().y == s.y && scratch_.back().x1 >= s.x0) {
      scratch_.back().x1 = std::max(scratch_.back().x1, s.x1);
    } else {
      scratch_.push_back(s);
    }
  };
  auto before = [](const Span& a, const Span& b) {
    return a.y < b.y || (a.y == b.y && a.x0 < b.x0);
  };
  size_t i = 0, j = 0;
  while (i < spans_.size() || j < other.spans_.size()) {
    if (j == other.spans_.size() || (i < spans_.size() && before(spans_[i], other.spans_[j]))) {
      push(spans_[i++]);
    } else {
      push(other.spans_[j++]);
    }
  }
  spans_.swap(scratch_);
}

bool TRegion::Contains(int32_t x, int32_t y) const {
  // The last span that starts at or before (y, x).
  auto it = std::upper_bound(
      spans_.begin(), spans_.end(), Span{y, x, x},
      [](const Span& a, const Span& b) { return a.y < b.y || (a.y == b.y && a.x0 < b.x0); });
  if (it == spans_.begin()) return false;
  --it;
  return it->y == y && x >= it->x0 && x < it->x1;
}

TRect TRegion::Bounds() const {
  if (spans_.empty()) return {};
  TRect r{spans_.front().x0, spans_.front().y, spans_.front().x1, spans_.back().y + 1};
  for (const Span& s : spans_) {
    r.left = std::min(r.left, s.x0);
    r.right = std::max(r.right, s.x1);
  }
  return r;
}
