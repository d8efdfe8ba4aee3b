// mervo_wintext.exe: checks the GDI text of the canvas on the running system (wine or Windows).
//
// The glyph shapes are the system's, so the checks are rules that hold for any font: covered
// pixels take exactly the font colour or palette index and nothing else changes, centring,
// word-wrapped measuring, the brush-coloured line box of an opaque background, the clip region,
// and a size of 0 drawing nothing. Prints one line per check; the exit code is 0 when all held.
#include <cstdio>
#include <string>

#include "platform/graphics/bitmap.h"
#include "platform/graphics/canvas.h"

namespace {

constexpr uint32_t kBackground = 0x00102030;  // pixel, blue 0x30
constexpr TColor kInk = RGB(250, 40, 10);

int g_failures = 0;

void Report(const char* check, bool ok, const std::string& detail = "") {
  std::printf("text %s: %s%s%s\n", check, ok ? "ok" : "FAILED", detail.empty() ? "" : " - ",
              detail.c_str());
  if (!ok) ++g_failures;
}

// The pixels a drawing call changed, and where they lie.
struct TInk {
  int32_t Count = 0, Other = 0;  // pixels of the expected value, pixels of any other new value
  int32_t Left = 1 << 30, Right = -1, Top = 1 << 30, Bottom = -1;
};

TInk Survey32(TBitmap& bmp, uint32_t expected) {
  TInk ink;
  for (int32_t y = 0; y < bmp.Height(); ++y) {
    for (int32_t x = 0; x < bmp.Width(); ++x) {
      const uint32_t p = bmp.Row32(y)[x];
      if (p == kBackground) continue;
      if (p != expected) {
        ++ink.Other;
        continue;
      }
      ++ink.Count;
      ink.Left = std::min(ink.Left, x), ink.Right = std::max(ink.Right, x);
      ink.Top = std::min(ink.Top, y), ink.Bottom = std::max(ink.Bottom, y);
    }
  }
  return ink;
}

void Prepare32(TBitmap& bmp, int32_t width, int32_t height) {
  bmp.SetPixelFormat(TPixelFormat::pf32bit);
  bmp.SetSize(width, height);
  for (int32_t y = 0; y < height; ++y) std::fill(bmp.Row32(y), bmp.Row32(y) + width, kBackground);
  TCanvas& c = bmp.Canvas();
  c.Font.Name = "Arial";
  c.Font.Size = 20;
  c.Font.Color = kInk;
  c.TransparentBackground = true;
}

void CheckInkAndCentring() {
  TBitmap bmp;
  Prepare32(bmp, 200, 60);
  TRect rect{0, 0, 200, 60};
  bmp.Canvas().DrawText("Text", rect, DT_CENTER | DT_WORDBREAK);
  const TInk ink = Survey32(bmp, ColorToPixel(kInk));
  Report("ink", ink.Count > 20 && ink.Other == 0,
         std::to_string(ink.Count) + " pixels of the font colour, " + std::to_string(ink.Other) +
             " of other colours");
  const int32_t middle2 = ink.Left + ink.Right;  // twice the middle of the ink
  Report("centred", ink.Count > 0 && middle2 >= 200 - 8 && middle2 <= 200 + 8,
         "ink from x " + std::to_string(ink.Left) + " to " + std::to_string(ink.Right));
}

void CheckMeasure() {
  TBitmap bmp;
  Prepare32(bmp, 200, 200);
  TRect one{10, 5, 190, 5};
  const int32_t line = bmp.Canvas().DrawText("one", one, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  TRect narrow{10, 5, 70, 5};
  const int32_t wrapped =
      bmp.Canvas().DrawText("one two three four", narrow, DT_CENTER | DT_WORDBREAK | DT_CALCRECT);
  const TInk ink = Survey32(bmp, ColorToPixel(kInk));
  Report("measure",
         line >= 20 && line <= 40 && wrapped >= 3 * line && one.bottom == 5 + line &&
             narrow.right == 70 && narrow.bottom == 5 + wrapped && ink.Count == 0,
         "one line " + std::to_string(line) + " px, wrapped " + std::to_string(wrapped) + " px");
}

void CheckOpaqueBox() {
  TBitmap bmp;
  Prepare32(bmp, 200, 60);
  TCanvas& c = bmp.Canvas();
  c.TransparentBackground = false;
  c.Brush.Color = RGB(0, 200, 0);
  TRect rect{0, 0, 200, 60};
  c.DrawText("Text", rect, DT_CENTER);
  const TInk paper = Survey32(bmp, ColorToPixel(RGB(0, 200, 0)));
  Report("opaque", paper.Count > 100 && paper.Top == 0 && paper.Left > 0 && paper.Right < 199,
         std::to_string(paper.Count) + " pixels of the brush colour");
}

void CheckClip() {
  TBitmap bmp;
  Prepare32(bmp, 200, 60);
  TRegion left_half;
  const TPoint corners[] = {{0, 0}, {100, 0}, {100, 60}, {0, 60}};
  left_half.SetPolygon(corners, 4);
  TCanvas& c = bmp.Canvas();
  c.SelectClipRegion(&left_half);
  TRect rect{0, 0, 200, 60};
  c.DrawText("Text Text", rect, DT_CENTER);
  c.SelectClipRegion(nullptr);
  const TInk ink = Survey32(bmp, ColorToPixel(kInk));
  Report("clip", ink.Count > 0 && ink.Right < 100 && ink.Other == 0,
         "ink up to x " + std::to_string(ink.Right));
}

void CheckPaletteIndex() {
  TBitmap bmp;
  bmp.SetPixelFormat(TPixelFormat::pf8bit);
  bmp.SetSize(120, 50);
  TPalette palette = GreyPalette();
  palette[10] = kInk;  // two entries exactly the font colour: the higher one is taken
  palette[20] = kInk;
  bmp.SetPalette(palette);
  for (int32_t y = 0; y < 50; ++y) std::fill(bmp.ScanLine(y), bmp.ScanLine(y) + 120, 200);
  TCanvas& c = bmp.Canvas();
  c.Font.Size = 18;
  c.Font.Color = kInk;
  c.TransparentBackground = true;
  TRect rect{0, 0, 120, 50};
  c.DrawText("Heat", rect, DT_CENTER | DT_WORDBREAK);
  int32_t top_index = 0, others = 0;
  for (int32_t y = 0; y < 50; ++y) {
    for (int32_t x = 0; x < 120; ++x) {
      const uint8_t v = bmp.ScanLine(y)[x];
      if (v == 20) ++top_index;
      if (v != 20 && v != 200) ++others;
    }
  }
  Report("8-bit", top_index > 20 && others == 0,
         std::to_string(top_index) + " cells of index 20, " + std::to_string(others) + " others");
}

void CheckNoSize() {
  TBitmap bmp;
  Prepare32(bmp, 100, 40);
  TCanvas& c = bmp.Canvas();
  c.Font.Size = 0;
  TRect measure{0, 7, 100, 99};
  const int32_t height = c.DrawText("Text", measure, DT_CALCRECT);
  TRect rect{0, 0, 100, 40};
  c.DrawText("Text", rect, DT_CENTER);
  const TInk ink = Survey32(bmp, ColorToPixel(kInk));
  Report("size 0", height == 0 && measure.bottom == 7 && ink.Count == 0 && ink.Other == 0);
}

}  // namespace

int main() {
  CheckInkAndCentring();
  CheckMeasure();
  CheckOpaqueBox();
  CheckClip();
  CheckPaletteIndex();
  CheckNoSize();
  return g_failures == 0 ? 0 : 1;
}
