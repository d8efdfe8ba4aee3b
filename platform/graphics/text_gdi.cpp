// Text on a canvas, Windows build: DrawText laid out and rasterised by the system's GDI.
//
// Fonts: CreateFont by Font.Name, with the weight, italic, underline and strike-out of
// Font.Style; Font.Size is in points at 96 pixels per inch. GDI's font mapper picks a stand-in
// when the family is not installed. A size of 0 or less draws nothing and measures 0.
//
// Layout is GDI's own DrawText with the canvas's DT_CENTER and DT_WORDBREAK, and DT_NOPREFIX so
// that "&" is a character like any other. DT_CALCRECT sets only rect.bottom.
//
// Pixels follow the same rules as the FreeType build: GDI draws the text white, grey-scale
// anti-aliased, into a scratch DIB section; a pixel is covered when its coverage reaches half
// (128 of 255), so that an 8-bit cell receives exactly one value. 32-bit and 24-bit pixels take
// the font colour (fourth byte 0); 8-bit pixels take the index of the palette entry nearest to
// the font colour (smallest sum of squared channel differences, the highest index of equally
// near entries). Drawing is clipped to the rectangle, the bitmap and the clip region. Without
// TransparentBackground each line's box is first filled with the brush colour.
//
// Text is read as UTF-8; a byte that does not start a valid sequence stands for itself
// (Latin-1), so 8-bit text from old settings still draws.
#define WIN32_LEAN_AND_MEAN
#define NOMINMAX
#include <windows.h>

// The canvas's own names for the text flags have GDI's values; keep those, then drop the GDI
// macros that would otherwise rename the canvas's functions and colour helpers.
constexpr UINT kGdiCenter = DT_CENTER;
constexpr UINT kGdiWordBreak = DT_WORDBREAK;
constexpr UINT kGdiCalcRect = DT_CALCRECT;
constexpr UINT kGdiNoPrefix = DT_NOPREFIX;
#undef DrawText
#undef DT_CENTER
#undef DT_WORDBREAK
#undef DT_CALCRECT
#undef RGB
#undef GetRValue
#undef GetGValue
#undef GetBValue

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/text_decode.h"
#include "platform/graphics/text_pixels.h"

static_assert(kGdiCenter == DT_CENTER && kGdiWordBreak == DT_WORDBREAK &&
                  kGdiCalcRect == DT_CALCRECT,
              "the canvas's text flags are GDI's");

namespace {

constexpr int32_t kDpi = 96;
constexpr uint8_t kCoverageThreshold = 128;

// The text as UTF-16 for GDI.
std::wstring WideText(const std::string& text) {
  std::wstring out;
  out.reserve(text.size());
  for (uint32_t code : DecodeText(text)) {
    if (code >= 0x10000) {
      code -= 0x10000;
      out.push_back(wchar_t(0xD800 + (code >> 10)));
      out.push_back(wchar_t(0xDC00 + (code & 0x3FF)));
    } else {
      out.push_back(wchar_t(code));
    }
  }
  return out;
}

// A memory device context with the canvas font selected and a top-down 32-bit DIB section to
// draw into, kept between calls: the font is made again only when it changes, the DIB only when
// it must grow.
class TGdiText {
 public:
  TGdiText() : dc_(CreateCompatibleDC(nullptr)) {}
  ~TGdiText() {
    if (dc_) DeleteDC(dc_);  // first, so that the font and DIB are no longer selected
    if (font_) DeleteObject(font_);
    if (dib_) DeleteObject(dib_);
  }
  TGdiText(const TGdiText&) = delete;
  TGdiText& operator=(const TGdiText&) = delete;

  // Selects the font; false when it cannot be made.
  bool SelectFont(const TFont& font) {
    if (!dc_ || font.Size <= 0) return false;
    if (!font_ || font.Name != name_ || font.Size != size_ || font.Style != style_) {
      HFONT made = CreateFontA(
          -MulDiv(font.Size, kDpi, 72), 0, 0, 0, (font.Style & fsBold) ? FW_BOLD : FW_NORMAL,
          (font.Style & fsItalic) != 0, (font.Style & fsUnderline) != 0,
          (font.Style & fsStrikeOut) != 0, DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
          ANTIALIASED_QUALITY, DEFAULT_PITCH | FF_DONTCARE, font.Name.c_str());
      if (!made) return false;
      SelectObject(dc_, made);
      if (font_) DeleteObject(font_);
      font_ = made;
      name_ = font.Name;
      size_ = font.Size;
      style_ = font.Style;
    }
    return true;
  }

  // The height of the laid-out text within `width` pixels.
  int32_t Measure(const std::wstring& text, int32_t width, UINT format) {
    RECT r{0, 0, width, 0};
    return DrawTextW(dc_, text.c_str(), int(text.size()), &r, format | kGdiCalcRect);
  }

