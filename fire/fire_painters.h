// The two painters a burning kind's frame is written against, and the blends of its chains.
//
// TFramePainter draws onto the result, as a run between stills shows it. TChainPainter lays the
// same covers and blends into the transition's chains in the same order, pixel by pixel, so that
// a frame composed from them with any two pictures is the frame TFramePainter would have drawn
// between those pictures. Private to the Fire renderer.
#pragma once

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>

#include "fire/fire_colors.h"
#include "fire/fire_transition.h"
#include "fire/frame_rows.h"
#include "imaging/bmp.h"

// ---- the blends of the chains: each the per-pixel arithmetic of the drawing call it stands
// for, on a pixel in the row layout (blue low) ----

// A flame cell of some heat, as TFlame::DrawOnto lays it, as many times over as the blend's top
// byte plus one. Only cold cells repeat: where the palette's coldest colour is not black, every
// pixel nothing covers gets one each frame. Such a cell multiplies each colour byte by 255 / 256,
// rounding down, which takes one off any byte above 0: n of them take off n, down to 0.
struct TFlameBlend {
  const TFlame* flame;
  uint32_t operator()(uint32_t pixel, uint16_t blend) const {
    const uint8_t heat = uint8_t(blend);
    const uint32_t times = uint32_t(blend >> 8) + 1;
    if (times == 1) return flame->BlendPixel(pixel, heat);
    uint32_t out = 0;
    for (int shift = 0; shift < 24; shift += 8) {
      const uint32_t byte = (pixel >> shift) & 0xFF;
      out |= (byte > times ? byte - times : 0) << shift;
    }
    return out;  // the fourth byte cleared, as by every cell that is not black
  }
  // A cold cell laid over a run of cold cells lengthens the run.
  static bool Merge(uint16_t& last, uint16_t blend) {
    if (blend != 0 || (last & 0xFF) != 0 || (last >> 8) == 0xFF) return false;
    last = uint16_t(last + 0x100);
    return true;
  }
};

// bmp::BlendPixel with the fire colour of a shade: every byte b becomes (b * k + n * c) >> 8,
// k the colour's top byte, n = 255 - k, c the colour's byte for b (for the fourth byte, k).
// Two bytes at a time in 16-bit halves; b * k + n * c <= 255 * 255 leaves no carry.
struct TBandBlend {
  static bool Merge(uint8_t&, uint8_t) { return false; }
  struct Shade {
    uint32_t kept;          // k
    uint32_t blue_red;      // n * c of bytes 0 and 2
    uint32_t fourth_green;  // n * c of bytes 1 and 3
  };
  static const Shade* Shades() {
    static const std::array<Shade, 256> shades = [] {
      std::array<Shade, 256> table{};
      for (size_t i = 0; i < table.size(); ++i) {
        const uint32_t colour = FireColors[i], k = colour >> 24, n = 255 - k;
        const uint32_t red = colour & 0xFF, green = (colour >> 8) & 0xFF;
        const uint32_t blue = (colour >> 16) & 0xFF;
        table[i] = {k, (n * blue) | (n * red) << 16, (n * green) | (n * k) << 16};
      }
      return table;
    }();
    return shades.data();
  }
  uint32_t operator()(uint32_t pixel, uint8_t shade) const {
    const Shade& s = Shades()[shade];
    const uint32_t low = (((pixel & 0x00FF00FFu) * s.kept + s.blue_red) >> 8) & 0x00FF00FFu;
    const uint32_t high = (((pixel >> 8) & 0x00FF00FFu) * s.kept + s.fourth_green) & 0xFF00FF00u;
    return low | high;
  }
};

// bmp::DrawAlpha of one stamp pixel s: each colour byte d becomes (d * (257 - w) + s * w) >> 8
// with w = the fourth byte of s + 1; the fourth byte becomes 0.
struct TStampBlend {
  static bool Merge(uint32_t&, uint32_t) { return false; }
  uint32_t operator()(uint32_t d, uint32_t s) const {
    const uint32_t w = (s >> 24) + 1;
    const uint32_t rb = (((d & 0xFF00FFu) * (257 - w) + (s & 0xFF00FFu) * w) >> 8) & 0xFF00FFu;
    const uint32_t g = (((d & 0xFF00u) * (257 - w) + (s & 0xFF00u) * w) >> 8) & 0xFF00u;
    return rb | g;
  }
};

