// Text on a canvas: DrawText laid out and drawn with FreeType, the font found by name through
// fontconfig.
//
// Fonts: the family named by Font.Name, with sans-serif as the fallback fontconfig turns to when
// that family is not installed; bold and italic are asked for by weight and slant, and made up
// by FreeType when the face found has neither. Font.Size is in points at 96 pixels per inch.
// When no font can be found at all, nothing is drawn and the text measures 0.
//
// Layout: lines break at line feeds and, with DT_WORDBREAK, between words where the next word
// would pass the right edge of the rectangle (a word wider than the rectangle keeps a line of its
// own; spaces at a break are dropped). Lines are stacked from rect.top, each as high as the
// font's ascent plus descent, and with DT_CENTER centred between rect.left and rect.right.
// Drawing is clipped to the rectangle, the bitmap and the canvas's clip region.
//
// Pixels: a glyph covers a pixel when its coverage reaches half (128 of 255), so that an 8-bit
// cell receives exactly one value. 32-bit and 24-bit pixels take the font colour (fourth byte 0);
// 8-bit pixels take the index of the palette entry nearest to the font colour (the smallest sum
// of squared channel differences; of equally near entries the highest index wins, so a palette
// ramp that repeats its brightest colour still yields the top index). Underline and strike-out
// are drawn as bars of the font's own thickness. The background is left alone when
// TransparentBackground is set; otherwise each line's box is filled with the brush colour first.
//
// Text is read as UTF-8; a byte that does not start a valid sequence stands for itself
// (Latin-1), so 8-bit text from old settings still draws.
#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_SYNTHESIS_H
#include FT_TRUETYPE_TABLES_H
#include <fontconfig/fontconfig.h>

#include <algorithm>
#include <memory>
#include <string>
#include <vector>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"
#include "platform/graphics/text_decode.h"
#include "platform/graphics/text_pixels.h"

namespace {

constexpr int32_t kDpi = 96;
constexpr uint8_t kCoverageThreshold = 128;

// One loaded face, and whether its style must be made up.
struct LoadedFace {
  std::string family;
  uint8_t style = 0;
  FT_Face face = nullptr;
  bool synthetic_bold = false;
  bool synthetic_italic = false;
};

// The FreeType library and the faces opened so far, kept for the life of the process.
class FontCache {
 public:
  FontCache() {
    ready_ = FT_Init_FreeType(&library_) == 0;
    fontconfig_ = ready_ && FcInit();
  }
  ~FontCache() {
    for (const auto& f : faces_) {
      if (f->face) FT_Done_Face(f->face);
    }
    if (ready_) FT_Done_FreeType(library_);
    if (fontconfig_) FcFini();  // fontconfig's own caches, so that nothing is left behind
  }
  FontCache(const FontCache&) = delete;
  FontCache& operator=(const FontCache&) = delete;

  // The face for a family and style, or nullptr when none can be opened.
  const LoadedFace* Find(const std::string& family, uint8_t style) {
    const uint8_t shape = style & (fsBold | fsItalic);
    for (const auto& f : faces_) {
      if (f->family == family && f->style == shape) return f->face ? f.get() : nullptr;
    }
    if (!fontconfig_) return nullptr;
    // A family that cannot be opened is remembered too, so it is not looked up on every call.
    auto loaded = std::make_unique<LoadedFace>();
    loaded->family = family;
    loaded->style = shape;
    if (!Open(family, shape, *loaded)) loaded->face = nullptr;
    faces_.push_back(std::move(loaded));
    return faces_.back()->face ? faces_.back().get() : nullptr;
  }

