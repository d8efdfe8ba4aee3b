// The canvas of a bitmap: whole-bitmap drawing, rectangle copies that scale by nearest pixel,
// polygon outlines, pen, brush and font, and a clip region that every drawing call honours.
//
// Drawing works on 32-bit bitmaps (the text calls also on 8-bit ones). Every call is clipped to
// the bitmap and, when a region is selected, to the region: a pixel is drawn only where the
// region holds it (see region.h for the coverage rule).
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/region.h"
#include "platform/graphics/types.h"

class TBitmap;

enum class TPenStyle { psSolid, psDash, psDot, psDashDot, psDashDotDot, psClear };
enum class TBrushStyle { bsSolid, bsClear };

struct TPen {
  TColor Color = 0;
  int32_t Width = 1;
  TPenStyle Style = TPenStyle::psSolid;
};

struct TBrush {
  TColor Color = RGB(255, 255, 255);
  TBrushStyle Style = TBrushStyle::bsSolid;
};

enum TFontStyle : uint8_t { fsBold = 1, fsItalic = 2, fsUnderline = 4, fsStrikeOut = 8 };

struct TFont {
  std::string Name = "Verdana";
  int32_t Size = 8;   // points; at 96 pixels per inch a point is 4/3 of a pixel
  uint8_t Style = 0;  // TFontStyle bits
  TColor Color = 0;
};

// Text layout flags of DrawText.
enum TTextFormat : uint32_t {
  DT_CENTER = 0x01,
  DT_WORDBREAK = 0x10,
  DT_CALCRECT = 0x400,
};

class TCanvas {
 public:
  explicit TCanvas(TBitmap& bitmap) : bitmap_(bitmap) {}

  TPen Pen;
  TBrush Brush;
  TFont Font;
  bool TransparentBackground = false;  // SetBkMode(TRANSPARENT)

  TBitmap& Bitmap() { return bitmap_; }

  // Selects a copy of `region` as the clip region (SelectClipRgn); nullptr removes the clip.
  // The caller may free its region right after.
  void SelectClipRegion(const TRegion* region);
  bool HasClip() const { return has_clip_; }
  // Makes room for a clip region as TRegion::Reserve does, and for the scaled copies of
  // CopyRect across the bitmap's width, so that later calls allocate nothing.
  void Reserve(size_t clip_rows, size_t clip_points);

  // Draws the whole of `source` with its top-left corner at (x, y), every pixel copied with all
  // four bytes.
  void Draw(int32_t x, int32_t y, TBitmap& source);

  // Copies the rectangle `src` of `source` into the rectangle `dest` of this canvas, scaling by
  // nearest pixel (StretchBlt with source copy); right and bottom are exclusive.
  void CopyRect(const TRect& dest, TCanvas& source, const TRect& src);

  // The closed polygon through the points: filled with the brush when its style is solid, then
  // outlined with the pen. The outline is the Bresenham line of each edge, both end points
  // included, drawn with a square pen of Pen.Width pixels.
  void Polygon(const TPoint* points, size_t count);
  void Polygon(const std::vector<TPoint>& points) { Polygon(points.data(), points.size()); }

  // Lays out `text` in `rect` with the font (DrawText). With DT_CALCRECT nothing is drawn and
  // rect.bottom is set to hold the laid-out text; the height of the text is returned.
  int32_t DrawText(const std::string& text, TRect& rect, uint32_t format);

  // Calls f(y, x0, x1) for each run of pixels of row y, columns x0 .. x1 - 1, that lies inside
  // the given rectangle, the bitmap and the clip region.
  template <class F>
  void ForEachDrawableSpan(int32_t left, int32_t top, int32_t right, int32_t bottom, F f) const;

 private:
  bool Drawable(int32_t x, int32_t y) const;
  void PlotPen(int32_t x, int32_t y, uint32_t pixel);

  TBitmap& bitmap_;
  TRegion clip_;
  bool has_clip_ = false;
  TRegion fill_;
  std::vector<int32_t> columns_;  // CopyRect's source column per destination column, reused
};

#include "platform/graphics/canvas_spans.h"