// ---- the painters ----

// The band's columns, gathered a few at a time and handed on row by row: shade
// 255 - ((yy - top) * 255) div t on row yy of column x, to pixel(x, yy, shade).
//
// The band comes column by column, but the rows of a frame lie far apart in memory (at some
// widths a whole column falls into a handful of cache sets), so rows are the better order to
// touch it in. A pixel still takes its shades in the order they came: the columns of one row are
// handed on in that order, and a pixel lies in one row.
template <class Pixel>
class TBandColumns {
 public:
  explicit TBandColumns(const Pixel& pixel) : pixel_(pixel) {}
  ~TBandColumns() { Flush(); }
  TBandColumns(const TBandColumns&) = delete;
  TBandColumns& operator=(const TBandColumns&) = delete;

  void Add(int32_t x, int32_t from, int32_t to, int32_t top, int32_t t) {
    // The quotient n div t of n = (yy - top) * 255 is followed up the column without a division
    // per pixel: each row up takes 255 = a * t + b off n.
    const int32_t n = (from - top) * 255;
    columns_[count_++] = {x, from, to, n / t, n % t, 255 / t, 255 % t, t};
    if (count_ == kColumns) Flush();
  }
  void Flush() {
    if (count_ == 0) return;
    int32_t bottom = columns_[0].from, top = columns_[0].to;
    for (int32_t i = 1; i < count_; ++i) {
      bottom = std::max(bottom, columns_[i].from);
      top = std::min(top, columns_[i].to);
    }
    for (int32_t yy = bottom; yy >= top; --yy) {
      for (int32_t i = 0; i < count_; ++i) {
        Column& c = columns_[i];
        if (yy > c.from || yy < c.to) continue;
        pixel_(c.x, yy, uint8_t(255 - c.q));
        c.q -= c.a;
        c.r -= c.b;
        if (c.r < 0) {
          c.r += c.t;
          --c.q;
        }
      }
    }
    count_ = 0;
  }

 private:
  struct Column {
    int32_t x, from, to;
    int32_t q, r;  // (yy - top) * 255 = q * t + r on the next row handed on
    int32_t a, b, t;
  };
  static constexpr int32_t kColumns = 64;

  Pixel pixel_;
  Column columns_[kColumns];
  int32_t count_ = 0;
};

// Draws the band's shades straight onto the result: bmp::BlendPixel with the fire colour of each
// shade.
class TMervoFireTransition::TBandRows {
 public:
  explicit TBandRows(TBitmap& result) : result_(result), columns_(Blend{&result}) {}
  const TBitmap& Result() const { return result_; }
  void BandColumn(int32_t x, int32_t from, int32_t to, int32_t top, int32_t t) {
    columns_.Add(x, from, to, top, t);
  }

 private:
  struct Blend {
    TBitmap* result;
    void operator()(int32_t x, int32_t y, uint8_t shade) const {
      uint32_t& pixel = result->Row32(y)[x];
      pixel = TBandBlend{}(pixel, shade);
    }
  };
  TBitmap& result_;
  TBandColumns<Blend> columns_;
};

class TMervoFireTransition::TFramePainter {
 public:
  TFramePainter(TMervoFireTransition& fire, TBitmap& new_image, TBitmap& result)
      : fire_(fire), new_image_(new_image), result_(result) {}