 private:
  bool Open(const std::string& family, uint8_t shape, LoadedFace& out) {
    FcPattern* pattern = FcPatternCreate();
    if (!pattern) return false;
    if (!family.empty()) {
      FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>("sans-serif"));
    FcPatternAddInteger(pattern, FC_WEIGHT, (shape & fsBold) ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, (shape & fsItalic) ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    FcConfigSubstitute(nullptr, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* match = FcFontMatch(nullptr, pattern, &result);
    FcPatternDestroy(pattern);
    if (!match) return false;
    FcChar8* file = nullptr;
    int index = 0, weight = FC_WEIGHT_REGULAR, slant = FC_SLANT_ROMAN;
    bool opened = false;
    if (FcPatternGetString(match, FC_FILE, 0, &file) == FcResultMatch) {
      FcPatternGetInteger(match, FC_INDEX, 0, &index);
      FcPatternGetInteger(match, FC_WEIGHT, 0, &weight);
      FcPatternGetInteger(match, FC_SLANT, 0, &slant);
      opened = FT_New_Face(library_, reinterpret_cast<const char*>(file), index, &out.face) == 0;
    }
    FcPatternDestroy(match);
    if (!opened) return false;
    FT_Select_Charmap(out.face, FT_ENCODING_UNICODE);
    out.synthetic_bold = (shape & fsBold) && weight < FC_WEIGHT_DEMIBOLD;
    out.synthetic_italic = (shape & fsItalic) && slant == FC_SLANT_ROMAN;
    return true;
  }

  FT_Library library_ = nullptr;
  bool ready_ = false;
  bool fontconfig_ = false;
  std::vector<std::unique_ptr<LoadedFace>> faces_;
};

FontCache& Fonts() {
  static FontCache cache;
  return cache;
}

// A face set to one size, measuring and rendering glyphs.
class SizedFace {
 public:
  SizedFace(const LoadedFace& face, int32_t points) : f_(face) {
    ok_ = FT_Set_Char_Size(f_.face, 0, FT_F26Dot6(points) * 64, kDpi, kDpi) == 0;
    if (!ok_) return;
    const FT_Size_Metrics& m = f_.face->size->metrics;
    ascent_ = int32_t((m.ascender + 63) >> 6);
    descent_ = int32_t((-m.descender + 63) >> 6);
  }
  bool Ok() const { return ok_; }
  int32_t Ascent() const { return ascent_; }
  int32_t LineHeight() const { return ascent_ + descent_; }
  FT_Face Face() const { return f_.face; }

  FT_UInt GlyphIndex(uint32_t code) const { return FT_Get_Char_Index(f_.face, code); }

  // The glyph in the face's slot, styled; false when it cannot be loaded.
  bool Load(FT_UInt glyph, bool render) const {
    if (FT_Load_Glyph(f_.face, glyph, FT_LOAD_DEFAULT) != 0) return false;
    FT_GlyphSlot slot = f_.face->glyph;
    if (f_.synthetic_italic) FT_GlyphSlot_Oblique(slot);
    if (f_.synthetic_bold) FT_GlyphSlot_Embolden(slot);
    return !render || FT_Render_Glyph(slot, FT_RENDER_MODE_NORMAL) == 0;
  }

  // Kerning between two glyphs, in 26.6 units.
  FT_Pos Kerning(FT_UInt left, FT_UInt right) const {
    if (!left || !FT_HAS_KERNING(f_.face)) return 0;
    FT_Vector k{0, 0};
    FT_Get_Kerning(f_.face, left, right, FT_KERNING_DEFAULT, &k);
    return k.x;
  }

  // The width of the code points [begin, end) in pixels.
  int32_t Width(const uint32_t* begin, const uint32_t* end) const {
    FT_Pos pen = 0;
    FT_UInt previous = 0;
    for (const uint32_t* p = begin; p != end; ++p) {
      const FT_UInt glyph = GlyphIndex(*p);
      pen += Kerning(previous, glyph);
      if (Load(glyph, false)) pen += f_.face->glyph->advance.x;
      previous = glyph;
    }
    return int32_t((pen + 63) >> 6);
  }

 private:
  const LoadedFace& f_;
  bool ok_ = false;
  int32_t ascent_ = 0;
  int32_t descent_ = 0;
};

struct TextLine {
  size_t begin, end;  // code points of the line
  int32_t width;
};

bool IsSpace(uint32_t c) {
  return c == ' ' || c == '\t';
}

// Breaks the text into lines: at line feeds, and with `wrap` between words that would pass
// `width` pixels.
std::vector<TextLine> BreakLines(const std::vector<uint32_t>& text, const SizedFace& face,
                                 bool wrap, int32_t width) {
  std::vector<TextLine> lines;
  if (text.empty()) return lines;
  const uint32_t* base = text.data();
  auto measure = [&](size_t b, size_t e) { return face.Width(base + b, base + e); };
  size_t paragraph = 0;
  while (paragraph <= text.size()) {
    size_t stop = paragraph;
    while (stop < text.size() && text[stop] != '\n') ++stop;
    size_t last = stop;  // the paragraph without a carriage return before its line feed
    if (last > paragraph && text[last - 1] == '\r') --last;
    if (!wrap) {
      lines.push_back({paragraph, last, measure(paragraph, last)});
    } else {
      size_t line = paragraph, cursor = paragraph;
      while (true) {
        // The next word after the cursor, with the spaces in front of it.
        size_t word_begin = cursor;
        while (word_begin < last && IsSpace(text[word_begin])) ++word_begin;
        size_t word_end = word_begin;
        while (word_end < last && !IsSpace(text[word_end])) ++word_end;
        if (word_begin == last) {  // only spaces remain
          lines.push_back({line, cursor == line ? last : cursor,
                           measure(line, cursor == line ? last : cursor)});
          break;
        }
        if (cursor > line && measure(line, word_end) > width) {
          lines.push_back({line, cursor, measure(line, cursor)});
          line = word_begin;  // the spaces at the break are dropped
        }
        cursor = word_end;
      }
    }
    if (stop == text.size()) break;
    paragraph = stop + 1;
  }
  return lines;
}

// Where underline and strike-out bars lie, as offsets above the baseline and thicknesses.
struct Bars {
  int32_t underline_top, underline_height, strike_top, strike_height;
};

Bars BarsOf(const SizedFace& face) {
  FT_Face f = face.Face();
  const FT_Fixed scale = f->size->metrics.y_scale;
  auto pixels = [&](FT_Short units) { return int32_t((FT_MulFix(units, scale) + 32) >> 6); };
  Bars bars;
  bars.underline_height = std::max(1, pixels(f->underline_thickness));
  bars.underline_top = -pixels(f->underline_position) - bars.underline_height / 2;
  const auto* os2 = static_cast<const TT_OS2*>(FT_Get_Sfnt_Table(f, FT_SFNT_OS2));
  if (os2 && os2->yStrikeoutSize > 0) {
    bars.strike_height = std::max(1, pixels(os2->yStrikeoutSize));
    bars.strike_top = -pixels(os2->yStrikeoutPosition);
  } else {
    bars.strike_height = bars.underline_height;
    bars.strike_top = -face.Ascent() / 3;
  }
  return bars;
}

}  // namespace

int32_t TCanvas::DrawText(const std::string& text, TRect& rect, uint32_t format) {
  const bool measure_only = (format & DT_CALCRECT) != 0;
  const LoadedFace* loaded = Font.Size > 0 ? Fonts().Find(Font.Name, Font.Style) : nullptr;
  if (!loaded) {
    if (measure_only) rect.bottom = rect.top;
    return 0;
  }
  const SizedFace face(*loaded, Font.Size);
  if (!face.Ok()) {
    if (measure_only) rect.bottom = rect.top;
    return 0;
  }
  const std::vector<uint32_t> codes = DecodeText(text);
  const std::vector<TextLine> lines =
      BreakLines(codes, face, (format & DT_WORDBREAK) != 0, rect.Width());
  const int32_t line_height = face.LineHeight();
  const int32_t height = int32_t(lines.size()) * line_height;
  if (measure_only) {
    rect.bottom = rect.top + height;
    return height;
  }

  // Everything drawn stays inside the rectangle, the bitmap and the clip region.
  auto fill = [&](TTextPixelWriter& writer, int32_t left, int32_t top, int32_t right,
                  int32_t bottom) {
    left = std::max(left, rect.left), right = std::min(right, rect.right);
    top = std::max(top, rect.top), bottom = std::min(bottom, rect.bottom);
    if (left >= right || top >= bottom) return;
    ForEachDrawableSpan(left, top, right, bottom,
                        [&](int32_t y, int32_t x0, int32_t x1) { writer.Span(y, x0, x1); });
  };
  TTextPixelWriter ink(bitmap_, Font.Color);
  TTextPixelWriter paper(bitmap_, Brush.Color);
  const Bars bars = BarsOf(face);
  FT_GlyphSlot slot = face.Face()->glyph;
  for (size_t n = 0; n < lines.size(); ++n) {
    const TextLine& line = lines[n];
    const int32_t top = rect.top + int32_t(n) * line_height;
    const int32_t baseline = top + face.Ascent();
    int32_t left = rect.left;
    if (format & DT_CENTER) left += (rect.Width() - line.width) / 2;
    if (!TransparentBackground) fill(paper, left, top, left + line.width, top + line_height);
    FT_Pos pen = FT_Pos(left) * 64;
    FT_UInt previous = 0;
    for (size_t i = line.begin; i < line.end; ++i) {
      const FT_UInt glyph = face.GlyphIndex(codes[i]);
      pen += face.Kerning(previous, glyph);
      previous = glyph;
      if (!face.Load(glyph, true)) continue;
      const FT_Bitmap& b = slot->bitmap;
      const int32_t gx = int32_t((pen + 32) >> 6) + slot->bitmap_left;
      const int32_t gy = baseline - slot->bitmap_top;
      for (uint32_t row = 0; row < b.rows; ++row) {
        const uint8_t* coverage = b.buffer + ptrdiff_t(row) * b.pitch;
        // Runs of covered pixels in this glyph row.
        for (uint32_t x = 0; x < b.width;) {
          if (coverage[x] < kCoverageThreshold) {
            ++x;
            continue;
          }
          uint32_t end = x;
          while (end < b.width && coverage[end] >= kCoverageThreshold) ++end;
          fill(ink, gx + int32_t(x), gy + int32_t(row), gx + int32_t(end), gy + int32_t(row) + 1);
          x = end;
        }
      }
      pen += slot->advance.x;
    }
    const int32_t right = left + line.width;
    if (Font.Style & fsUnderline) {
      const int32_t y = baseline + bars.underline_top;
      fill(ink, left, y, right, y + bars.underline_height);
    }
    if (Font.Style & fsStrikeOut) {
      const int32_t y = baseline + bars.strike_top;
      fill(ink, left, y, right, y + bars.strike_height);
    }
  }
  return height;
}