  // Clears width x height pixels of the DIB, growing it first when it is smaller; false when it
  // cannot be made. Rows are read through Row().
  bool Clear(int32_t width, int32_t height) {
    if (width > dib_width_ || height > dib_height_) {
      BITMAPINFO info{};
      info.bmiHeader.biSize = sizeof info.bmiHeader;
      info.bmiHeader.biWidth = std::max(width, dib_width_);
      info.bmiHeader.biHeight = -std::max(height, dib_height_);  // top-down
      info.bmiHeader.biPlanes = 1;
      info.bmiHeader.biBitCount = 32;
      info.bmiHeader.biCompression = BI_RGB;
      void* bits = nullptr;
      HBITMAP made = CreateDIBSection(dc_, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
      if (!made) return false;
      SelectObject(dc_, made);
      if (dib_) DeleteObject(dib_);
      dib_ = made;
      bits_ = static_cast<uint32_t*>(bits);
      dib_width_ = info.bmiHeader.biWidth;
      dib_height_ = -info.bmiHeader.biHeight;
    }
    GdiFlush();
    for (int32_t y = 0; y < height; ++y) std::fill(Row(y), Row(y) + width, 0u);
    return true;
  }

  // Draws the text white into the DIB. With an opaque background GDI fills each line's box
  // with pure blue first, so that the blue channel marks the boxes and the red channel holds
  // the glyph coverage either way.
  void Draw(const std::wstring& text, RECT rect, UINT format, bool opaque) {
    SetTextColor(dc_, 0x00FFFFFF);
    SetBkColor(dc_, 0x00FF0000);  // COLORREF blue
    SetBkMode(dc_, opaque ? OPAQUE : TRANSPARENT);
    DrawTextW(dc_, text.c_str(), int(text.size()), &rect, format);
    GdiFlush();
  }

  const uint32_t* Row(int32_t y) const { return bits_ + size_t(y) * size_t(dib_width_); }
  uint32_t* Row(int32_t y) { return bits_ + size_t(y) * size_t(dib_width_); }

 private:
  HDC dc_ = nullptr;
  HFONT font_ = nullptr;
  std::string name_;
  int32_t size_ = 0;
  uint8_t style_ = 0;
  HBITMAP dib_ = nullptr;
  uint32_t* bits_ = nullptr;
  int32_t dib_width_ = 0;
  int32_t dib_height_ = 0;
};

TGdiText& Gdi() {
  static TGdiText gdi;
  return gdi;
}

uint8_t Coverage(uint32_t dib_pixel) {
  return uint8_t(dib_pixel >> 16);  // red
}
bool InLineBox(uint32_t dib_pixel) {
  return (dib_pixel & 0xFF) != 0;  // blue
}

}  // namespace

int32_t TCanvas::DrawText(const std::string& text, TRect& rect, uint32_t format) {
  const bool measure_only = (format & DT_CALCRECT) != 0;
  TGdiText& gdi = Gdi();
  const std::wstring wide = WideText(text);
  if (wide.empty() || !gdi.SelectFont(Font)) {
    if (measure_only) rect.bottom = rect.top;
    return 0;
  }
  const UINT layout = kGdiNoPrefix | (format & DT_CENTER ? kGdiCenter : 0) |
                      (format & DT_WORDBREAK ? kGdiWordBreak : 0);
  if (measure_only) {
    const int32_t height = gdi.Measure(wide, rect.Width(), layout);
    rect.bottom = rect.top + height;
    return height;
  }

  // The scratch DIB covers the part of the rectangle that lies on the bitmap; the text is laid
  // out in the whole rectangle, shifted into the DIB's coordinates.
  const int32_t left = std::max(rect.left, int32_t(0));
  const int32_t top = std::max(rect.top, int32_t(0));
  const int32_t right = std::min(rect.right, bitmap_.Width());
  const int32_t bottom = std::min(rect.bottom, bitmap_.Height());
  const int32_t height = gdi.Measure(wide, rect.Width(), layout);
  if (left >= right || top >= bottom || !gdi.Clear(right - left, bottom - top)) return height;
  gdi.Draw(wide, RECT{rect.left - left, rect.top - top, rect.right - left, rect.bottom - top},
           layout, !TransparentBackground);

  TTextPixelWriter ink(bitmap_, Font.Color);
  TTextPixelWriter paper(bitmap_, Brush.Color);
  ForEachDrawableSpan(left, top, right, bottom, [&](int32_t y, int32_t x0, int32_t x1) {
    const uint32_t* row = gdi.Row(y - top);
    for (int32_t x = x0; x < x1; ++x) {
      const uint32_t p = row[x - left];
      if (Coverage(p) >= kCoverageThreshold) {
        ink.Put(x, y);
      } else if (!TransparentBackground && InLineBox(p)) {
        paper.Put(x, y);
      }
    }
  });
  return height;
}