  const TBitmap& Result() const { return result_; }
  // The new picture through a region, or inside a rectangle.
  void Cover(const TRegion& region) { fire_.ClipDraw(result_, new_image_, region); }
  // The rectangle is copied with the flame that follows it, a band of rows at a time.
  void Cover(const TRect& area) {
    CopyPendingArea();
    area_ = area;
    area_pending_ = true;
  }
  // Cover, then the flame over the whole frame.
  void CoverUnderFlame(const TRegion& region) {
    fire_.ClipDrawUnderFlame(result_, new_image_, region);
  }
  void Flame() {
    if (!area_pending_) {
      fire_.FFlame->DrawOnto(result_);
      return;
    }
    result_.SetPixelFormat(TPixelFormat::pf32bit);
    framerows::ForEachRowRun(result_.Height(), [&](int32_t first, int32_t last) {
      framerows::CopyArea(area_, new_image_, result_, first, last);
      fire_.FFlame->DrawOntoRows(result_, first, last - first);
    });
    area_pending_ = false;
    result_.Changed();
  }
  // The cast bitmap with its top-left corner at (x, y): kept, and drawn by EndFrame with the
  // other stamps of the frame, in order.
  void Stamp(int32_t x, int32_t y) { fire_.FStampCorners.push_back({x, y}); }
  void EndFrame() {
    CopyPendingArea();
    std::vector<TPoint>& corners = fire_.FStampCorners;
    if (corners.empty()) return;
    TBitmap& stamp = *fire_.FCastBmp;
    result_.SetPixelFormat(TPixelFormat::pf32bit);  // as DrawAlpha sets them
    stamp.SetPixelFormat(TPixelFormat::pf32bit);
    framerows::ForEachRowRun(result_.Height(), [&](int32_t first, int32_t last) {
      framerows::StampRows(stamp, corners, result_, first, last);
    });
    corners.clear();
    result_.Changed();
  }
  // The charred band along an outline, and one pixel of it.
  void BurnOutline(const std::vector<TPoint>& outline) { fire_.DrawBand(result_, outline); }

 private:
  void CopyPendingArea() {
    if (!area_pending_) return;
    framerows::ForEachRowRun(result_.Height(), [&](int32_t first, int32_t last) {
      framerows::CopyArea(area_, new_image_, result_, first, last);
    });
    area_pending_ = false;
    result_.Changed();
  }

  TMervoFireTransition& fire_;
  TBitmap& new_image_;
  TBitmap& result_;
  TRect area_{};
  bool area_pending_ = false;
};

class TMervoFireTransition::TChainPainter {
 public:
  explicit TChainPainter(TMervoFireTransition& fire) : fire_(fire) {}

  const TBitmap& Result() const { return *fire_.FResultImage; }
  void Cover(const TRegion& region) {
    const std::vector<TRegion::Span>& spans = region.Spans();
    if (fire_.FHeatPending) LayPendingHeatOutside(spans.data(), spans.data() + spans.size());
    if (!fire_.FPendingStamps.empty()) LayPendingStampsOutside(spans);
    if (fire_.FBandPending) LayPendingBandOutside(spans);
    for (const TRegion::Span& span : spans) CoverRow(span.y, span.x0, span.x1);
  }
  void Cover(const TRect& area) {
    const int32_t top = std::max(area.top, 0), bottom = std::min(area.bottom, Result().Height());
    if (fire_.FHeatPending) {
      // One span per row of the rectangle, none on the others.
      for (int32_t y = 0; y < fire_.FPendingRows; ++y) {
        const TRegion::Span span{y, area.left, area.right};
        const bool inside = y >= top && y < bottom;
        LayPendingHeatRow(y, &span, &span + (inside ? 1 : 0));
      }
      fire_.FHeatPending = false;
    }
    for (int32_t y = top; y < bottom; ++y) CoverRow(y, area.left, area.right);
  }
  void CoverUnderFlame(const TRegion& region) {
    Cover(region);
    Flame();
  }
  // The flame of this frame is drawn onto the composed frame; it is kept until the next frame
  // lays it (see Cover), and the one kept from the last frame is laid now if no cover did.
  void Flame() {
    if (fire_.FHeatPending) LayPendingHeatOutside(nullptr, nullptr);
    TFlame& flame = *fire_.FFlame;
    if (!flame.Buffer()) return;
    const int32_t rows = std::min(flame.Height(), fire_.FHeatChains.Height());
    const int32_t cols = std::min(flame.Width(), fire_.FHeatChains.Width());
    fire_.FPendingHeat.resize(size_t(rows) * size_t(cols));  // sized by the run's first frame
    for (int32_t y = 0; y < rows; ++y) {
      std::memcpy(&fire_.FPendingHeat[size_t(y) * size_t(cols)], flame.Buffer()->ScanLine(y),
                  size_t(cols));
    }
    fire_.FPendingRows = rows;
    fire_.FPendingCols = cols;
    fire_.FHeatPending = true;
  }
  // The stamps of this frame are drawn onto the composed frame and kept, as the flame is.
  void Stamp(int32_t x, int32_t y) {
    if (!fire_.FPendingStamps.empty()) LayPendingStampsOutside({});
    fire_.FFrameStamps.push_back({x, y});
  }
  // After the kind's frame: what the last frame kept and this one neither covered nor laid is
  // laid now, and this frame's stamps are kept for the next.
  void EndFrame() {
    if (!fire_.FPendingStamps.empty()) LayPendingStampsOutside({});
    std::swap(fire_.FPendingStamps, fire_.FFrameStamps);
  }
  // The band of this frame too is drawn onto the composed frame, and laid by the next frame
  // where that does not cover; it is kept as its outline and drawn again each time.
  void BurnOutline(const std::vector<TPoint>& outline) {
    if (fire_.FBandPending) LayPendingBandOutside({});
    fire_.FBandOutline.assign(outline.begin(), outline.end());  // sized by the first frame
    fire_.FBandPending = true;
  }

