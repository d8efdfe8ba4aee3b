/*
 * Lays labelled rows of frames out on one sheet, under a title and a line of percentages.
 * DrawContactSheet first measures the widest label and the largest frame, derives the sheet's size
 * from them, then draws the texts and copies the frames in with Blit. SheetColumns fixes the
 * number of columns and their headings, so a row's frames must come in that order. HalfSize is for
 * the caller, who shrinks frames before they are put in a row; the drawing itself scales nothing.
 */
#include "host/cli/contact_sheet.h"

#include <algorithm>
#include <cstdio>

#include "host/cli/bitmap_font.h"

namespace host {
namespace {

constexpr uint32_t kBackground = Rgb(24, 24, 34);
constexpr uint32_t kTitle = Rgb(250, 250, 250);
constexpr uint32_t kLabel = Rgb(225, 225, 235);
constexpr uint32_t kDim = Rgb(150, 150, 170);
constexpr int32_t kMargin = 16;
constexpr int32_t kGap = 8;

// Clips at the right and bottom edges only, so `left` and `top` must not be negative and `left`
// must not pass the target's width.
void Blit(Picture& target, const Picture& source, int32_t left, int32_t top) {
  for (int32_t y = 0; y < source.height && top + y < target.height; ++y) {
    const uint32_t* in = source.Row(y);
    uint32_t* out = target.Row(top + y) + left;
    std::copy(in, in + std::min(source.width, target.width - left), out);
  }
}

}  // namespace

const std::vector<double>& SheetColumns() {
  static const std::vector<double> columns = {0.0, 0.2, 0.4, 0.6, 0.8, 1.0};
  return columns;
}

Picture HalfSize(const Picture& picture) {
  Picture half(std::max(1, picture.width / 2), std::max(1, picture.height / 2));
  for (int32_t y = 0; y < half.height; ++y) {
    const uint32_t* a = picture.Row(std::min(2 * y, picture.height - 1));
    const uint32_t* b = picture.Row(std::min(2 * y + 1, picture.height - 1));
    uint32_t* out = half.Row(y);
    for (int32_t x = 0; x < half.width; ++x) {
      const int32_t x0 = std::min(2 * x, picture.width - 1),
                    x1 = std::min(2 * x + 1, picture.width - 1);
      auto average = [&](uint32_t (*channel)(uint32_t)) {
        // Adding 2 before dividing by 4 rounds to nearest: 10, 11, 11 and 11 sum to 43, and 45 / 4
        // gives 11 instead of 10.
        return (channel(a[x0]) + channel(a[x1]) + channel(b[x0]) + channel(b[x1]) + 2) / 4;
      };
      out[x] = Rgb(average(RedOf), average(GreenOf), average(BlueOf));
    }
  }
  return half;
}

Picture DrawContactSheet(const std::string& title, const std::vector<SheetRow>& rows) {
  const std::vector<double>& columns = SheetColumns();
  int32_t cell_w = 1, cell_h = 1, label_w = 0;
  for (const SheetRow& row : rows) {
    label_w = std::max(label_w, TextWidth(row.label, 2));
    for (const Picture& frame : row.frames) {
      cell_w = std::max(cell_w, frame.width);
      cell_h = std::max(cell_h, frame.height);
    }
  }
  const int32_t title_h = 8 * 3 + kGap;
  const int32_t header_h = 8 * 2 + kGap;
  const int32_t grid_left = kMargin + label_w + 2 * kGap;
  // Each column brings a gap, and the last one's is taken off again. With labels 120 wide and
  // cells 160 wide, grid_left is 16 + 120 + 16 = 152 and the width 152 + 6 * 168 - 8 + 16 = 1168.
  const int32_t width = grid_left + int32_t(columns.size()) * (cell_w + kGap) - kGap + kMargin;
  const int32_t height =
      kMargin + title_h + header_h + int32_t(rows.size()) * (cell_h + kGap) - kGap + kMargin;
  Picture sheet(width, height);
  std::fill(sheet.pixels.begin(), sheet.pixels.end(), kBackground);
  DrawText(sheet, kMargin, kMargin, title, kTitle, 3);
  const int32_t grid_top = kMargin + title_h + header_h;
  for (size_t c = 0; c < columns.size(); ++c) {
    char heading[16];
    std::snprintf(heading, sizeof heading, "%d%%", int(columns[c] * 100 + 0.5));
    const int32_t left = grid_left + int32_t(c) * (cell_w + kGap);
    // Centres the heading: "100%" is 4 * 6 * 2 = 48 pixels wide, so in a cell of 160 it starts 56
    // pixels in.
    DrawText(sheet, left + (cell_w - TextWidth(heading, 2)) / 2, grid_top - header_h, heading, kDim,
             2);
  }
  for (size_t r = 0; r < rows.size(); ++r) {
    const int32_t top = grid_top + int32_t(r) * (cell_h + kGap);
    DrawText(sheet, kMargin, top + (cell_h - 16) / 2, rows[r].label, kLabel, 2);
    for (size_t c = 0; c < rows[r].frames.size() && c < columns.size(); ++c) {
      Blit(sheet, rows[r].frames[c], grid_left + int32_t(c) * (cell_w + kGap), top);
    }
  }
  return sheet;
}

}  // namespace host