 private:
  // Only the chains of the run's kind are started; the other's cover nothing.
  void CoverRow(int32_t y, int32_t x0, int32_t x1) {
    fire_.FShadeChains.Cover(y, x0, x1);
    fire_.FHeatChains.Cover(y, x0, x1);
    fire_.FStampChains.Cover(y, x0, x1);
  }

  // FRowSpans := the first of the spans (sorted by row, then column) in every row of a frame of
  // `height` rows, and one past the last of the last row.
  void IndexRows(const std::vector<TRegion::Span>& spans, int32_t height) {
    std::vector<uint32_t>& first = fire_.FRowSpans;
    first.assign(size_t(height) + 1, 0);  // sized by the run's first frame
    size_t k = 0;
    for (int32_t y = 0; y <= height; ++y) {
      while (k < spans.size() && spans[k].y < y) ++k;
      first[size_t(y)] = uint32_t(k);
    }
  }

  // Calls run(x0, x1) for every run of columns 0 .. cols - 1 of row y outside the spans (of that
  // row, sorted by column).
  template <class Run>
  static void ForEachUncovered(const TRegion::Span* spans, const TRegion::Span* end, int32_t cols,
                               const Run& run) {
    int32_t x = 0;
    for (; spans != end && x < cols; ++spans) {
      const int32_t x0 = std::clamp(spans->x0, x, cols);
      if (x0 > x) run(x, x0);
      x = std::clamp(spans->x1, x, cols);
    }
    if (x < cols) run(x, cols);
  }

  // What the band is drawn into when it is laid: the chains, outside a cover.
  class TBandLayer {
   public:
    TBandLayer(TMervoFireTransition& fire, const std::vector<TRegion::Span>& spans)
        : fire_(fire), columns_(Lay{&fire, &spans}) {}
    const TBitmap& Result() const { return *fire_.FResultImage; }
    void BandColumn(int32_t x, int32_t from, int32_t to, int32_t top, int32_t t) {
      columns_.Add(x, from, to, top, t);
    }

   private:
    struct Lay {
      TMervoFireTransition* fire;
      const std::vector<TRegion::Span>* spans;
      void operator()(int32_t x, int32_t y, uint8_t shade) const {
        TPixelChains<uint8_t>& chains = fire->FShadeChains;
        if (x < 0 || y < 0 || x >= chains.Width() || y >= chains.Height()) return;
        const std::vector<uint32_t>& first = fire->FRowSpans;
        for (uint32_t s = first[size_t(y)]; s < first[size_t(y) + 1]; ++s) {
          if (x >= (*spans)[s].x0 && x < (*spans)[s].x1) return;  // covered
        }
        chains.Lay(x, y, shade, TBandBlend{});
      }
    };
    TMervoFireTransition& fire_;
    TBandColumns<Lay> columns_;
  };

  // Lays the last frame's band, in order, wherever the spans (sorted by row, then column) do
  // not cover.
  void LayPendingBandOutside(const std::vector<TRegion::Span>& spans) {
    IndexRows(spans, fire_.FShadeChains.Height());
    TBandLayer layer(fire_, spans);
    fire_.BurnBand(layer, fire_.FBandOutline, 0, fire_.FShadeChains.Height());
    fire_.FBandPending = false;
  }

  // Lays the last frame's stamps, in order, wherever the spans (sorted by row, then column) do
  // not cover.
  void LayPendingStampsOutside(const std::vector<TRegion::Span>& spans) {
    TPixelChains<uint32_t>& chains = fire_.FStampChains;
    const int32_t h = chains.Height();
    IndexRows(spans, h);
    const std::vector<uint32_t>& first = fire_.FRowSpans;
    TBmp& stamp = *fire_.FCastBmp;
    stamp.SetPixelFormat(TPixelFormat::pf32bit);  // as DrawAlpha sets it
    const TStampBlend blend;
    for (const TPoint& at : fire_.FPendingStamps) {
      // The part of the stamp inside the frame, as DrawAlpha clips it.
      const int32_t sy0 = std::max(0, -at.y), sy1 = std::min(stamp.Height() - 1, h - at.y - 1);
      const int32_t sx0 = std::max(0, -at.x);
      const int32_t sx1 = std::min(stamp.Width() - 1, chains.Width() - at.x - 1);
      if (sx0 > sx1) continue;
      for (int32_t sy = sy0; sy <= sy1; ++sy) {
        const int32_t y = at.y + sy;
        const uint32_t* in = stamp.Row32(sy);
        const TRegion::Span* row = spans.data() + first[size_t(y)];
        const TRegion::Span* row_end = spans.data() + first[size_t(y) + 1];
        ForEachUncovered(row, row_end, at.x + sx1 + 1, [&](int32_t x0, int32_t x1) {
          for (int32_t x = std::max(x0, at.x + sx0); x < x1; ++x) {
            const uint32_t pixel = in[x - at.x];
            // A transparent stamp pixel only clears the fourth byte, which any blend before it
            // has cleared already.
            if ((pixel >> 24) == 0 && !chains.Bare(x, y)) continue;
            chains.Lay(x, y, pixel, blend);
          }
        });
      }
    }
    fire_.FPendingStamps.clear();
  }

  // Lays the pending flame wherever the spans (sorted by row, then column) do not cover.
  void LayPendingHeatOutside(const TRegion::Span* spans, const TRegion::Span* end) {
    for (int32_t y = 0; y < fire_.FPendingRows; ++y) {
      while (spans != end && spans->y < y) ++spans;
      const TRegion::Span* row_end = spans;
      while (row_end != end && row_end->y == y) ++row_end;
      LayPendingHeatRow(y, spans, row_end);
      spans = row_end;
    }
    fire_.FHeatPending = false;
  }

  // Row y of the pending flame, outside the spans of that row.
  void LayPendingHeatRow(int32_t y, const TRegion::Span* spans, const TRegion::Span* end) {
    ForEachUncovered(spans, end, fire_.FPendingCols,
                     [&](int32_t x0, int32_t x1) { LayHeats(y, x0, x1); });
  }

  void LayHeats(int32_t y, int32_t x0, int32_t x1) {
    const TFlame& flame = *fire_.FFlame;
    TPixelChains<uint16_t>& chains = fire_.FHeatChains;
    const TFlameBlend blend{&flame};
    const uint8_t* heat = &fire_.FPendingHeat[size_t(y) * size_t(fire_.FPendingCols)];
    const bool cold_is_clear = flame.LeavesPixel(0);
    int32_t x = x0;
    if (cold_is_clear) {
      for (; x + 8 <= x1; x += 8) {
        uint64_t eight;
        std::memcpy(&eight, heat + x, sizeof eight);
        if (eight == 0) continue;
        for (int32_t k = x; k < x + 8; ++k) LayHeat(chains, k, y, heat[k], blend);
      }
    }
    for (; x < x1; ++x) LayHeat(chains, x, y, heat[x], blend);
  }
  static void LayHeat(TPixelChains<uint16_t>& chains, int32_t x, int32_t y, uint8_t heat,
                      const TFlameBlend& blend) {
    if (!blend.flame->LeavesPixel(heat)) chains.Lay(x, y, heat, blend);
  }

  TMervoFireTransition& fire_;
};
